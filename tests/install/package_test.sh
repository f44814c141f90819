#!/bin/sh
# Packs the build with its CPack configuration and reads the package back: the program, the
# assets, the desktop entry (which desktop-file-validate accepts) and the icon are in it, and it
# depends on the libraries it links and on the font.
#
#   package_test.sh BUILD_DIR CHECK_SCREENSHOT
set -eu
build=$1 check_screenshot=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
# Without a display nor Xvfb the icon is left out; say so before its absence fails the test.
grep 'icon is left out' "$scratch/cpack.log" || true
deb=$(ls "$scratch"/shardkeep_*.deb)
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$scratch/files"
failed=0
for file in ./usr/bin/shardkeep ./usr/share/shardkeep/maps/Map1.json \
  ./usr/share/shardkeep/ui/home.json ./usr/share/applications/shardkeep.desktop \
  ./usr/share/icons/hicolor/128x128/apps/shardkeep.png \
  ./usr/share/icons/hicolor/48x48/apps/shardkeep.png; do
  grep -qxF "$file" "$scratch/files" || { echo "not in the package: $file"; failed=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in fonts-dejavu-core libsdl2-2.0-0 libepoxy0 libbullet; do
  echo "$depends" | grep -q "$package" || { echo "no dependency on $package"; failed=1; }
done

dpkg-deb -x "$deb" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/shardkeep.desktop" || failed=1
# The icon is the crystal: its blue in the middle over a real picture.
"$check_screenshot" "$scratch/root/usr/share/icons/hicolor/128x128/apps/shardkeep.png" 128x128 \
  0.35,0.2,0.65,0.6:59bfff:0.25 || failed=1
exit $failed
