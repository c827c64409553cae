# bash completion for twinlace-cli: its options, and WAV files and folders.
_twinlace_cli() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    case $previous in
        -o|--output-dir)
            mapfile -t COMPREPLY < <(compgen -d -- "$current")
            return
            ;;
        -j|--jobs)
            mapfile -t COMPREPLY < <(compgen -W "0 1 2 4 8" -- "$current")
            return
            ;;
        --layout)
            mapfile -t COMPREPLY < <(compgen -W "stereo 2.1 3.0 4.0 quad 5.0 5.1 5.1(side) 7.1 5.1.2 5.1.4 7.1.2 7.1.4 bformat ambix1 ambix2 ambix3 poly" -- "$current")
            return
            ;;
        --output)
            mapfile -t COMPREPLY < <(compgen -f -- "$current")
            return
            ;;
        --separator)
            mapfile -t COMPREPLY < <(compgen -W ". _ -" -- "$current")
            return
            ;;
        --shard)
            mapfile -t COMPREPLY < <(compgen -W "auto 0/2 1/2" -- "$current")
            return
            ;;
        --shard-count|--settle)
            return
            ;;
    esac
    if [[ $current == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--force --quiet --no-metadata --channels --layout --output --batch
            --recursive --output-dir --jobs --dry-run --verbose --split --separator --md5 --loudness --verify --check --json --shard
            --shard-count --settle --help --version -f -q -c -r -o -j -n -v -h" -- "$current")
        return
    fi
    # .wav in any case, and folders to scan or to go into.
    mapfile -t COMPREPLY < <(compgen -f -X '!*.[wW][aA][vV]' -- "$current"; compgen -d -- "$current")
}
complete -o filenames -F _twinlace_cli twinlace-cli
