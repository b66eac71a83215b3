# bash completion for velmora: commands, their options, and node names for
# the commands that take a NODE. The commands and options are read from the
# program's own help, the names from "velmora list --names".

# The word being completed without its shell quoting ("Tokyo\ B", "'Tokyo B").
_velmora_unquote() {
    local word=$1 out= i c
    case $word in
        \'*) printf '%s' "${word:1}"; return ;;
        \"*) word=${word:1} ;;
    esac
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $c == \\ ]] && ((i + 1 < ${#word})); then
            ((i++))
            c=${word:i:1}
        fi
        out+=$c
    done
    printf '%s' "$out"
}

_velmora() {
    local program=${COMP_WORDS[0]/#\~/$HOME}
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        local commands
        commands=$("$program" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z-]*\)  .*/\1/p')
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        return 0
    fi

    local usage
    usage=$("$program" "${COMP_WORDS[1]}" --help 2>/dev/null | head -n 1)
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(grep -o -- '--[a-z-]*' <<<"$usage")" -- "$cur")
        return 0
    fi
    # A node name is the first argument of the commands whose usage starts with NODE.
    [[ $usage == "usage: velmora ${COMP_WORDS[1]} NODE"* ]] || return 0
    local i
    for ((i = 2; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -* ]] || return 0
    done

    local typed name names
    typed=$(_velmora_unquote "$cur")
    mapfile -t names < <("$program" list --names 2>/dev/null)
    for name in "${names[@]}"; do
        [[ $name == "$typed"* ]] || continue
        # Inside quotes the name goes in as it is; otherwise blanks and other
        # special characters are escaped, so that a name with spaces stays one word.
        if [[ $cur == [\"\']* ]]; then
            COMPREPLY+=("$name")
        else
            COMPREPLY+=("$(printf '%q' "$name")")
        fi
    done
    return 0
}

complete -F _velmora velmora
