#!/usr/bin/env bash
# Sets up, builds and then runs armsim or its tests.
#   ./build.sh run             install what is missing, build, start the simulator
#   ./build.sh web             install what is missing, build the browser version into
#                                build-web/ and serve it on 127.0.0.1:8000 (PORT)
#   ./build.sh test            install what is missing, build, run the whole test suite:
#                                1. the tests (build/)
#                                   and the browser version's in Chromium (build-web/)
#                                2. the tests again under AddressSanitizer and
#                                   UndefinedBehaviorSanitizer, a long random
#                                   session among them (build-asan/)
#                                3. recorded sessions under valgrind (build/)
#                                4. each fuzzer for FUZZ_SECONDS, 60 by default (build-fuzz/)
#   ./build.sh bench           build, run the benchmarks, measure a session's peak memory
#   ./build.sh fuzz [SECONDS]  build the fuzzers and run each for SECONDS (600 by default)
#   ./build.sh package         build with Debian's hardening flags (build-package/) and
#                              make armsim_<version>_<arch>.deb in this folder
#   ./build.sh soak            longer random runs than the tests make, under the
#                                sanitizers: a session of a million key codes and
#                                a million drawing primitives (build-asan/)
set -euo pipefail
cd "$(dirname "$0")"

# What building and running need; `./build.sh run` installs only these.
run_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libgif-dev zlib1g-dev libx11-dev libchafa-dev libglib2.0-dev
  hershey-fonts-data
)
# What the tests, benchmarks and fuzzers need besides.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev valgrind time
  xvfb xdotool x11-apps x11-utils openbox tmux
  xterm kitty mlterm fonts-dejavu-core
  dpkg-dev file lintian desktop-file-utils groff imagemagick
  chromium
)
# What the browser version needs to build; its tests need chromium, Node.js
# and npm besides.
web_packages=(
  build-essential cmake
  hershey-fonts-data
  emscripten node-acorn
)

jobs="$(nproc)"
# The fuzzers, one a line (fuzz/CMakeLists.txt lists each with its target),
# each with the size of its largest input. The deep ones: a little over the
# largest real font, what the key queue holds. The fast ones are kept short
# for speed: room for a glyph line of the most points a line can count, for
# some forty key events, and for a session file of a hundred keys or so.
fuzzers=(
  font_fuzzer:16384
  font_parse_fuzzer:4096
  keys_fuzzer:1024
  window_keys_fuzzer:256
  terminal_keys_fuzzer:256
  session_fuzzer:2048
)

# Installs those of the named packages that are missing, through apt-get.
install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Builds build/ with the tests and benchmarks, or with `build program` the
# program alone, which needs none of the test packages.
build() {
  local with_tests=ON
  [ "${1:-}" = program ] && with_tests=OFF
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$with_tests" -DARMSIM_BENCH="$with_tests"
  cmake --build build -j "$jobs"
}

# The machines come with Node.js and npm of their own, which Debian's npm
# package would conflict with: Debian's are installed only where npm is missing.
install_node() {
  command -v npm > /dev/null || install_missing nodejs npm
}

# Builds the browser version: its CMake tree in build-emscripten/, the page
# with armsim.js and armsim.wasm in build-web/, a folder to publish as it is.
build_web() {
  # Debian's emscripten finds its JavaScript parser (node-acorn) there.
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  emcmake cmake -S . -B build-emscripten -DCMAKE_BUILD_TYPE=Release -DARMSIM_WEB_DIR="$PWD/build-web"
  cmake --build build-emscripten -j "$jobs"
}

# The port to serve the browser version on: PORT, 8000 by default.
web_port() {
  local port="${PORT:-8000}"
  if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "PORT must be a port number from 1 to 65535, not '$port'" >&2
    exit 2
  fi
  echo "$port"
}

# Serves build-web/ on 127.0.0.1 until Ctrl+C.
serve_web() {
  local port="$1"
  echo
  echo "armsim in a browser: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
}

