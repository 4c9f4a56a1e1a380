#!/usr/bin/env bash
# Start-up of the game in a window under Xvfb, with a cold and a warm content cache: when the
# first frame of the scene was on screen, when every sprite and sound had streamed in, the
# longest upload step of a frame and the longest frame meanwhile (the game's own debug lines,
# medians of RUNS runs). Run by hand: bench/startup_times.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-5}
game=$build/app/qovlan
[ -x "$game" ] || { echo "build the game first: $game" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game's cache folder is a fresh one; the graphics driver keeps its compiled shaders where it
# always does, so that they are not counted as the game's start-up.
export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mesa_shader_cache}

median() { sort -n | awk '{a[NR]=$1} END {if (NR == 0) print "-"; else print a[int((NR + 1) / 2)]}'; }

run() {  # scene cache-folder -> one line: first ready upload frame
  local trace
  trace=$(XDG_CACHE_HOME=$2 xvfb-run -a "$game" --scene "$1" --frames 150 --trace --data-dir "$work/data" 2>/dev/null |
    grep '"Start-up: ' || true)
  local first ready upload frame
  first=$(sed -n 's/.*first frame on screen after \([0-9.]*\) s.*/\1/p' <<<"$trace")
  ready=$(sed -n 's/.*ready after \([0-9.]*\) s.*/\1/p' <<<"$trace")
  upload=$(sed -n 's/.*longest upload \([0-9]*\) ms.*/\1/p' <<<"$trace")
  frame=$(sed -n 's/.*longest frame while streaming \([0-9.]*\) ms.*/\1/p' <<<"$trace")
  echo "${first:--} ${ready:--} ${upload:--} ${frame:--}"
}

for scene in FL-MainScreen Showcase FL-MainScreen Showcase; do run "$scene" "$work/cache" >/dev/null; done  # warm-up
printf '%-14s %-5s %12s %12s %14s %16s\n' scene cache "first frame" "all ready" "longest upload" "longest frame"
for scene in FL-MainScreen Showcase; do
  for cache in cold warm; do
    : >"$work/results"
    for ((i = 0; i < runs; i++)); do
      # Cold is the game's own cache only.
      if [ "$cache" = cold ]; then rm -rf "$work/cache/qovlan"; fi
      [ "$cache" = warm ] && [ ! -d "$work/cache/qovlan" ] && run "$scene" "$work/cache" >/dev/null
      run "$scene" "$work/cache" >>"$work/results"
    done
    printf '%-14s %-5s %10s s %10s s %11s ms %13s ms\n' "$scene" "$cache" \
      "$(cut -d' ' -f1 "$work/results" | median)" "$(cut -d' ' -f2 "$work/results" | median)" \
      "$(cut -d' ' -f3 "$work/results" | median)" "$(cut -d' ' -f4 "$work/results" | median)"
  done
done
echo "(load average: $(cut -d' ' -f1-3 /proc/loadavg))"
