# Sourced by scripts/run.sh: the world the program meets in a demo.
#
#   zelva_demo_start DIR   make the sample data in DIR (again only when its maker
#                          changed), start the stand-in service on it, start the
#                          private slide database when MariaDB is installed, and
#                          point HOME at the demo's home folder DIR/home, whose
#                          settings are made to name both
#   zelva_demo_stop        stop what zelva_demo_start started and give HOME back
#                          (safe to call twice)
#   zelva_demo_forget DIR  throw away what the user did in the demo: its home
#                          folder (downloads, local jobs, saved images, settings),
#                          the service's rules and the request log
#
# The home folder is kept from run to run; each start rewrites only the
# settings that name this run's service and database. The tools are looked for
# in ZELVA_DEMO_BIN (default: build/release); ZELVA_DEMO_DATABASE=0 leaves the
# slide database out.
# Exported for the program: HOME, XDG_CONFIG_HOME, ZELVA_LIST_PASSWORD, and
# ZELVA_DEMO_PORT, the stand-in service's port. Every request the program sends
# is logged to DIR/requests.log; rules written to DIR/data/rules.txt (for
# example "/cgi-bin/tallex?f=ja&c=1 status 500") take effect at once.

ZELVA_DEMO_DIR=""
ZELVA_DEMO_STANDIN_PID=""
ZELVA_DEMO_OLD_HOME=""
ZELVA_DEMO_OLD_XDG_CONFIG_HOME=""
ZELVA_DEMO_DB=""

# The list password of the sample data (data/password.txt); not a real secret.
ZELVA_DEMO_LIST_PASSWORD=demo

_zelva_demo_root() {
    cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd
}

# These functions run under "||" or "if", where a failing command does not end
# the script: each step checks its own status and says what failed.
_zelva_demo_fail() {
    echo "The demo could not start: $*." >&2
    return 1
}

# Makes the sample data unless an earlier run left it complete, made by the
# maker as it is now: a changed maker may write other stacks, a maker only
# linked again writes the same. The service's rules stay.
_zelva_demo_data() {
    local bin=$1 dir=$2
    local maker
    maker=$(cksum <"$bin/zelva-sampledata") || _zelva_demo_fail "could not read $bin/zelva-sampledata" || return
    if [ -f "$dir/data/.complete" ] && [ "$(cat "$dir/data/.complete")" = "$maker" ]; then
        return 0
    fi
    rm -rf "$dir/data.new" || _zelva_demo_fail "could not remove $dir/data.new" || return
    echo "Making the sample data in $dir/data ..."
    "$bin/zelva-sampledata" "$dir/data.new" || _zelva_demo_fail "zelva-sampledata failed" || return
    if [ -f "$dir/data/rules.txt" ]; then
        cp "$dir/data/rules.txt" "$dir/data.new/rules.txt" \
            || _zelva_demo_fail "could not keep the service's rules ($dir/data/rules.txt)" || return
    fi
    printf '%s\n' "$maker" >"$dir/data.new/.complete" \
        || _zelva_demo_fail "could not write $dir/data.new/.complete" || return
    rm -rf "$dir/data" || _zelva_demo_fail "could not remove the old sample data $dir/data" || return
    mv "$dir/data.new" "$dir/data" || _zelva_demo_fail "could not move $dir/data.new to $dir/data"
}

# Starts the stand-in service and waits for the port it prints.
_zelva_demo_standin() {
    local bin=$1 dir=$2
    : >"$dir/standin.port" || _zelva_demo_fail "could not write $dir/standin.port" || return
    "$bin/zelva-standin" --data "$dir/data" --log "$dir/requests.log" \
        >"$dir/standin.port" 2>"$dir/standin.log" &
    ZELVA_DEMO_STANDIN_PID=$!
    local i
    for i in $(seq 1 100); do
        if [ -s "$dir/standin.port" ]; then
            ZELVA_DEMO_PORT=$(head -n 1 "$dir/standin.port")
            export ZELVA_DEMO_PORT
            return 0
        fi
        kill -0 "$ZELVA_DEMO_STANDIN_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "The stand-in service did not start:" >&2
    cat "$dir/standin.log" >&2
    _zelva_demo_fail "no stand-in service"
}

