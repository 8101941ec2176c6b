# Sourced by scripts/test.sh and the demo: a private MariaDB server that holds
# the slide database "rxtfp3", living in a folder of its own.
#
#   zelva_mariadb_start DIR   create DIR, install, start and seed the server
#   zelva_mariadb_stop        stop the server and remove DIR (safe to call twice)
#   zelva_mariadb_settings    print the program's INI lines that point at it
#
# Exported for the tests and the program:
#   ZELVA_TEST_DB_SOCKET  the server's Unix socket
#   ZELVA_TEST_DB_PORT    its TCP port on 127.0.0.1
#   ZELVA_TEST_DB_USER    the program's user name ("pallix", the default)
#   ZELVA_DB_PASSWORD     that user's password, random for every start

ZELVA_MARIADB_DIR=""
ZELVA_MARIADB_PID=""

_zelva_mariadb_seed_file() {
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    echo "$here/tests/support/rxtfp3-seed.sql"
}

# The administrator is the account mariadb-install-db made for the user who
# runs it; it logs in through the socket by its Unix identity alone.
_zelva_mariadb_admin() {
    mariadb --no-defaults --protocol=socket --socket="$ZELVA_TEST_DB_SOCKET" -u "$(id -un)" "$@"
}

_zelva_mariadb_ping() {
    mariadb-admin --no-defaults --protocol=socket --socket="$ZELVA_TEST_DB_SOCKET" \
        -u "$(id -un)" --connect-timeout=2 ping >/dev/null 2>&1
}

# Whether process PID still runs (a zombie, ended but not yet reaped, does not).
_zelva_mariadb_running() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# The processes that work on DIR's data: the server, and the installer and
# the server it runs while the data folder is made.
_zelva_mariadb_pids_in() {
    local datadir="--datadir=$1/data" proc args arg
    for proc in /proc/[0-9]*; do
        mapfile -d '' args 2>/dev/null <"$proc/cmdline" || continue
        for arg in "${args[@]}"; do
            if [ "$arg" = "$datadir" ]; then
                echo "${proc#/proc/}"
                break
            fi
        done
    done
}

