# Shared by the scripts: installs what the build needs on a Debian or Ubuntu
# machine, then configures and builds one preset. Works from any folder.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_packages=(cmake ninja-build g++ pkg-config libgtest-dev libpugixml-dev libssl-dev qt6-base-dev qt6-qpa-plugins
  libgl-dev libqt6svg6 fonts-liberation)
# What the debug build's tests need (`scripts/test --quick`), then what the other stages add.
quick_test_packages=(qt6-base-private-dev sox ffmpeg sndfile-programs xvfb xauth xdotool nlohmann-json3-dev libebur128-dev
  exfat-fuse exfatprogs)
test_packages=("${quick_test_packages[@]}" clang libclang-rt-dev dpkg-dev file lintian appstream debootstrap
  slurmctld slurmd slurm-client munge)
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 googletest)

# Xvfb makes /tmp/.X11-unix when there is none. A script that starts one
# calls remember_sockets_folder first and remove_sockets_folder_if_made at its
# exit: the folder goes if the script made it, once the servers that xvfb-run
# leaves to end on their own have removed their sockets (at most 10 s).
remember_sockets_folder() {
  [ -e /tmp/.X11-unix ] && sockets_folder_was_there=true || sockets_folder_was_there=false
}
remove_sockets_folder_if_made() {
  ${sockets_folder_was_there:-true} && return 0
  for _ in $(seq 100); do rmdir /tmp/.X11-unix 2>/dev/null && return 0; [ -e /tmp/.X11-unix ] || return 0; sleep 0.1; done
  echo "/tmp/.X11-unix is still in use: left in place" >&2
}

# Runs a command as root: directly, or through sudo where there is one.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing PACKAGE...: installs those not installed yet, quietly. Without
# root or sudo, says what is missing and how to install it, and fails.
install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  # On a terminal apt shows its own progress: a first install takes minutes.
  if [ -t 1 ]; then
    if ! { as_root apt-get update && as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends -o Dpkg::Progress-Fancy=1 "${missing[@]}"; }; then
      echo "Installing ${missing[*]} failed." >&2
      exit 1
    fi
    return 0
  fi
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/twinlace-apt.XXXXXX")
  if ! { as_root apt-get update -qq && as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    echo "Installing ${missing[*]} failed." >&2
    exit 1
  fi
  rm -f "$log"
}

# configure_and_build PRESET [TARGET] [cmake -D options...]: builds everything,
# or only TARGET; ninja says nothing when there is nothing to build.
configure_and_build() {
  local preset=$1 target=()
  shift
  if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then target=(--target "$1"); shift; fi
  (
    set -o pipefail
    cd "$repo_root"
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)" "${target[@]}" | sed '/^ninja: no work to do\.$/d'
  )
}
