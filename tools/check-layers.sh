#!/usr/bin/env bash
# Checks that every include and every link between the project's folders
# points down the layers that HACKING.md draws, never up or sideways:
#
#   python -> app -> display -> arm -> (the keyboard service)
#   app, display -> the graphics service (platform/gfx)
#   platform/gfx -> screen/{window,terminal,canvas} -> screen -> record -> raster
#                                         report (used by gfx, record, screen and below it)
#
# Prints each include or link that breaks a rule and exits 1 where one does.
#   tools/check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# What each folder may include of the project's own headers, as regular
# expressions that must match the path from its start.
declare -A may_include=(
  [platform/report]="platform/report/"
  [platform/raster]="platform/raster/"
  [platform/record]="platform/(record|raster|report)/"
  [platform/screen]="platform/screen/[^/]*$ platform/(record|raster|report)/"
  [platform/screen/window]="platform/screen/(window/|[^/]*$) platform/(record|raster|report)/"
  [platform/screen/terminal]="platform/screen/(terminal/|[^/]*$) platform/(record|raster|report)/"
  [platform/screen/canvas]="platform/screen/(canvas/|[^/]*$) platform/(record|raster|report)/"
  [platform/gfx]="platform/"
  [arm]="arm/ platform/gfx/keyboard.h$"
  [display]="display/ arm/ platform/gfx/"
  [app]="app/ arm/ display/ platform/gfx/"
  [python]="python/ app/ arm/ platform/"
)
# What each folder's library may link of the project's own libraries.
declare -A may_link=(
  [platform/report]=""
  [platform/raster]=""
  [platform/record]="armsim_raster"
  [platform/screen]="armsim_raster armsim_record armsim_report"
  [platform/screen/window]="armsim_screen armsim_raster armsim_record armsim_report"
  [platform/screen/terminal]="armsim_screen armsim_raster armsim_record armsim_report"
  [platform/screen/canvas]="armsim_screen armsim_raster armsim_record armsim_report"
  [platform/gfx]="armsim_keyboard armsim_screen armsim_window armsim_terminal armsim_canvas armsim_raster armsim_record armsim_report"
  [arm]="armsim_keyboard"
  [display]="armsim_arm armsim_gfx"
  [app]="armsim_app armsim_display armsim_arm armsim_gfx"
  [python]="armsim_app armsim_python_core armsim_python_module"
)
# Headers of the operating system and of libraries that the raster room,
# pure computation, must not use.
raster_forbidden='<(unistd|fcntl|poll|termios|pthread|png|gif_lib|chafa|emscripten|SDL)[^>]*>|<sys/|<X11/'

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

for folder in "${!may_include[@]}"; do
  # The files of the folder itself, not of the rooms inside it.
  while IFS= read -r file; do
    while IFS= read -r included; do
      allowed "$included" "${may_include[$folder]}" ||
        complain "$file includes $included, which $folder may not use"
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | grep -E '^(app|arm|display|platform)/' || true)
    if [ "$folder" = platform/raster ] && grep -En "^#include $raster_forbidden" "$file" > /dev/null; then
      complain "$file includes $(grep -Eo "$raster_forbidden" "$file" | head -1): the raster room makes no OS call and uses no library"
    fi
  done < <(find "$folder" -maxdepth 1 -name '*.cpp' -o -maxdepth 1 -name '*.h' | sort)
  cmake="$folder/CMakeLists.txt"
  [ -f "$cmake" ] || continue
  while IFS= read -r library; do
    allowed "$library" "$(printf '%s$ ' ${may_link[$folder]})" || complain "$cmake links $library, which $folder may not use"
  done < <(grep -A3 'target_link_libraries' "$cmake" | grep -o 'armsim_[a-z_]*' |
           grep -v -x -E "$(grep -o 'add_library(armsim_[a-z_]*' "$cmake" | sed 's/add_library(//' | paste -sd'|' || echo none)" || true)
done
[ "$status" -eq 0 ] && echo "every include and link points down the layers"
exit "$status"
