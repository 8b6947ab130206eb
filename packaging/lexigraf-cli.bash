# bash completion for lexigraf-cli: its commands, each command's options, and the files each one takes.

# Files of one of the extensions in $1 (an extglob alternative such as "kbn|ini|txt", any case), and folders;
# without $1 every file.
_lexigraf_cli_files()
{
    local pattern=$1 ext
    local -a found
    compopt -o filenames 2>/dev/null
    if [[ -z $pattern ]]; then
        mapfile -t found < <(compgen -f -- "$cur")
    else
        local restore
        restore=$(shopt -p extglob)
        shopt -s extglob
        ext="!*.@($pattern|${pattern^^})"
        mapfile -t found < <(compgen -f -X "$ext" -- "$cur"; compgen -d -- "$cur")
        eval "$restore"
    fi
    COMPREPLY+=("${found[@]}")
}

_lexigraf_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local lists="kbn|ini|txt" text="--code-page --list-encoding"
    local chain="--lists --regex-lists --regex-startstop --regex-option --numbers --hex --encoding --upper-case $text"
    local encodings="auto utf-8 utf-16le utf-16be cp1250 cp1251 cp1252 cp1253 cp1254 cp1255 cp1256 cp1257 cp1258"
    COMPREPLY=()
    # --name=VALUE arrives as "--name" "=" "VALUE".
    if [[ $cur == "=" ]]; then
        prev=${COMP_WORDS[COMP_CWORD-1]}
        cur=""
    elif [[ $prev == "=" && COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "dump convert edit highlight bench lint explain import export --help --version" -- "$cur")
        return
    fi
    local command=${COMP_WORDS[1]}

    case $prev in
        --kind) mapfile -t COMPREPLY < <(compgen -W "keywords startstop" -- "$cur"); return ;;
        --encoding|--list-encoding) mapfile -t COMPREPLY < <(compgen -W "$encodings" -- "$cur"); return ;;
        --code-page) mapfile -t COMPREPLY < <(compgen -W "1250 1251 1252 1253 1254 1257 1258" -- "$cur"); return ;;
        --upper-case) mapfile -t COMPREPLY < <(compgen -W "ascii ansi" -- "$cur"); return ;;
        --lists|--regex-lists) _lexigraf_cli_files ini; return ;;
        --regex-option)
            mapfile -t COMPREPLY < <(compgen -W "ExtendedSyntax=0 ExtendedSyntax=1 GreedyStyle=0 GreedyStyle=1
                RussianAlphaChars=0 RussianAlphaChars=1" -- "$cur")
            return ;;
        --format)
            case $command in
                highlight) mapfile -t COMPREPLY < <(compgen -W "runs html ansi" -- "$cur") ;;
                lint|explain|import) mapfile -t COMPREPLY < <(compgen -W "text json" -- "$cur") ;;
                export) mapfile -t COMPREPLY < <(compgen -W "udl text json" -- "$cur") ;;
            esac
            return ;;
        --edits)
            # highlight replays an edits file; bench takes a number of edits.
            [[ $command == highlight ]] && _lexigraf_cli_files
            return ;;
    esac

    local options
    case $command in
        dump) options="--base --kind $text" ;;
        convert) options="--base --kind $text --encoding" ;;
        edit) options="--kind $text" ;;
        highlight) options="$chain --format --edits --verify-incremental" ;;
        bench) options="$chain --edits" ;;
        lint) options="--base --kind $text --regex --regex-startstop --format" ;;
        explain) options="$chain --format" ;;
        import) options="--language --scheme --format" ;;
        export) options="--format --name" ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi

    # Which operand this is: the words after the command that are neither options nor their values.
    local i operand=0 word
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            --kind|--lists|--regex-lists|--regex-option|--format|--edits|--language|--scheme|--name|--encoding|--list-encoding|--code-page|--upper-case)
                [[ ${COMP_WORDS[i+1]} == "=" ]] && ((i++))
                ((i++)) ;;
            -*) ;;
            *) ((operand++)) ;;
        esac
    done
    case $command:$operand in
        dump:0|convert:0|convert:1|edit:0|lint:0) _lexigraf_cli_files "$lists" ;;
        edit:1|highlight:0|bench:0|explain:0|import:0) _lexigraf_cli_files ;;
        import:1|export:0) _lexigraf_cli_files ini ;;
    esac
}

complete -F _lexigraf_cli lexigraf-cli
