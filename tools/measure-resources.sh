#!/usr/bin/env bash
# Prints what armsim takes of the machine: the peak resident memory of a
# headless session, of a window session and of a terminal session, and the
# processor time the window and the terminal take while nothing happens.
#   tools/measure-resources.sh [path/to/armsim]    (default: build/armsim)
# Needs GNU time (/usr/bin/time), Xvfb, xdotool and tmux; the window runs in
# an X server of its own, the terminal in a tmux server of its own, each
# started and ended here.
set -euo pipefail
armsim=$(realpath "${1:-$(dirname "$0")/../build/armsim}")
# The defaults only: no recording, no screenshot, the window at its own size.
unset ARMSIM_VIDEO ARMSIM_RECORD ARMSIM_SCREENSHOT ARMSIM_SCALE SDL_VIDEODRIVER
idle_seconds=10
work=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  tmux -S "$work/tmux.socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Peak resident memory, in kB, from GNU time's report in file $1.
peak_kb() { sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$1"; }

# utime + stime of process $1, in clock ticks (fields 14 and 15 of its stat,
# counted after the name in parentheses, which may hold spaces).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# A headless session: start-up, a joint turned both ways, the clamp opened
# and closed, Escape.
printf '\x00\x4d\x00\x4d\x00\x4b\x20\x20\x1b' |
  ARMSIM_VIDEO=headless /usr/bin/time -v -o "$work/headless.txt" "$armsim" >/dev/null
echo "headless session, peak resident memory: $(peak_kb "$work/headless.txt") kB"

# A window session at the default size (1280 x 960 on this 1280 x 1024
# screen), idle for $idle_seconds seconds, then left with Escape.
# Xvfb picks a free display and names it on the pipe once it takes
# connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
read -r -t 15 number <"$work/display"
export DISPLAY=":$number"

/usr/bin/time -v -o "$work/window.txt" "$armsim" &
timer=$!
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^armsim$' | head -n 1)
pid=$(pgrep -P "$timer" -x armsim)
# Let start-up settle before the idle time is counted.
sleep 1
before=$(cpu_ticks "$pid")
sleep "$idle_seconds"
after=$(cpu_ticks "$pid")
xdotool windowfocus --sync "$window" key Escape
wait "$timer"

ticks_per_second=$(getconf CLK_TCK)
echo "window session, peak resident memory: $(peak_kb "$work/window.txt") kB"
awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$idle_seconds" \
  'BEGIN { printf "window session, idle: %.1f%% of one core over %d s\n", 100 * t / (hz * s), s }'

# A terminal session in an 80 x 25 tmux pane, idle for $idle_seconds
# seconds, then left with Escape.
printf '%s\n' "ARMSIM_VIDEO=terminal /usr/bin/time -v -o '$work/terminal.txt' '$armsim' </dev/tty &" \
  "echo \$! > '$work/timer.pid'" "wait" >"$work/terminal.sh"
terminal=(tmux -S "$work/tmux.socket" -f /dev/null)
"${terminal[@]}" new-session -d -x 80 -y 25 "sh '$work/terminal.sh'"
pid=
for _ in $(seq 100); do
  [ -s "$work/timer.pid" ] && pid=$(pgrep -P "$(cat "$work/timer.pid")" -x armsim) && break
  sleep 0.1
done
sleep 1
before=$(cpu_ticks "$pid")
sleep "$idle_seconds"
after=$(cpu_ticks "$pid")
"${terminal[@]}" send-keys Escape
for _ in $(seq 100); do
  grep -q 'Maximum resident' "$work/terminal.txt" 2>/dev/null && break
  sleep 0.1
done
echo "terminal session, peak resident memory: $(peak_kb "$work/terminal.txt") kB"
awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$idle_seconds" \
  'BEGIN { printf "terminal session, idle: %.1f%% of one core over %d s\n", 100 * t / (hz * s), s }'