# Stops every server working on DIR, one left by a killed run too, and one
# that is still starting: SIGTERM, then SIGKILL after three seconds (a server
# still starting may not act on SIGTERM for long, and the folder is thrown
# away after).
_zelva_mariadb_kill_dir() {
    local dir=$1 pids pid i
    # Not the pid file: its process may have ended and the number be reused.
    mapfile -t pids < <(_zelva_mariadb_pids_in "$dir")
    [ ${#pids[@]} -gt 0 ] || return 0
    kill "${pids[@]}" 2>/dev/null || true
    for i in $(seq 1 30); do
        for pid in "${pids[@]}"; do
            _zelva_mariadb_running "$pid" && break
            pid=""
        done
        [ -n "$pid" ] || return 0
        sleep 0.1
    done
    kill -9 "${pids[@]}" 2>/dev/null || true
}

# Waits until the server answers, or gives up when it has died.
_zelva_mariadb_wait() {
    local i
    for i in $(seq 1 300); do
        _zelva_mariadb_ping && return 0
        _zelva_mariadb_running "$ZELVA_MARIADB_PID" || return 1
        sleep 0.1
    done
    return 1
}

_zelva_mariadb_random_port() {
    echo $((20000 + (RANDOM * 32768 + RANDOM) % 40000))
}

zelva_mariadb_start() {
    local dir=${1:?zelva_mariadb_start needs a folder}
    local tool
    # Without MariaDB the slide-database tests skip themselves, except under
    # CI, where they must run.
    for tool in mariadb-install-db mariadbd mariadb mariadb-admin; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "MariaDB is not installed ($tool is missing): no private slide database." >&2
            [ "${CI:-}" = true ] && return 1
            return 0
        fi
    done
    case "$dir" in
        /) echo "Refusing to use / for the private MariaDB server." >&2; return 1 ;;
    esac

    # A folder whose run is still going belongs to that run; this one takes
    # a folder beside it. Otherwise a server left by a killed run goes first.
    local owner
    owner=$(cat "$dir/owner" 2>/dev/null || true)
    if [ -n "$owner" ] && [ "$owner" != "$$" ] && kill -0 "$owner" 2>/dev/null; then
        echo "$dir is in use by process $owner; using $dir-$$ instead." >&2
        dir="$dir-$$"
    fi
    _zelva_mariadb_kill_dir "$dir"
    if ! rm -rf "$dir" || ! mkdir -p "$dir/data" "$dir/tmp" || ! chmod 700 "$dir" \
        || ! echo "$$" >"$dir/owner" || ! dir=$(cd "$dir" && pwd); then
        echo "Could not make the folder $dir for the private MariaDB server." >&2
        return 1
    fi
    # Known before anything starts in it, so that a stop, even one while the
    # server is still starting, finds what works on it.
    ZELVA_MARIADB_DIR=$dir

    # A Unix socket path may hold little more than 100 bytes.
    local socket="$dir/mysqld.sock"
    if [ ${#socket} -gt 100 ]; then
        local short
        if ! short=$(mktemp -d /tmp/zelva-db.XXXXXX); then
            echo "Could not make a folder in /tmp for the MariaDB socket." >&2
            zelva_mariadb_stop
            return 1
        fi
        socket=$short/mysqld.sock
    fi
    export ZELVA_TEST_DB_SOCKET=$socket

    local as_root=()
    [ "$(id -u)" -eq 0 ] && as_root=(--user=root)

    if ! mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$dir/data" \
        --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1; then
        cat "$dir/install.log" >&2
        return 1
    fi

    # The port is picked at random; another program may hold it, so a server
    # that dies at once is tried again on another one.
    local attempt port
    for attempt in 1 2 3 4 5; do
        port=$(_zelva_mariadb_random_port)
        mariadbd --no-defaults "${as_root[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" \
            --socket="$socket" --pid-file="$dir/mariadbd.pid" --log-error="$dir/error.log" \
            --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
            --innodb-buffer-pool-size=32M --max-connections=500 >>"$dir/console.log" 2>&1 &
        ZELVA_MARIADB_PID=$!
        if _zelva_mariadb_wait; then
            break
        fi
        _zelva_mariadb_kill_dir "$dir"
        wait "$ZELVA_MARIADB_PID" 2>/dev/null || true
        ZELVA_MARIADB_PID=""
    done
    if [ -z "$ZELVA_MARIADB_PID" ]; then
        echo "The private MariaDB server did not start:" >&2
        tail -n 20 "$dir/console.log" "$dir/error.log" >&2 || true
        zelva_mariadb_stop
        return 1
    fi
    export ZELVA_TEST_DB_PORT=$port
    export ZELVA_TEST_DB_USER=pallix
    # Letters and digits only, so it needs no quoting in SQL or in a shell.
    local raw
    raw=$(head -c 64 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9')
    if [ ${#raw} -lt 24 ]; then
        echo "Could not make a password for the slide database." >&2
        zelva_mariadb_stop
        return 1
    fi
    export ZELVA_DB_PASSWORD=${raw:0:24}

    # The user is made for the socket ("localhost") and for the loopback port;
    # LOCK TABLES lets a test hold the slide table to play a server that
    # logs in but never answers a query.
    if ! _zelva_mariadb_admin <<SQL; then
CREATE DATABASE rxtfp3 CHARACTER SET utf8mb4;
CREATE USER 'pallix'@'localhost' IDENTIFIED BY '$ZELVA_DB_PASSWORD';
CREATE USER 'pallix'@'127.0.0.1' IDENTIFIED BY '$ZELVA_DB_PASSWORD';
GRANT SELECT, INSERT, DELETE, LOCK TABLES ON rxtfp3.* TO 'pallix'@'localhost';
GRANT SELECT, INSERT, DELETE, LOCK TABLES ON rxtfp3.* TO 'pallix'@'127.0.0.1';
SQL
        echo "Could not create the slide database." >&2
        zelva_mariadb_stop
        return 1
    fi
    if ! _zelva_mariadb_admin rxtfp3 <"$(_zelva_mariadb_seed_file)"; then
        echo "Could not seed the slide database." >&2
        zelva_mariadb_stop
        return 1
    fi
    echo "Private MariaDB server on $ZELVA_TEST_DB_SOCKET and 127.0.0.1:$ZELVA_TEST_DB_PORT"
}

# Prints the program's settings for the running server, as lines of its INI
# file ("Zelva 3-D.ini"), for a demo's throw-away home folder.
zelva_mariadb_settings() {
    printf '[database]\nhost=localhost\nsocket=%s\nuser=%s\n' "$ZELVA_TEST_DB_SOCKET" "$ZELVA_TEST_DB_USER"
}

zelva_mariadb_stop() {
    local dir=$ZELVA_MARIADB_DIR
    [ -n "$dir" ] || return 0
    if [ -n "$ZELVA_MARIADB_PID" ] && _zelva_mariadb_running "$ZELVA_MARIADB_PID"; then
        mariadb-admin --no-defaults --protocol=socket --socket="${ZELVA_TEST_DB_SOCKET-}" \
            -u "$(id -un)" --connect-timeout=2 shutdown >/dev/null 2>&1 || true
    fi
    # Whatever still works on the folder: a server that did not answer (one
    # still starting), the installer, or one whose pid was not yet known.
    _zelva_mariadb_kill_dir "$dir"
    if [ -n "$ZELVA_MARIADB_PID" ]; then
        wait "$ZELVA_MARIADB_PID" 2>/dev/null || true
    fi
    case "${ZELVA_TEST_DB_SOCKET-}" in
        /tmp/zelva-db.*) rm -rf "$(dirname "$ZELVA_TEST_DB_SOCKET")" ;;
    esac
    if ! rm -rf "$dir"; then
        echo "Could not remove the private MariaDB server's folder $dir." >&2
    fi
    ZELVA_MARIADB_DIR=""
    ZELVA_MARIADB_PID=""
    unset ZELVA_TEST_DB_SOCKET ZELVA_TEST_DB_PORT ZELVA_TEST_DB_USER ZELVA_DB_PASSWORD
}
