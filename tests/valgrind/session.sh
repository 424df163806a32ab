#!/usr/bin/env bash
# One recorded headless session of the built armsim under valgrind, in a
# fresh folder: fails on any memory error, on memory definitely lost, and
# unless every frame and the screenshot were written. With `damaged`, the
# folder holds a cut-short copy of a font, which armsim refuses with a
# warning and goes on.
#   tests/valgrind/session.sh ARMSIM FONT_FOLDER system|damaged
set -euo pipefail
armsim="$1" font_folder="$2" fonts="$3"

# Each joint both ways, the clamp open and closed, other keys in between:
# ten frames after the first.
keys='1\x00\x4d\x00\x4d\x00\x4b2\x00\x4b\x00\x4bxyz 3\x00\x4d\x00\x3b\x00\x48 \x80\xff\x1b'
frames=11

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder"
case "$fonts" in
  system) ;;
  damaged) head -c 2000 "$font_folder/futural.jhf" > futural.jhf ;;
  *) echo "fonts must be system or damaged, not '$fonts'" >&2; exit 2 ;;
esac

printf %b "$keys" | ARMSIM_VIDEO=headless ARMSIM_RECORD=rec ARMSIM_SCREENSHOT=shot.png \
  valgrind --quiet --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite "$armsim"
recorded="$(wc -l < rec/frames.tsv)"
if [ "$recorded" -ne "$frames" ] || [ ! -s shot.png ]; then
  echo "expected $frames frames and a screenshot, found $recorded frames" >&2
  exit 1
fi
