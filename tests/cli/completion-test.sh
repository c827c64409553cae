#!/usr/bin/env bash
# The bash completion of twinlace-cli, sourced and called as bash would:
# options, values of options, and WAV files (any case) and folders.
set -euo pipefail
source "$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/twinlace-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
touch a.L.wav B.R.WAV notes.txt
mkdir session

failures=0
expect() {
    local line=$1 expected=$2
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _twinlace_cli
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$expected" ]; then
        echo "completing '$line': expected '$expected', got '$got'" >&2
        failures=$((failures + 1))
    fi
}
expect "twinlace-cli --ba" "--batch"
expect "twinlace-cli --sp" "--split"
expect "twinlace-cli --split --separator _" "_"
expect "twinlace-cli --no" "--no-metadata"
expect "twinlace-cli --ve" "--verbose --verify --version"
expect "twinlace-cli --batch --shard a" "auto"
expect "twinlace-cli " "a.L.wav B.R.WAV session"
expect "twinlace-cli -f a" "a.L.wav"
expect "twinlace-cli --batch -o s" "session"
expect "twinlace-cli -j " "0 1 2 4 8"
expect "twinlace-cli -c --layout 5" "5.0 5.1 5.1(side) 5.1.2 5.1.4"
[ "$failures" -eq 0 ]
