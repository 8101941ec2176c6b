# Sourced by the entry scripts: installs the Debian packages the project needs
# when any is missing, then configures and builds one build folder.

ZELVA_PACKAGES=(
    cmake ninja-build g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql
    libgl-dev fonts-dejavu-core
    xvfb xauth imagemagick
    mariadb-server mariadb-client
    clang libclang-rt-14-dev clang-format
    libbenchmark-dev curl
)

zelva_install_packages() {
    local missing=()
    local p installed
    # One query for all of them: one per package costs seconds on every run.
    installed=$'\n'$(dpkg-query -W -f='${Status} ${Package}\n' "${ZELVA_PACKAGES[@]}" 2>/dev/null \
        | awk '/^install ok installed / {print $NF}')$'\n'
    for p in "${ZELVA_PACKAGES[@]}"; do
        [[ $installed == *$'\n'$p$'\n'* ]] || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Every entry script starts here: the project's root becomes the working
# folder, missing packages are installed and the build folder exists.
zelva_prepare() {
    ZELVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    cd "$ZELVA_ROOT"
    zelva_install_packages
    mkdir -p build
}

# zelva_configure DIR [cmake options...]: the log is shown only on failure.
zelva_configure() {
    local dir=$1
    shift
    cmake -S "$ZELVA_ROOT" -B "$dir" "$@" >"$dir.configure.log" 2>&1 || {
        cat "$dir.configure.log"
        return 1
    }
}

# zelva_build DIR [cmake options...]
zelva_build() {
    zelva_configure "$@"
    cmake --build "$1" -j"$(nproc)"
}
