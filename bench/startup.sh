#!/usr/bin/env bash
# Start-up cost of the app next to a bare Qt Quick window (bench/bare_window.cpp)
# started the same way, under one Xvfb display and one private keyring:
#  - process start → first frame rendered, over several runs, as medians and
#    their ratio (goal: at most 1.3×);
#  - proportional memory (PSS) of the process and all its children once the
#    app shows its sign-in screen, next to the bare window's.
# The app talks to the loopback stand-in and signs nobody in, so it ends on
# the sign-in screen. Run by hand on a built tree:
#   bench/startup.sh [build dir (build)] [runs (7)]
# With ZORVA_BENCH_SMOKE set (the suite's smoke run) it starts each program
# once, without a warm-up start or a wait to settle, only to show that both
# start and draw.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
smoke=${ZORVA_BENCH_SMOKE:+1}
runs=${2:-$([ -n "$smoke" ] && echo 1 || echo 7)}
settle=${ZORVA_BENCH_SETTLE:-$([ -n "$smoke" ] && echo 0 || echo 4)}  # seconds after the first frame before PSS is read

if [ -z "${ZORVA_IN_KEYRING_SESSION:-}" ]; then
  exec bash scripts/with-private-keyring "$0" "$build" "$runs"
fi

app="$build/app/zorva"
bare="$build/bench/bench_bare_window"
standin="$build/tools/standin/zorva-standin"
for program in "$app" "$bare" "$standin"; do
  [ -x "$program" ] || { echo "missing $program: build with -DZORVA_BUILD_BENCH=ON first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  # A program quitting on its signal (the app flushes its writes, Mesa its
  # shader cache) may still be writing into the folder as it goes.
  for _ in $(seq 50); do
    rm -rf "$work" 2>/dev/null && return
    sleep 0.1
  done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

"$standin" --port 0 >"$work/standin.out" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/standin.out" ] && break; sleep 0.05; done
export ZORVA_API_BASE_URL="$(head -n1 "$work/standin.out")"
export ZORVA_WEBSITE_URL="${ZORVA_API_BASE_URL%/api/v1}"

# One private profile for both programs; consent given, so the sign-in screen
# is what the app shows.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/zorvanet" "$XDG_CACHE_HOME"
printf '[General]\naiDataConsentGiven=true\n' >"$XDG_CONFIG_HOME/zorvanet/zorva.conf"
export QT_QPA_PLATFORM=xcb
# The scene graph logs each rendered frame: the first such line is the first frame.
export QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true;zorva.info=false"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# A process and all its descendants, one id a line.
tree_pids() {
  local pid
  local queue=("$1")
  while [ ${#queue[@]} -gt 0 ]; do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    echo "$pid"
    for child in $(pgrep -P "$pid" || true); do queue+=("$child"); done
  done
}

# PSS in KB of a process and all its descendants, and how many they are.
pss_tree() {
  local total=0 count=0 pid
  for pid in $(tree_pids "$1"); do
    count=$((count + 1))
    [ -r "/proc/$pid/smaps_rollup" ] || continue
    total=$(( total + $(awk '/^Pss:/ {print $2; exit}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0) ))
  done
  echo "$total $count"
}

# Starts a program, waits for its first rendered frame and prints the
# milliseconds it took; with "pss" also the PSS once it has settled.
measure() {
  local mode=$1 program=$2 log="$work/run.log" start pid frame
  : >"$log"
  start=$(now_ms)
  "$program" >/dev/null 2>"$log" &
  pid=$!
  until grep -q "rendered" "$log"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$program ended before its first frame:" >&2
      tail -n 20 "$log" >&2
      exit 1
    fi
    if [ $(( $(now_ms) - start )) -gt 30000 ]; then
      echo "$program showed no frame in 30 s" >&2
      kill "$pid"
      exit 1
    fi
    sleep 0.002
  done
  frame=$(( $(now_ms) - start ))
  if [ "$mode" = pss ]; then
    sleep "$settle"
    echo "$frame $(pss_tree "$pid")"
  else
    echo "$frame"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A first start of each warms the disk caches (fonts, QML cache, compiled
# shaders) for both alike. It runs until the screen has settled: a start
# ended at its first frame (the splash) would leave the shaders of the
# sign-in screen uncompiled, and the PSS run would pay for compiling them.
if [ -z "$smoke" ]; then
  measure pss "$bare" >/dev/null
  measure pss "$app" >/dev/null
fi

app_times=() bare_times=()
for i in $(seq "$runs"); do
  bare_times+=("$(measure frame "$bare")")
  app_times+=("$(measure frame "$app")")
  echo "run $i: app ${app_times[-1]} ms, bare window ${bare_times[-1]} ms"
done
app_median=$(printf '%s\n' "${app_times[@]}" | median)
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
echo "first frame, median of $runs: app $app_median ms, bare window $bare_median ms," \
  "ratio $(awk -v a="$app_median" -v b="$bare_median" 'BEGIN { printf "%.2f", a / b }')x (goal: at most 1.3x)"

read -r _ app_pss app_procs < <(measure pss "$app")
read -r _ bare_pss bare_procs < <(measure pss "$bare")
echo "PSS at the sign-in screen: app $((app_pss / 1024)) MB in $app_procs processes," \
  "bare window $((bare_pss / 1024)) MB in $bare_procs," \
  "ratio $(awk -v a="$app_pss" -v b="$bare_pss" 'BEGIN { printf "%.2f", a / b }')x"
