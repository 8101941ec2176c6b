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

# Quotes one word the way it would be typed, so a stop message can be copied.
_zelva_quote() {
    if [[ $1 =~ ^[][A-Za-z0-9_./=:,+@%^-]+$ ]]; then
        printf '%s' "$1"
    else
        printf '%q' "$1"
    fi
}

# The text of a command as the user reads it: "$@", $1 to $9, and $NAME,
# ${NAME} or "$NAME" of a set variable are replaced by their words; anything
# else stays as written. The failing function's variables and arguments are
# the ones meant, as the trap runs inside it.
_zelva_expand() {
    local _zelva_text=$1 _zelva_out="" _zelva_name _zelva_value _zelva_words="" _zelva_w
    shift
    for _zelva_w in "$@"; do
        _zelva_words+="${_zelva_words:+ }$(_zelva_quote "$_zelva_w")"
    done
    _zelva_text=${_zelva_text//'"$@"'/$_zelva_words}
    local _zelva_reference='^\$(\{([A-Za-z_][A-Za-z0-9_]*|[1-9])\}|([A-Za-z_][A-Za-z0-9_]*|[1-9]))(.*)$'
    while [[ $_zelva_text == *'$'* ]]; do
        _zelva_out+=${_zelva_text%%'$'*}
        _zelva_text=\$${_zelva_text#*'$'}
        _zelva_value=""
        if [[ $_zelva_text =~ $_zelva_reference ]]; then
            _zelva_name=${BASH_REMATCH[2]}${BASH_REMATCH[3]}
            if [[ $_zelva_name == [1-9] ]]; then
                [ "$_zelva_name" -le $# ] && _zelva_value=$(_zelva_quote "${!_zelva_name}")
            elif [ -n "${!_zelva_name+set}" ] && [[ $(declare -p "$_zelva_name" 2>/dev/null) != 'declare -'[aA]* ]]; then
                _zelva_value=$(_zelva_quote "${!_zelva_name}")
            fi
        fi
        if [ -n "$_zelva_value" ]; then
            _zelva_text=${BASH_REMATCH[4]}
            # A quoted reference loses its quotes: the word stands for it.
            if [[ $_zelva_out == *'"' && $_zelva_text == '"'* ]]; then
                _zelva_out=${_zelva_out%'"'}
                _zelva_text=${_zelva_text#'"'}
            fi
            _zelva_out+=$_zelva_value
        else
            _zelva_out+='$'
            _zelva_text=${_zelva_text#'$'}
        fi
    done
    printf '%s' "$_zelva_out$_zelva_text"
}

# The source text of the pipeline whose last command is on LINE of FILE: the
# lines before it that it continues (a trailing "\" or "|", or a line that
# starts with "|").
_zelva_pipeline_text() {
    local file=$1 line=$2 lines text k
    [ -r "$file" ] || return 1
    mapfile -t lines <"$file" || return 1
    k=$((line - 1))
    [ "$k" -ge 0 ] && [ "$k" -lt "${#lines[@]}" ] || return 1
    text=${lines[k]}
    while [ "$k" -gt 0 ] && { [[ ${lines[k - 1]} =~ (\\|\|)[[:space:]]*$ ]] || [[ $text =~ ^[[:space:]]*\| ]]; }; do
        k=$((k - 1))
        text="${lines[k]%\\} ${text}"
    done
    # One line, single spaces.
    text=$(printf '%s' "$text" | tr -s ' \t' ' ')
    text=${text# }
    printf '%s' "${text% }"
}

# A command that ends the script names itself and its status, so that a
# script never ends on an error without a word. Called from the ERR trap with
# the status, the statuses of the pipeline, the failing command (bash gives
# only the last of a pipeline), where it stands, and the failing function's
# arguments.
_zelva_failed() {
    # Every name here starts with _zelva_: the failing function's variables,
    # which the message spells out, must not be hidden.
    local _zelva_status=$1 _zelva_statuses=$2 _zelva_command=$3 _zelva_file=$4 _zelva_line=$5
    shift 5
    local _zelva_script=${ZELVA_SCRIPT:-$0}
    # A function that gave up has said why; the trap then runs in its caller.
    if [[ $_zelva_command == return* ]]; then
        echo "$_zelva_script: stopped in ${FUNCNAME[1]:-the script} (status $_zelva_status)" >&2
        return 0
    fi
    local _zelva_each
    read -r -a _zelva_each <<<"$_zelva_statuses"
    if [ "${#_zelva_each[@]}" -le 1 ]; then
        echo "$_zelva_script: stopped: '$(_zelva_expand "$_zelva_command" "$@")' failed" \
            "(status $_zelva_status)" >&2
        return 0
    fi
    # Under pipefail the last command that failed gives the status.
    local _zelva_k=$((${#_zelva_each[@]} - 1)) _zelva_pipeline
    while [ "$_zelva_k" -gt 0 ] && [ "${_zelva_each[_zelva_k]}" = 0 ]; do
        _zelva_k=$((_zelva_k - 1))
    done
    if _zelva_pipeline=$(_zelva_pipeline_text "$_zelva_file" "$_zelva_line"); then
        _zelva_pipeline="'$(_zelva_expand "$_zelva_pipeline" "$@")'"
    else
        _zelva_pipeline="the pipeline that ends in '$(_zelva_expand "$_zelva_command" "$@")'"
    fi
    echo "$_zelva_script: stopped: command $((_zelva_k + 1)) of ${#_zelva_each[@]} in" \
        "$_zelva_pipeline failed (status ${_zelva_each[_zelva_k]})" >&2
}

# The stop message above for every failing command, in functions too.
zelva_stop_on_error() {
    set -E
    trap '_zelva_failed $? "${PIPESTATUS[*]}" "$BASH_COMMAND" "${BASH_SOURCE[0]-}" "$LINENO" "$@"' ERR
}

# zelva_on_exit COMMAND: COMMAND runs however the script ends. Ctrl+C, SIGTERM
# and a hang-up end the script through its exit, and the clean-up itself is
# not cut short by another one.
zelva_on_exit() {
    # shellcheck disable=SC2064 # COMMAND is fixed now, on purpose
    trap "trap '' INT TERM HUP; $1" EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
}

# Every entry script starts here: the project's root becomes the working
# folder, missing packages are installed and the build folder exists.
zelva_prepare() {
    ZELVA_SCRIPT=${ZELVA_SCRIPT:-$0}
    zelva_stop_on_error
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
