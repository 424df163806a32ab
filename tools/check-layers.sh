#!/usr/bin/env bash
# Checks that every include and every link between the project's folders
# points down the layers that HACKING.md draws, never up or sideways:
#
#   python -> app -> display -> arm -> the keyboard service (platform/keys)
#   app, display -> the graphics service (platform/gfx)
#   app -> the keyboard service's header (platform/keys/keyboard.h)
#   platform/gfx -> session -> screen/{window,terminal,canvas} -> screen -> record -> raster
#                                                                 screen -> keys
#                                         report (used by gfx, record, screen and below it)
#                                         os: the OS calls written once (used by every room but raster and keys)
#
# A folder of code that the tables below do not name is a break too: a new
# room is checked from the day it is made, or the check fails.
#
# Prints each include or link that breaks a rule and exits 1 where one does.
#   tools/check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The folders of the program and of the platform layer, whose rooms are
# checked; the project's other folders (tests, benchmarks, ...) may be
# included by none of them.
checked_roots="app arm display platform python"
project_roots="app|arm|display|platform|python|tests|bench|fuzz|tools|web|packaging"

# What each folder may include of the project's own headers, as regular
# expressions that must match the path from its start.
declare -A may_include=(
  [platform/os]="platform/os/"
  [platform/report]="platform/(report|os)/"
  [platform/raster]="platform/raster/"
  [platform/keys]="platform/keys/"
  [platform/record]="platform/(record|raster|report)/ platform/os/"
  [platform/screen]="platform/screen/[^/]*$ platform/(keys|record|raster|report)/ platform/os/"
  [platform/screen/window]="platform/screen/(window/|[^/]*$) platform/(keys|record|raster|report)/ platform/os/"
  [platform/screen/terminal]="platform/screen/(terminal/|[^/]*$) platform/(keys|record|raster|report)/ platform/os/"
  [platform/screen/canvas]="platform/screen/(canvas/|[^/]*$) platform/(keys|record|raster|report)/ platform/os/"
  [platform/session]="platform/(session|screen|keys|record|raster|report)/ platform/os/"
  [platform/gfx]="platform/(gfx|session|keys|record|raster|report)/ platform/screen/[^/]*$ platform/os/"
  [arm]="arm/ platform/keys/keyboard.h$"
  [display]="display/ arm/ platform/gfx/"
  [app]="app/ arm/ display/ platform/gfx/ platform/keys/keyboard.h$ platform/session/settings.h$ platform/session/command_line.h$"
  [python]="python/ app/ arm/ platform/"
)
# What each folder's libraries may link of the project's own libraries
# (besides the libraries of the folder itself).
declare -A may_link=(
  [platform/os]=""
  [platform/report]="armsim_os"
  [platform/raster]=""
  [platform/keys]=""
  [platform/record]="armsim_raster armsim_os"
  [platform/screen]="armsim_keys armsim_raster armsim_record armsim_report armsim_os"
  [platform/screen/window]="armsim_screen armsim_keys armsim_raster armsim_record armsim_report armsim_os"
  [platform/screen/terminal]="armsim_screen armsim_keys armsim_raster armsim_record armsim_report armsim_os"
  [platform/screen/canvas]="armsim_screen armsim_keys armsim_raster armsim_record armsim_report armsim_os"
  [platform/session]="armsim_screen armsim_keys armsim_window armsim_terminal armsim_canvas armsim_raster armsim_record armsim_report armsim_os"
  [platform/gfx]="armsim_keys armsim_session armsim_screen armsim_raster armsim_record armsim_report armsim_os"
  [arm]="armsim_keys"
  [display]="armsim_arm armsim_gfx"
  [app]="armsim_display armsim_arm armsim_gfx"
  [python]="armsim_app"
)
# Headers of the operating system and of libraries that the raster room,
# pure computation, must not use.
raster_forbidden='^(unistd|fcntl|poll|termios|pthread|png|gif_lib|chafa|emscripten|SDL)[^/]*$|^(sys|X11|SDL2)/'
source_files=(-name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.cxx' -o -name '*.h' -o -name '*.hh' -o
              -name '*.hpp' -o -name '*.hxx' -o -name '*.inc' -o -name '*.ipp')