# The settings file with this run's service and database in it: the lines of
# the groups [server] and [database] that name them are replaced, every other
# line (the user's own settings) stays. Without a database this run, its
# connection lines go, so the program does not look for last run's server.
_zelva_demo_settings() {
    local file=$1 host=$2
    local ours
    ours=$(
        printf '[server]\ndefaultHost=%s\nlibraryWebHost=%s\n' "$host" "$host"
        if [ -n "$ZELVA_DEMO_DB" ]; then
            zelva_mariadb_settings
        fi
    )
    [ -f "$file" ] || : >"$file" || _zelva_demo_fail "could not make $file" || return
    awk -v ours="$ours" '
        BEGIN {
            n = split(ours, lines, "\n")
            for (i = 1; i <= n; i++) {
                if (lines[i] ~ /^\[/) { group = lines[i]; order[++groups] = group; continue }
                key = lines[i]; sub(/=.*/, "", key)
                value[group, key] = lines[i]; keys[group] = keys[group] " " key
            }
        }
        function flush(   list, m, j) {
            if (!(current in keys) || done[current]) return
            m = split(keys[current], list, " ")
            for (j = 1; j <= m; j++) if (!((current, list[j]) in written)) print value[current, list[j]]
            done[current] = 1
        }
        /^\[/ { flush(); current = $0; print; next }
        {
            key = $0; sub(/=.*/, "", key)
            if (current == "[server]" && (key == "defaultHost" || key == "libraryWebHost")) {
                if (!((current, key) in written)) print value[current, key]
                written[current, key] = 1; next
            }
            if (current == "[database]" && (key == "host" || key == "socket" || key == "port" || key == "user")) {
                if ((current, key) in value && !((current, key) in written)) print value[current, key]
                written[current, key] = 1; next
            }
            print
        }
        END {
            flush()
            for (i = 1; i <= groups; i++) {
                if (done[order[i]]) continue
                current = order[i]; print current; flush()
            }
        }' "$file" >"$file.new" || _zelva_demo_fail "could not write $file.new" || return
    mv "$file.new" "$file" || _zelva_demo_fail "could not replace $file"
}

# The demo's home, kept from run to run: the stacks location chosen at the
# first start (the user may choose another), and the settings that point at
# this run's stand-in service.
_zelva_demo_home() {
    local dir=$1 host=$2
    local home="$dir/home"
    mkdir -p "$home/.config/Zelva" || _zelva_demo_fail "could not make the home folder $home" || return
    if [ ! -e "$home/.veloriaprefs" ]; then
        mkdir -p "$home/stacks-location/stacks" \
            || _zelva_demo_fail "could not make $home/stacks-location/stacks" || return
        printf '%s' "$home/stacks-location" >"$home/.veloriaprefs" \
            || _zelva_demo_fail "could not write $home/.veloriaprefs" || return
    fi
    _zelva_demo_settings "$home/.config/Zelva/Zelva 3-D.ini" "$host" || return

    ZELVA_DEMO_OLD_HOME=$HOME
    ZELVA_DEMO_OLD_XDG_CONFIG_HOME=${XDG_CONFIG_HOME-}
    export HOME="$home"
    export XDG_CONFIG_HOME="$home/.config"
    export ZELVA_LIST_PASSWORD="$ZELVA_DEMO_LIST_PASSWORD"
}

zelva_demo_start() {
    local dir=${1:?zelva_demo_start needs a folder}
    local root bin
    root=$(_zelva_demo_root) || _zelva_demo_fail "could not find the project folder" || return
    bin=${ZELVA_DEMO_BIN:-$root/build/release}
    if [ ! -x "$bin/zelva-standin" ] || [ ! -x "$bin/zelva-sampledata" ]; then
        echo "The demo tools are missing in $bin (build the project first)." >&2
        return 1
    fi
    mkdir -p "$dir" || _zelva_demo_fail "could not make $dir" || return
    dir=$(cd "$dir" && pwd) || _zelva_demo_fail "could not enter $dir" || return
    if [ "$dir" = / ] || [ "$dir" = "$HOME" ]; then
        echo "Refusing to use $dir for the demo: it becomes the demo's home." >&2
        return 1
    fi
    ZELVA_DEMO_DIR=$dir

    _zelva_demo_data "$bin" "$dir" || return
    _zelva_demo_standin "$bin" "$dir" || return

    # The slide database is a bonus: without it the job list shows no strains.
    if [ "${ZELVA_DEMO_DATABASE:-1}" != 0 ] && [ -f "$root/scripts/lib/mariadb.sh" ] \
        && command -v mariadbd >/dev/null 2>&1; then
        # shellcheck source=mariadb.sh
        source "$root/scripts/lib/mariadb.sh"
        if zelva_mariadb_start "$dir/mariadb"; then
            ZELVA_DEMO_DB=1
        else
            echo "No slide database for the demo; going on without it." >&2
        fi
    fi

    _zelva_demo_home "$dir" "127.0.0.1:$ZELVA_DEMO_PORT" || return
    echo "Stand-in service on 127.0.0.1:$ZELVA_DEMO_PORT serving $dir/data (log: $dir/requests.log)"
}

zelva_demo_stop() {
    if [ -n "$ZELVA_DEMO_STANDIN_PID" ]; then
        kill "$ZELVA_DEMO_STANDIN_PID" 2>/dev/null || true
        wait "$ZELVA_DEMO_STANDIN_PID" 2>/dev/null || true
        ZELVA_DEMO_STANDIN_PID=""
    fi
    # Also a server still starting, or one whose start failed part-way: the
    # database's own record says what there is to stop.
    if declare -F zelva_mariadb_stop >/dev/null; then
        zelva_mariadb_stop
    fi
    ZELVA_DEMO_DB=""
    if [ -n "$ZELVA_DEMO_OLD_HOME" ]; then
        export HOME="$ZELVA_DEMO_OLD_HOME"
        if [ -n "$ZELVA_DEMO_OLD_XDG_CONFIG_HOME" ]; then
            export XDG_CONFIG_HOME="$ZELVA_DEMO_OLD_XDG_CONFIG_HOME"
        else
            unset XDG_CONFIG_HOME
        fi
        ZELVA_DEMO_OLD_HOME=""
    fi
    unset ZELVA_DEMO_PORT
    return 0
}

zelva_demo_forget() {
    local dir=${1:?zelva_demo_forget needs a folder}
    [ -d "$dir" ] || return 0
    dir=$(cd "$dir" && pwd) || _zelva_demo_fail "could not enter $dir" || return
    rm -rf "$dir/home" "$dir/data/rules.txt" "$dir/requests.log" \
        || _zelva_demo_fail "could not throw away what was done in the demo ($dir)"
}
