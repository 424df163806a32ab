#!/usr/bin/env bash
# Fails where PROGRAM, as the linker made it, holds anything of one of the
# static LIBRARIES (a function or a variable that the library defines) or
# uses a screen's third-party library (SDL, X11, libchafa, libpng, giflib):
# the link graph as it came out, which ldd cannot show for static libraries.
#   tests/tools/links-nothing-of.sh PROGRAM LIBRARY...
set -euo pipefail
program="$1"
shift

# The functions and variables a file defines for others to use. Weak and
# unique symbols (inline functions, templates, their guards) are left out:
# any file that uses them has its own copy.
strong() {
  nm --defined-only --extern-only "$@" 2>/dev/null | awk 'NF >= 3 && $2 ~ /^[TDBRGS]$/ { print $3 }' | sort -u
}

status=0
for library in "$@"; do
  shared="$(comm -12 <(strong "$program") <(strong "$library"))"
  if [ -n "$shared" ]; then
    echo "$program holds what $(basename "$library") defines:" >&2
    echo "$shared" | head -5 | c++filt | sed 's/^/  /' >&2
    status=1
  fi
done
used="$(nm --undefined-only "$program" | awk '{ print $NF }' | grep -E '^(SDL_|X[A-Z]|chafa_|png_|E?Gif)' || true)"
if [ -n "$used" ]; then
  echo "$program uses a screen's library:" >&2
  echo "$used" | head -5 | sed 's/^/  /' >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "$program holds nothing of $*"
exit "$status"
