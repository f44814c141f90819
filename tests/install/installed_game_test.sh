#!/bin/sh
# Installs the build into a scratch prefix, moves the prefix elsewhere and plays the installed
# program from a third folder: it must find its own assets beside it, and say so in one line
# when they are gone.
#
#   installed_game_test.sh CMAKE BUILD_DIR wins|missing
set -eu
cmake=$1 build=$2 mode=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
scratch=$(cd "$scratch" && pwd -P)

if ! "$cmake" --install "$build" --prefix "$scratch/first" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  exit 1
fi
mv "$scratch/first" "$scratch/moved"
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
program="$scratch/moved/bin/shardkeep"

case $mode in
wins)
  for file in share/shardkeep/maps/Map1.json share/applications/shardkeep.desktop; do
    [ -f "$scratch/moved/$file" ] || { echo "not installed: $file"; exit 1; }
  done
  out=$("$program" --headless --autoplay --seed 1 --data-dir "$scratch/data" 2>/dev/null)
  echo "$out"
  echo "$out" | grep -q '^map=Map1 result=win '
  ;;
missing)
  rm -r "$scratch/moved/share/shardkeep"
  set +e
  err=$("$program" --headless --autoplay --seed 1 --data-dir "$scratch/data" 2>&1 >/dev/null)
  code=$?
  set -e
  echo "$err"
  want="shardkeep: no assets folder found: looked in $scratch/moved/share/shardkeep; give one with --assets DIR or SHARDKEEP_ASSETS"
  [ "$code" -eq 1 ] || { echo "exit code $code, not 1"; exit 1; }
  [ "$err" = "$want" ] || { echo "wanted: $want"; exit 1; }
  ;;
*)
  echo "usage: installed_game_test.sh CMAKE BUILD_DIR wins|missing" >&2
  exit 2
  ;;
esac
