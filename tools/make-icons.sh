#!/usr/bin/env bash
# Makes armsim's icon, at 48, 64 and 128 pixels for the desktop and 192 and
# 512 for the browser version's manifest, from the program's own screen: a
# headless session folds the arm (joint 2 sixty degrees down, joint 3 thirty
# degrees back) and opens the clamp, its screenshot is cut to the square
# around the arm as the 4:3 picture shows it (230 pixels wide, 168 rows
# high), and each size is that square scaled down by averaging. For a size
# larger than the square, each pixel is first repeated a whole number of
# times across and down, as the 4:3 picture is made, so that the last step
# still only averages. The results are kept in packaging/icons/; run this
# again after a change to what the screen shows, and commit what it writes
# (a test holds the icons there against what this script makes).
#   tools/make-icons.sh [path/to/armsim [folder]]
# (defaults: build/armsim, packaging/icons)
# Needs ImageMagick's convert (Debian's imagemagick).
set -euo pipefail
here=$(dirname "$0")
armsim=$(realpath "${1:-$here/../build/armsim}")
out=$(realpath "${2:-$here/../packaging/icons}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

right='\x00\x4d'
left='\x00\x4b'
keys='2'
for _ in $(seq 30); do keys+=$right; done
keys+='3'
for _ in $(seq 15); do keys+=$left; done
keys+=' \x1b'
# shellcheck disable=SC2059  # the escapes are the key codes
printf "$keys" | env -u ARMSIM_RECORD ARMSIM_VIDEO=headless ARMSIM_SCREENSHOT="$work/screen.png" "$armsim"

for size in 48 64 128 192 512; do
  across=$(( (size + 229) / 230 * 230 ))
  down=$(( (size + 167) / 168 * 168 ))
  # -strip and no time chunks: the same screen gives the same bytes.
  convert "$work/screen.png" -crop 230x168+326+106 +repage -sample "${across}x${down}!" \
    -filter Box -resize "${size}x${size}!" -strip -define png:exclude-chunks=date,time "$out/${size}x${size}.png"
  echo "$out/${size}x${size}.png"
done
