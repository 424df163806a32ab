#!/usr/bin/env bash
# Sets up, builds and then runs armsim or its tests. Each verb installs the
# Debian packages it needs (tools/debian-packages.txt) where they are
# missing; the builds are CMake's presets (CMakePresets.json) and the tests
# CTest's, which HACKING.md describes.
#   ./build.sh run             build the program and start it, in the folder
#                                you are in
#   ./build.sh web             build the browser version into build-web/ and
#                                serve it on 127.0.0.1:8000 (PORT)
#   ./build.sh test            build and run the whole test suite, one stage
#                                after the other:
#                                1. the tests, valgrind's among them (build/)
#                                2. the browser version's, in Chromium (build-web/)
#                                3. the tests under AddressSanitizer and
#                                   UndefinedBehaviorSanitizer (build-asan/)
#                                4. each fuzzer for FUZZ_SECONDS, 60 by default
#                                   (build-fuzz/)
#   ./build.sh bench           build, run the benchmarks, measure a session's
#                                peak memory
#   ./build.sh fuzz [SECONDS]  build the fuzzers and run each for SECONDS (600
#                                by default)
#   ./build.sh soak            longer random runs than the tests make, under
#                                the sanitizers: a session of a million key
#                                codes and a million drawing primitives
#   ./build.sh package         make armsim_<version>_<arch>.deb and
#                                python3-armsim_<version>_<arch>.deb (the
#                                Python module) in this folder, built with
#                                Debian's hardening flags
set -euo pipefail
# Where the user was, for the program to run in; the builds are made here.
user_folder="$PWD"
cd "$(dirname "$0")"
source_folder="$PWD"
jobs="$(nproc)"

# The packages of each group named, as tools/debian-packages.txt lists them.
packages_of() {
  local group
  for group in "$@"; do
    grep -qxF "[$group]" tools/debian-packages.txt || { echo "no group [$group] in tools/debian-packages.txt" >&2; exit 1; }
    sed -n "/^\[$group\]\$/,/^\[/{/^[a-z0-9]/p}" tools/debian-packages.txt
  done
}

# Runs a command with what it prints held back, and shown only where it
# fails: the installers and CMake's configuring say a great deal when all
# goes well.
quietly() {
  local log status=0
  log="$(mktemp)"
  "$@" > "$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

# Installs those of the named packages that are missing, through apt-get.
install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  quietly "${sudo[@]}" apt-get update
  quietly "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Installs the packages of the named groups that are missing.
install_missing() {
  local packages
  packages="$(packages_of "$@")"
  # shellcheck disable=SC2086 # one package a word
  install_packages $packages
}

# The machines come with Node.js and npm of their own, which Debian's npm
# package would conflict with: Debian's are installed only where npm is missing.
install_node() {
  command -v npm > /dev/null || install_packages nodejs npm
}

stage() {
  echo
  echo "== $* [at ${SECONDS} s]"
}

# Configures and builds a preset; further arguments go to the build.
# Configuring says only its warnings and errors.
build() {
  local preset="$1"
  shift
  cmake --preset "$preset" --log-level=WARNING
  cmake --build --preset "$preset" -j "$jobs" "$@"
}

# A whole number of seconds from 1, else one line naming `what` and status 2.
seconds() {
  local value="$1" what="$2"
  if ! [[ "$value" =~ ^[1-9][0-9]*$ ]]; then
    echo "$what must be a whole number of seconds from 1, not '$value'" >&2
    exit 2
  fi
  echo "$value"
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

# Runs every fuzzer side by side for $1 seconds, and reports the inputs each
# ran; an input that breaks a target is left in build-fuzz/artifacts/.
fuzz() {
  local seconds="$1"
  stage "each fuzzer for $seconds seconds (build-fuzz/)"
  build fuzz
  FUZZ_SECONDS="$seconds" ctest --preset fuzz --timeout $((seconds + 300))
  cat build-fuzz/*.summary
}

# Minutes and seconds since the script began.
elapsed() {
  printf '%d min %02d s' $((SECONDS / 60)) $((SECONDS % 60))
}

case "${1:-}" in
  run)
    install_missing run
    # CMake's defaults, which build the program alone; the tests that a
    # `./build.sh test` turned on in build/ are left as they are, unbuilt.
    cmake -S . -B build
    cmake --build build -j "$jobs" --target armsim
    cd "$user_folder"
    exec "$source_folder/build/armsim"
    ;;
  web)
    port="$(web_port)"
    install_missing web
    tools/serve-web.py "$port" build-web --check
    build web
    echo
    exec tools/serve-web.py "$port" build-web
    ;;
  test)
    fuzz_seconds="$(seconds "${FUZZ_SECONDS:-60}" FUZZ_SECONDS)"
    install_missing run tests bench fuzz package check web browser
    install_node
    stage "the tests (build/)"
    build default
    ctest --preset default -j "$jobs"
    stage "the browser version in Chromium (build-web/, tests/web/)"
    npm ci --no-audit --no-fund --loglevel=error
    build web
    ctest --preset web
    stage "the tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
    build sanitized
    ctest --preset sanitized -j "$jobs"
    fuzz "$fuzz_seconds"
    echo
    echo "== all passed: the tests, the browser version's, the sanitized tests and the fuzzers, in $(elapsed)"
    ;;
  bench)
    install_missing run tests bench
    build default --target armsim armsim_bench
    shift
    stage "benchmarks (build/armsim_bench)"
    ./build/armsim_bench "$@"
    stage "the Python module, from Python, beside plain Python (tools/bench-python.py)"
    cmake --build --preset default -j "$jobs" --target armsim_python_module
    /usr/bin/python3 tools/bench-python.py
    stage "peak memory of a headless session"
    printf '1\x00\x4d\x00\x4d \x1b' | ARMSIM_VIDEO=headless /usr/bin/time -v ./build/armsim 2>&1 |
      grep 'Maximum resident set size'
    ;;
  fuzz)
    fuzz_seconds="$(seconds "${2:-600}" "SECONDS in ./build.sh fuzz SECONDS")"
    install_missing run fuzz
    fuzz "$fuzz_seconds"
    ;;
  soak)
    install_missing run tests
    stage "soak: a million random key codes and a million random primitives under the sanitizers (build-asan/)"
    cmake --preset sanitized
    cmake --build --preset soak -j "$jobs"
    ctest --preset soak -j 2
    ;;
  package)
    install_missing run package
    stage "the Debian package (build-package/)"
    build package
    rm -f build-package/armsim_*.deb build-package/python3-armsim_*.deb
    cpack --preset package
    deb="$(cd build-package && echo armsim_*.deb)"
    python_deb="$(cd build-package && echo python3-armsim_*.deb)"
    mv "build-package/$deb" "build-package/$python_deb" .
    echo "The packages are $source_folder/$deb and, the Python module, $source_folder/$python_deb"
    echo "(sudo apt-get install $source_folder/$deb $source_folder/$python_deb installs them)"
    ;;
  *)
    echo "usage: $0 run|web|test|bench|fuzz [SECONDS]|soak|package" >&2
    exit 2
    ;;
esac