stage() {
  echo
  echo "== $* [at ${SECONDS} s]"
}

# The page in Chromium against the native build in build/, which must be there.
test_web() {
  stage "the browser version in Chromium (build-web/, tests/web/)"
  build_web
  npm ci --no-audit --no-fund
  node --test tests/web/
}

build_sanitized() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARMSIM_SANITIZE=ON -DARMSIM_BENCH=OFF
  cmake --build build-asan -j "$jobs" "$@"
}

test_sanitized() {
  stage "the tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
  build_sanitized
  local window_tests='^Window(Test)?\.'
  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -E "$window_tests"
  # A window session loads the desktop's libraries (D-Bus, X, GL drivers),
  # some of which keep memory to the end of the process by design; leak
  # checks there would report theirs, not ours. Every other check stays on.
  ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -R "$window_tests"
}

# One headless session in a fresh folder under valgrind; fails on any memory
# error, on memory definitely lost, and unless `frames` frames and the
# screenshot were written. The function `prepare` runs in the folder first.
valgrind_session() {
  local name="$1" keys="$2" frames="$3" prepare="$4"
  local armsim folder
  armsim="$(pwd)/build/armsim"
  folder="$(mktemp -d)"
  echo "-- $name"
  (
    cd "$folder"
    "$prepare"
    printf "$keys" | ARMSIM_VIDEO=headless ARMSIM_RECORD=rec ARMSIM_SCREENSHOT=shot.png \
      valgrind --quiet --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite "$armsim"
    local recorded
    recorded="$(wc -l < rec/frames.tsv)"
    if [ "$recorded" -ne "$frames" ] || [ ! -s shot.png ]; then
      echo "expected $frames frames and a screenshot, found $recorded frames" >&2
      exit 1
    fi
  )
  rm -rf "$folder"
}

fonts_from_the_system() { :; }
a_damaged_font() { head -c 2000 /usr/share/hershey-fonts/futural.jhf > futural.jhf; }

test_valgrind() {
  stage "recorded sessions under valgrind (build/)"
  # Each joint both ways, the clamp open and closed, other keys in between:
  # ten frames after the first.
  local keys='1\x00\x4d\x00\x4d\x00\x4b2\x00\x4b\x00\x4bxyz 3\x00\x4d\x00\x3b\x00\x48 \x80\xff\x1b'
  valgrind_session "the fonts from the system" "$keys" 11 fonts_from_the_system
  valgrind_session "a damaged font in the current folder" "$keys" 11 a_damaged_font
}

# Runs every fuzzer side by side for $1 seconds, each from its seed corpus in
# fuzz/corpus into build-fuzz/corpus, and reports the inputs each ran. An
# input that breaks a target is left in build-fuzz/artifacts.
fuzz() {
  local seconds="$1"
  stage "each fuzzer for $seconds seconds (build-fuzz/)"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DARMSIM_FUZZ=ON -DARMSIM_BENCH=OFF -DBUILD_TESTING=OFF
  cmake --build build-fuzz -j "$jobs"
  mkdir -p build-fuzz/artifacts
  local -A pids=()
  local entry name
  for entry in "${fuzzers[@]}"; do
    name="${entry%%:*}"
    mkdir -p "build-fuzz/corpus/$name"
    # The real fonts are seeds of the deep font fuzzer too; the parser's own
    # seeds stay small, as it is meant to try many texts a second.
    if [ "$name" = font_fuzzer ]; then
      cp /usr/share/hershey-fonts/rowmant.jhf /usr/share/hershey-fonts/futural.jhf "build-fuzz/corpus/$name/"
    fi
    "./build-fuzz/$name" -max_total_time="$seconds" -max_len="${entry#*:}" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$name-" "build-fuzz/corpus/$name" "fuzz/corpus/$name" \
      > "build-fuzz/$name.log" 2>&1 &
    pids[$name]=$!
  done
  local failed=0 runs speed
  for entry in "${fuzzers[@]}"; do
    name="${entry%%:*}"
    if wait "${pids[$name]}"; then
      runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$name.log")"
      speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "build-fuzz/$name.log")"
      printf '%-20s %10s inputs, %7s a second\n' "$name:" "$runs" "$speed"
    else
      failed=1
      tail -n 60 "build-fuzz/$name.log"
      echo "$name found a fault; the input is in build-fuzz/artifacts/. Fix it, then keep the" \
        "input in fuzz/regressions/$name/ so that the test suite replays it." >&2
    fi
  done
  return "$failed"
}

