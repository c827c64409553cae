# Shared by scripts/test and scripts/run: installs what the build needs on a
# Debian or Ubuntu machine, then configures and builds one preset.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_packages=(cmake ninja-build g++ pkg-config libgtest-dev libpugixml-dev qt6-base-dev libgl-dev libqt6svg6 fonts-liberation)
test_packages=(sox ffmpeg clang libclang-rt-dev xvfb xauth xdotool)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build PRESET [cmake -D options...]
configure_and_build() {
  local preset=$1
  shift
  cmake --preset "$preset" -S "$repo_root" "$@" >/dev/null
  cmake --build --preset "$preset" --parallel "$(nproc)"
}
