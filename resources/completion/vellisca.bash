# bash completion for vellisca

_vellisca()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    case $prev in
        --volume)
            COMPREPLY=($(compgen -W "0 10 20 30 40 50 60 70 80 90 100" -- "$cur"))
            return
            ;;
        --sleep)
            COMPREPLY=($(compgen -W "0 15 30 45 60 90" -- "$cur"))
            return
            ;;
        --open|--headless)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--play --pause --toggle --volume --volume-up --volume-down
            --sleep --open --status --json --quit --headless --help --help-all --version" -- "$cur"))
        return
    fi
    # World packages are folders; a file manager's route is their data.plist.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*data.plist' -- "$cur"))
}
complete -F _vellisca vellisca