# The long random tests, far longer than in the test suite, side by side
# under the sanitizers; each test's own line says what it ran.
soak() {
  local keys=1000000 primitives=1000000
  stage "soak: $keys random key codes and $primitives random primitives under the sanitizers (build-asan/)"
  build_sanitized --target armsim program_test random_drawing_test
  export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1
  ARMSIM_TEST_SESSION_KEYS="$keys" ./build-asan/tests/program_test \
    --gtest_filter=Program.RunsALongRandomSessionToItsEscape > build-asan/soak-session.log 2>&1 &
  local session=$!
  ARMSIM_TEST_PRIMITIVES="$primitives" ./build-asan/tests/random_drawing_test \
    --gtest_filter=RandomDrawing.RasterisersWriteOnlyInsideTheClipRectangle > build-asan/soak-drawing.log 2>&1 &
  local drawing=$!
  local failed=0
  if wait "$session"; then
    echo "-- the sanitized armsim, headless: $(grep -h 'key codes' build-asan/soak-session.log)"
    echo "   held: it ran to the final Escape and read every code, exit status 0, nothing on"
    echo "   standard error (no sanitizer report, no leak), the screenshot written"
  else
    failed=1
    tail -n 60 build-asan/soak-session.log
  fi
  if wait "$drawing"; then
    echo "-- the rasterisers: $(grep -h 'random primitives' build-asan/soak-drawing.log)"
    echo "   held: no pixel written outside its clip rectangle, no byte beside the page, the"
    echo "   checksum as recorded, no sanitizer report"
  else
    failed=1
    tail -n 60 build-asan/soak-drawing.log
  fi
  return "$failed"
}

bench() {
  stage "benchmarks (build/armsim_bench)"
  ./build/armsim_bench "$@"
  stage "peak memory of a headless session"
  printf '1\x00\x4d\x00\x4d \x1b' | ARMSIM_VIDEO=headless /usr/bin/time -v ./build/armsim 2>&1 |
    grep 'Maximum resident set size'
}

# The .deb, from a build of the program alone with the flags that Debian
# builds its packages with (stack protector, fortified functions, read-only
# relocations bound at start).
package() {
  stage "the Debian package (build-package/)"
  local cxxflags ldflags
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  ldflags="$(dpkg-buildflags --get LDFLAGS)"
  cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DARMSIM_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
  cmake --build build-package -j "$jobs"
  rm -f build-package/armsim_*.deb
  cpack --config build-package/CPackConfig.cmake -B build-package
  mv build-package/armsim_*.deb .
}

case "${1:-}" in
  run)
    install_missing "${run_packages[@]}"
    build program
    exec ./build/armsim
    ;;
  web)
    port="$(web_port)"
    install_missing "${web_packages[@]}"
    build_web
    serve_web "$port"
    ;;
  test)
    install_missing "${run_packages[@]}" "${test_packages[@]}" "${web_packages[@]}"
    install_node
    build
    stage "the tests (build/)"
    ctest --test-dir build --output-on-failure -j "$jobs"
    test_web
    test_sanitized
    test_valgrind
    fuzz "${FUZZ_SECONDS:-60}"
    ;;
  bench)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    build
    shift
    bench "$@"
    ;;
  fuzz)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    fuzz "${2:-600}"
    ;;
  package)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    package
    ;;
  soak)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    soak
    ;;
  *)
    echo "usage: $0 run|web|test|bench|fuzz [SECONDS]|soak|package" >&2
    exit 2
    ;;
esac
