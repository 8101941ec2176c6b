# Sourced by the entry scripts: installs the Debian packages the project needs
# when any is missing, then configures and builds one build folder.

ZELVA_PACKAGES=(
    cmake ninja-build g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql
    libgl-dev fonts-dejavu-core
    xvfb xauth imagemagick libxcb1-dev
    mariadb-server mariadb-client
    clang libclang-rt-14-dev clang-format
    libbenchmark-dev curl
)

# The packages of ZELVA_PACKAGES that are not installed, one a line.
zelva_missing_packages() {
    local p installed
    # One query for all of them: one per package costs seconds on every run.
    # dpkg-query exits 1 when any of them is not installed, which is the
    # question asked here, not a failure: its answer is what it prints.
    installed=$'\n'$({ dpkg-query -W -f='${Status} ${Package}\n' "${ZELVA_PACKAGES[@]}" 2>/dev/null || true; } \
        | awk '/^install ok installed / {print $NF}')$'\n'
    for p in "${ZELVA_PACKAGES[@]}"; do
        [[ $installed == *$'\n'$p$'\n'* ]] || echo "$p"
    done
}

zelva_install_packages() {
    local missing=()
    mapfile -t missing < <(zelva_missing_packages)
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    if ! "${sudo[@]}" apt-get update -qq; then
        echo "Could not update the package lists (apt-get update failed)." >&2
        return 1
    fi
    if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
        echo "Could not install: ${missing[*]}" >&2
        return 1
    fi
}

# A command that ends the script names itself and its status, so that a
# script never ends on an error without a word.
_zelva_failed() {
    local status=$1 command=$2
    local script=${ZELVA_SCRIPT:-$0}
    # A function that gave up has said why; the trap then runs in its caller.
    if [[ $command == return* ]]; then
        echo "$script: stopped in ${FUNCNAME[1]:-the script} (status $status)" >&2
    else
        echo "$script: stopped: '$command' failed (status $status)" >&2
    fi
}

# Every entry script starts here: the project's root becomes the working
# folder, missing packages are installed and the build folder exists.
zelva_prepare() {
    ZELVA_SCRIPT=${ZELVA_SCRIPT:-$0}
    set -E
    trap '_zelva_failed $? "$BASH_COMMAND"' ERR
    ZELVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    cd "$ZELVA_ROOT"
    zelva_install_packages
    mkdir -p build
}

# zelva_configure DIR [cmake options...]: configures DIR for Ninja, which
# tells within a fraction of a second that nothing needs building. Only a
# folder that is new, was made for another generator or with other options
# is configured; later builds rerun the configuration themselves when a
# CMakeLists.txt changed. The log is shown only on failure.
zelva_configure() {
    local dir=$1
    shift
    local options="-G Ninja $*"
    if [ -f "$dir/build.ninja" ] && grep -qsx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
        [ "$(cat "$dir/.zelva-options" 2>/dev/null || true)" != "$options" ] || return 0
    else
        # Made for another generator (or not at all): CMake will not switch.
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    rm -f "$dir/.zelva-options"
    mkdir -p "$dir"
    cmake -S "$ZELVA_ROOT" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || {
        cat "$dir.configure.log"
        echo "Could not configure $dir (log: $dir.configure.log)." >&2
        return 1
    }
    printf '%s\n' "$options" >"$dir/.zelva-options"
}

# zelva_build DIR [cmake options...]
zelva_build() {
    zelva_configure "$@"
    cmake --build "$1" -j"$(nproc)"
}
