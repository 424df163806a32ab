#!/usr/bin/env bash
# Measures armsim's GIFs against their peer, gifsicle -O3 (Debian's
# gifsicle): the README's session (the command under its picture, which makes
# docs/session.gif) and a long session of seeded random keys, each recorded
# headless, then optimised by gifsicle -O3 from armsim's own GIF. Prints both
# sizes and their ratio, and the time that writing a frame takes: the
# fastest of several headless runs with the recording, less the fastest
# without, a frame, beside the time of the frame itself (the run without).
#   tools/measure-gif.sh [path/to/armsim]    (default: build/armsim)
# Exits 1 where a GIF of armsim's is larger than gifsicle -O3 makes it.
set -euo pipefail
cd "$(dirname "$0")/.."
armsim=$(realpath "${1:-build/armsim}")
command -v gifsicle > /dev/null || { echo "measure-gif.sh needs gifsicle (apt-get install gifsicle)" >&2; exit 2; }
# The recording alone: no screenshot, no other setting.
unset ARMSIM_RECORD ARMSIM_SCREENSHOT ARMSIM_SCALE ARMSIM_TERMINAL
export ARMSIM_VIDEO=headless
random_frames=4740
seed=1
runs=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README's keys: each joint turned 30 degrees and back in steps of 2,
# the clamp opened and closed.
steps() { for _ in $(seq 15); do printf "\x00\x$1"; done; }   # 4d Right, 4b Left
{ printf 1; steps 4d; steps 4b; printf 2; steps 4d; steps 4b; printf 3; steps 4b; steps 4d; printf '  '; } \
  > "$work/readme.keys"

# Random keys, the same on every machine (a linear congruential generator of
# bash's own arithmetic): runs of 1 to 12 steps of one arrow, the clamp, a
# joint now and then; each arrow and each Space a frame, $random_frames in
# all with the first.
random_keys() {
  local state=$seed frames=1 draw run
  next() { state=$(( (state * 1103515245 + 12345) % 2147483648 )); draw=$(( state >> 16 )); }
  while [ "$frames" -lt "$random_frames" ]; do
    next
    if [ $(( draw % 25 )) -eq 0 ]; then
      next
      printf "$(( 1 + draw % 3 ))"
    elif [ $(( draw % 25 )) -eq 1 ]; then
      printf ' '
      frames=$(( frames + 1 ))
    else
      local arrow='\x00\x4b'
      [ $(( draw % 2 )) -eq 0 ] && arrow='\x00\x4d'
      next
      run=$(( 1 + draw % 12 ))
      while [ "$run" -gt 0 ] && [ "$frames" -lt "$random_frames" ]; do
        printf "$arrow"
        frames=$(( frames + 1 ))
        run=$(( run - 1 ))
      done
    fi
  done
  printf '\x1b'
}
random_keys > "$work/random.keys"

now_ns() { date +%s%N; }

# The fastest of $runs headless runs of the keys in $1, in ns, recording the
# GIF $2 or, where $2 is empty, nothing. The runs with and without the
# recording take turns (measure), so that both see the machine alike.
fastest=()
run_once() {
  local keys=$1 gif=$2 start end
  start=$(now_ns)
  if [ -n "$gif" ]; then
    ARMSIM_RECORD="$gif" "$armsim" < "$keys"
  else
    "$armsim" < "$keys"
  fi
  end=$(now_ns)
  echo $(( end - start ))
}

failed=0
printf '%-22s %7s %14s %20s %9s %16s %14s\n' "session" "frames" "armsim bytes" "gifsicle -O3 bytes" "ratio" "writing a frame" "the frame"
measure() {
  local name=$1 keys=$2 gif="$work/$2.gif"
  local best_rec= best_plain= t
  for _ in $(seq "$runs"); do
    t=$(run_once "$keys" "$gif")
    if [ -z "$best_rec" ] || [ "$t" -lt "$best_rec" ]; then best_rec=$t; fi
    t=$(run_once "$keys" "")
    if [ -z "$best_plain" ] || [ "$t" -lt "$best_plain" ]; then best_plain=$t; fi
  done
  gifsicle -O3 "$gif" -o "$gif.O3.gif" 2> /dev/null
  local frames ours peer
  frames=$(gifsicle --info "$gif" | grep -c '^  + image')
  ours=$(stat -c %s "$gif")
  peer=$(stat -c %s "$gif.O3.gif")
  printf '%-22s %7d %14d %20d %9s %13s ms %11s ms\n' "$name" "$frames" "$ours" "$peer" \
    "$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.3f", a / b }')" \
    "$(awk -v r="$best_rec" -v p="$best_plain" -v n="$frames" 'BEGIN { printf "%.3f", (r - p) / n / 1e6 }')" \
    "$(awk -v p="$best_plain" -v n="$frames" 'BEGIN { printf "%.3f", p / n / 1e6 }')"
  [ "$ours" -le "$peer" ] || failed=1
}
cd "$work"
measure "the README's session" readme.keys
measure "random, $random_frames frames" random.keys
cd - > /dev/null

if cmp -s "$work/readme.keys.gif" docs/session.gif; then
  echo "docs/session.gif is the README's session as this armsim records it."
else
  echo "docs/session.gif differs from the README's session as this armsim records it."
fi
echo "(times: the fastest of $runs headless runs each, with the recording and without, taking turns;"
echo " writing a frame is their difference a frame, the frame the run without, a frame)"
exit "$failed"
