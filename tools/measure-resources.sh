#!/usr/bin/env bash
# Prints what armsim takes of the machine: the peak resident memory of a
# headless session, of a window session and of a terminal session, the
# processor time the window and the terminal take while nothing happens (and
# how often each wakes meanwhile), the window's processor time (all its
# threads) for each frame it shows while keys come in and while an arrow key
# is held, and the time from start to the first frame in the window.
#   tools/measure-resources.sh [path/to/armsim]    (default: build/armsim)
# Needs GNU time (/usr/bin/time), Xvfb, xdotool and tmux; the window runs in
# an X server of its own, the terminal in a tmux server of its own, each
# started and ended here.
set -euo pipefail
armsim=$(realpath "${1:-$(dirname "$0")/../build/armsim}")
# The defaults only: no recording, no screenshot, the window at its own size.
unset ARMSIM_VIDEO ARMSIM_RECORD ARMSIM_SCREENSHOT ARMSIM_SCALE SDL_VIDEODRIVER
idle_seconds=10
frames=600
hold_seconds=4
starts=5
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

# utime + stime of process $1, all its threads together, in clock ticks
# (fields 14 and 15 of its stat, counted after the name in parentheses,
# which may hold spaces).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

now_ns() { date +%s%N; }

# How often process $1 has gone to sleep and been woken, all its threads
# together: the voluntary context switches of each thread.
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }

# A headless session: start-up, a joint turned both ways, the clamp opened
# and closed, Escape.
printf '\x00\x4d\x00\x4d\x00\x4b\x20\x20\x1b' |
  ARMSIM_VIDEO=headless /usr/bin/time -v -o "$work/headless.txt" "$armsim" >/dev/null
echo "headless session, peak resident memory: $(peak_kb "$work/headless.txt") kB"

# The window at its default size: 1280 x 960 on this 1280 x 1024 screen.
# Xvfb picks a free display and names it on the pipe once it takes
# connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
read -r -t 15 number <"$work/display"
export DISPLAY=":$number"

# From start to the first frame on screen, $starts times: the frame is on
# screen once its line is in frames.tsv, which is written after the window
# has shown it (and its PNG has been written, a few milliseconds).
times=()
for ((i = 0; i < starts; ++i)); do
  rm -rf "$work/rec"
  start=$(now_ns)
  ARMSIM_RECORD="$work/rec" "$armsim" &
  pid=$!
  until [ -s "$work/rec/frames.tsv" ]; do
    if (($(now_ns) - start > 15000000000)) || ! kill -0 "$pid" 2>/dev/null; then
      echo "armsim showed no frame within 15 s" >&2
      exit 1
    fi
    sleep 0.001
  done
  times+=($((($(now_ns) - start) / 1000000)))
  window=$(timeout 15 xdotool search --sync --onlyvisible --name '^armsim(:|$)' | head -n 1)
  xdotool windowfocus --sync "$window" key Escape
  wait "$pid"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
echo "window, start to first frame: median $(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((starts + 1) / 2))p") ms" \
  "(of $starts starts: ${sorted% } ms)"

# A window session: idle for $idle_seconds seconds, then $frames frames from
# alternating arrow keys (joint 3, far from its limits: each key a frame),
# then left with Escape.
/usr/bin/time -v -o "$work/window.txt" "$armsim" &
timer=$!
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^armsim(:|$)' | head -n 1)
pid=$(pgrep -P "$timer" -x armsim)
xdotool windowfocus --sync "$window"
# Let start-up settle before the idle time is counted.
sleep 1
before=$(cpu_ticks "$pid")
woken=$(wakeups "$pid")
sleep "$idle_seconds"
after=$(cpu_ticks "$pid")
idle_wakeups=$(($(wakeups "$pid") - woken))
idle_ticks=$((after - before))

keys=()
for ((i = 0; i < frames / 2; ++i)); do keys+=(Left Right); done
before=$(cpu_ticks "$pid")
xdotool key --delay 4 "${keys[@]}"
# The last keys drawn, whatever waits in the queue.
sleep 1
after=$(cpu_ticks "$pid")
typing_ticks=$((after - before))

# An arrow key held for $hold_seconds seconds: the X server's key repeat.
before=$(cpu_ticks "$pid")
xdotool keydown Right sleep "$hold_seconds" keyup Right
after=$(cpu_ticks "$pid")
hold_ticks=$((after - before))
xdotool key Escape
wait "$timer"

ticks_per_second=$(getconf CLK_TCK)
echo "window session, peak resident memory: $(peak_kb "$work/window.txt") kB"
awk -v t="$idle_ticks" -v hz="$ticks_per_second" -v s="$idle_seconds" \
  'BEGIN { printf "window session, idle: %.1f%% of one core over %d s\n", 100 * t / (hz * s), s }'
awk -v w="$idle_wakeups" -v s="$idle_seconds" \
  'BEGIN { printf "window session, idle: %.1f wake-ups a second over %d s (%d in all)\n", w / s, s, w }'
awk -v t="$typing_ticks" -v hz="$ticks_per_second" -v n="$frames" \
  'BEGIN { printf "window session, processor time per frame shown: %.2f ms (%d frames, %d clock ticks)\n",
           1000 * t / (hz * n), n, t }'
awk -v t="$hold_ticks" -v hz="$ticks_per_second" -v s="$hold_seconds" \
  'BEGIN { printf "window session, an arrow key held: %.1f%% of one core over %d s\n", 100 * t / (hz * s), s }'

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
woken_before=$(wakeups "$pid")
sleep "$idle_seconds"
after=$(cpu_ticks "$pid")
woken_after=$(wakeups "$pid")
"${terminal[@]}" send-keys Escape
for _ in $(seq 100); do
  grep -q 'Maximum resident' "$work/terminal.txt" 2>/dev/null && break
  sleep 0.1
done
echo "terminal session, peak resident memory: $(peak_kb "$work/terminal.txt") kB"
awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$idle_seconds" \
  'BEGIN { printf "terminal session, idle: %.1f%% of one core over %d s\n", 100 * t / (hz * s), s }'
awk -v w=$((woken_after - woken_before)) -v s="$idle_seconds" \
  'BEGIN { printf "terminal session, idle: %.1f wake-ups a second over %d s (%d in all)\n", w / s, s, w }'
