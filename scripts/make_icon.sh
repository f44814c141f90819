#!/usr/bin/env bash
# Draws the game's icon with the game itself: the hero walks past the crystal on Map1, that frame
# is saved, and the square around the crystal becomes the icon at each size.
#
#   make_icon.sh PROGRAM MAKE_ICON ASSETS OUT
#
# PROGRAM is shardkeep, MAKE_ICON the tools/icon program, ASSETS the assets folder to play,
# OUT the folder that gets hicolor/<n>x<n>/apps/shardkeep.png. Icons newer than PROGRAM and this
# script are kept as they are. The window needs a display: without DISPLAY a virtual one is
# started (Xvfb). Exit 0 when the icons are there, 3 when no display can be had, 1 otherwise.
set -euo pipefail

if (($# != 4)); then
  echo "usage: make_icon.sh PROGRAM MAKE_ICON ASSETS OUT" >&2
  exit 1
fi
program=$1 cropper=$2 assets=$3 out=$4
sizes=(32 48 64 128)
for file in "$program" "$cropper"; do
  [[ -x "$file" ]] || { echo "make_icon: no program at $file" >&2; exit 1; }
done
[[ -d "$assets" ]] || { echo "make_icon: no assets folder at $assets" >&2; exit 1; }

fresh=1
for size in "${sizes[@]}"; do
  icon="$out/hicolor/${size}x${size}/apps/shardkeep.png"
  if [[ ! "$icon" -nt "$program" || ! "$icon" -nt "${BASH_SOURCE[0]}" ]]; then fresh=0; fi
done
((fresh)) && exit 0

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" ]]; then
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "make_icon: no DISPLAY and no Xvfb to draw the icon with; it is left out" >&2
    exit 3
  fi
  # Xvfb picks a free display number itself and writes it to the fd it is given.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -s "$work/display" ]]; then
    echo "make_icon: Xvfb did not start, so there is no display to draw the icon on" >&2
    exit 3
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
fi

# Play, then walk the hero towards the camera past the crystal, so it stands clear in the middle
# of the screen at frame 420.
cat >"$work/walk.json" <<'JSON'
{"events": [
  {"t": 0.5, "press": "UI/Home/Play"},
  {"t": 4.0, "stick": [0, -1], "seconds": 1.2}
]}
JSON
# A sanitized build's GL driver leaks at exit; that is not the game's.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$program" --assets "$assets" --seed 1 \
  --script "$work/walk.json" --frames 420 --data-dir "$work/data" \
  --screenshot "$work/shot.png" >"$work/run.log" 2>&1 || {
  cat "$work/run.log" >&2
  echo "make_icon: the screenshot for the icon failed" >&2
  exit 1
}

icons=()
for size in "${sizes[@]}"; do
  mkdir -p "$out/hicolor/${size}x${size}/apps"
  icons+=("$size:$out/hicolor/${size}x${size}/apps/shardkeep.png")
done
"$cropper" "$work/shot.png" 190,360,160 "${icons[@]}"
