# Read first by every entry script, in whatever shell runs it: the scripts are
# written for bash, and another shell (sh, dash) stops here with a word
# saying so, rather than at the first line only bash understands.
if [ -z "${BASH_VERSION:-}" ]; then
    echo "This script needs bash: run it as  bash $0" >&2
    exit 2
fi