status=0
complain() {
  echo "$1" >&2
  status=1
}

allowed() {
  local target="$1" pattern
  for pattern in $2; do
    [[ "$target" =~ ^$pattern ]] && return 0
  done
  return 1
}

# Each include of FILE as "QUOTE PATH" (QUOTE is " or <), however the
# directive is spaced.
includes() {
  sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]*)[">].*/\1 \2/p' "$1"
}

# Sets `target` to the project path that an include of FILE names, or to
# nothing where it names no file of the project: a path from the top
# folder, or one relative to the including file that leads into the project.
project_path() {
  local file="$1" quote="$2" included="$3"
  target=""
  if [[ "$included" =~ ^($project_roots)/ ]]; then
    target="$included"
  elif [ "$quote" = '"' ] && [ -e "${file%/*}/$included" ]; then
    target="${file%/*}/$included"
  fi
  if [[ "$target" =~ (^|/)\.\.?/ ]]; then
    target="$(realpath -m --relative-to=. "$target")"
    [[ "$target" =~ ^($project_roots)/ ]] || target=""
  fi
  return 0
}

# Each call of target_link_libraries in a CMake file, one a line, its
# comments taken out and its lines joined: the target, then what it links.
link_calls() {
  perl -0777 -ne 's/#[^\n]*//g; while (/\btarget_link_libraries\s*\(([^)]*)\)/g) { my $c = $1; $c =~ s/\s+/ /g; print "$c\n"; }' "$1"
}

# Every folder of code must be a room of both tables.
for folder in "${!may_include[@]}"; do
  [ -n "${may_link[$folder]+set}" ] || complain "tools/check-layers.sh names $folder in what it may include, not in what it may link"
done
for folder in "${!may_link[@]}"; do
  [ -n "${may_include[$folder]+set}" ] || complain "tools/check-layers.sh names $folder in what it may link, not in what it may include"
done
while IFS= read -r folder; do
  has_code=$(find "$folder" -maxdepth 1 -type f \( "${source_files[@]}" \) -print -quit)
  if [ -z "$has_code" ] && [ -f "$folder/CMakeLists.txt" ] &&
     grep -Eq '^[[:space:]]*add_(library|executable)[[:space:]]*\(' "$folder/CMakeLists.txt"; then
    has_code=yes
  fi
  if [ -n "$has_code" ] && [ -z "${may_include[$folder]+set}" ]; then
    complain "$folder holds code but is no room that tools/check-layers.sh knows: add it to both of its tables"
  fi
done < <(find $checked_roots -type d | sort)

for folder in "${!may_include[@]}"; do
  [ -d "$folder" ] || continue
  # The files of the folder itself, not of the rooms inside it.
  while IFS= read -r file; do
    while read -r quote included; do
      project_path "$file" "$quote" "$included"
      if [ -n "$target" ]; then
        allowed "$target" "${may_include[$folder]}" || complain "$file includes $included, which $folder may not use"
      elif [ "$folder" = platform/raster ] && [[ "$included" =~ $raster_forbidden ]]; then
        complain "$file includes $included: the raster room makes no OS call and uses no library"
      fi
    done < <(includes "$file")
  done < <(find "$folder" -maxdepth 1 -type f \( "${source_files[@]}" \) | sort)
  cmake="$folder/CMakeLists.txt"
  [ -f "$cmake" ] || continue
  own="$(grep -Eo 'add_(library|executable)[[:space:]]*\([[:space:]]*[A-Za-z0-9_]+' "$cmake" | sed -E 's/.*\([[:space:]]*//')"
  while read -r target linked; do
    # Each library named, also inside a generator expression that picks one
    # for whatever links the target ($<IF:...,armsim_a,armsim_b>).
    for library in $(grep -Eo '(^|[^A-Za-z0-9_])armsim_[A-Za-z0-9_]+' <<< "$linked" | sed -E 's/^[^a]//'); do
      grep -qx -- "$library" <<< "$own" && continue
      allowed "$library" "$(printf '%s$ ' ${may_link[$folder]})" || complain "$cmake links $library to $target, which $folder may not use"
    done
  done < <(link_calls "$cmake")
done
[ "$status" -eq 0 ] && echo "every include and link points down the layers"
exit "$status"
