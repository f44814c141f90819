# shellcheck shell=bash
# Debian packages the build needs, and the step that installs the missing ones.
# Sourced by play.sh and test.sh; add new packages to the one list below.

SHARDKEEP_DEBIAN_PACKAGES=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev librecast-dev libglm-dev nlohmann-json3-dev
  libsdl2-dev libepoxy-dev libimgui-dev libstb-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
  dpkg-dev desktop-file-utils
  clang libclang-rt-14-dev
)

# Prints the packages of the list that are not installed, one a line.
shardkeep_missing_packages() {
  local installed
  # One query for the whole list keeps the everything-is-there case instant.
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' \
    "${SHARDKEEP_DEBIAN_PACKAGES[@]}" 2>/dev/null | awk '$2 == "installed" { print $1 }' || true)
  local package
  for package in "${SHARDKEEP_DEBIAN_PACKAGES[@]}"; do
    grep -qxF -- "$package" <<<"$installed" || echo "$package"
  done
}

shardkeep_install_deps() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "shardkeep: not a Debian system; make sure these are installed:" \
      "${SHARDKEEP_DEBIAN_PACKAGES[*]}" >&2
    return 0
  fi
  local missing
  mapfile -t missing < <(shardkeep_missing_packages)
  ((${#missing[@]} == 0)) && return 0

  echo "shardkeep: installing ${missing[*]}" >&2
  local root=()
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "shardkeep: need root or sudo to install: ${missing[*]}" >&2
      return 1
    fi
    root=(sudo)
  fi
  "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}
