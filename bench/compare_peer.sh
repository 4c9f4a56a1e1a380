#!/usr/bin/env bash
# Measures, in one run and the same way for each, a packaged 3D fighting game's menu (the peer,
# run as a black box) against our main screen and our battle: each in its own Xvfb at 1280×720
# with mesa's software renderer. For each: the time until its first frame is on the screen
# (the screen polled with xwd until it is no longer black), the CPU over 20 s after it (idle for
# the menus; fighting for the battle, with the bot), frames per second over those 20 s (counted
# by the driver, as every swap), and the peak memory (VmHWM). Prints a table with our figures
# over the peer's. Run by hand, not by the tests:
#
#   bench/compare_peer.sh [build/release]
#
# Environment: SECONDS_IDLE (20), LP_NUM_THREADS (2: the rasteriser threads of the software
# renderer), PEER (the peer's program, /usr/games/lugaru).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/release}
game="$root/$build/app/qovlan"
peer=${PEER:-/usr/games/lugaru}
seconds=${SECONDS_IDLE:-20}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

# 1. The peer and the screen grabber, from the distribution's packages.
need=()
[ -x "$peer" ] || need+=(lugaru)
command -v xwd >/dev/null || need+=(x11-apps)
command -v Xvfb >/dev/null || need+=(xvfb)
if [ ${#need[@]} -gt 0 ]; then
  for p in "${need[@]}"; do
    apt-cache show "$p" >/dev/null 2>&1 || { echo "compare_peer: the package $p is not in the package lists" >&2; exit 1; }
  done
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >/dev/null
fi
[ -x "$game" ] || { echo "compare_peer: build the game first ($game)" >&2; exit 1; }

cache=${XDG_CACHE_HOME:-$HOME/.cache}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure NAME COMMAND...: fills first_NAME, cpu_NAME, fps_NAME, mem_NAME.
measure() {
  local name=$1
  shift
  local display=$((90 + RANDOM % 400))
  while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x720x24 -br -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  for _ in $(seq 100); do
    DISPLAY=":$display" xwd -root -silent >/dev/null 2>&1 && break
    sleep 0.05
  done
  local blank
  blank=$(DISPLAY=":$display" xwd -root -silent | md5sum)
  local hud="$work/hud-$name"
  mkdir -p "$hud" "$work/home-$name"

  local start
  start=$(now)
  # Each has a home of its own (the peer keeps its settings there) and the user's cache folder,
  # where the driver keeps compiled shaders.
  DISPLAY=":$display" HOME="$work/home-$name" XDG_CACHE_HOME="$cache" QOVLAN_CONTENT_DIR="$root/content" \
    LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_DUMP_DIR="$hud" \
    "$@" >"$work/$name.out" 2>&1 &
  local pid=$!
  local first=""
  for _ in $(seq 600); do
    if [ "$(DISPLAY=":$display" xwd -root -silent 2>/dev/null | md5sum)" != "$blank" ]; then
      first=$(now)
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  sleep 2  # settled: what follows is the screen as it stays
  local hz ticks0 ticks1 t0 t1
  hz=$(getconf CLK_TCK)
  ticks0=$(cpu_ticks "$pid")
  t0=$(now)
  local lines0
  lines0=$(cat "$hud/fps" 2>/dev/null | wc -l)
  sleep "$seconds"
  ticks1=$(cpu_ticks "$pid")
  t1=$(now)
  local mem
  mem=$(awk '/VmHWM/{print $2}' "/proc/$pid/status")
  # The driver writes one frames-per-second figure a period: those written during the 20 s.
  local fps
  fps=$(tail -n +"$((lines0 + 1))" "$hud/fps" 2>/dev/null | awk '{s += $NF; n++} END{if (n) printf "%.0f", s / n; else print "0"}')
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true

  printf -v "first_$name" '%s' "$( [ -n "$first" ] && echo "$first - $start" | bc -l | xargs printf '%.2f' || echo '-')"
  printf -v "cpu_$name" '%s' "$(echo "($ticks1 - $ticks0) / $hz / ($t1 - $t0) * 100" | bc -l | xargs printf '%.0f')"
  printf -v "fps_$name" '%s' "$fps"
  printf -v "mem_$name" '%s' "$((mem / 1024))"
}

measure peer "$peer"
measure main "$game" --scene FL-MainScreen --data-dir "$work/data-main"
measure battle "$game" --scene Game --bot --data-dir "$work/data-battle"

ratio() { [ "$1" != "-" ] && [ "$2" != "-" ] && [ "$(echo "$2 > 0" | bc)" = 1 ] && echo "$1 / $2" | bc -l | xargs printf '%.2f' || echo '-'; }
row() {
  local label=$1 unit=$2 p=$3 m=$4 b=$5
  printf '| %s | %s%s | %s%s | %s%s | %s | %s |\n' "$label" "$p" "$unit" "$m" "$unit" "$b" "$unit" "$(ratio "$m" "$p")" "$(ratio "$b" "$p")"
}
echo
echo "Xvfb 1280x720, mesa software renderer, LP_NUM_THREADS=$LP_NUM_THREADS, $seconds s each, $(nproc) cores"
echo
echo "| | peer menu | our main screen | our battle (bot) | main / peer | battle / peer |"
echo "|---|---|---|---|---|---|"
row "first frame on screen" " s" "$first_peer" "$first_main" "$first_battle"
row "CPU over ${seconds} s (battle: fighting)" " %" "$cpu_peer" "$cpu_main" "$cpu_battle"
row "frames drawn per second" "" "$fps_peer" "$fps_main" "$fps_battle"
row "peak memory" " MB" "$mem_peer" "$mem_main" "$mem_battle"
