# bash completion for zemtool: its subcommands, their options, the values of --category and
# --sort, and file names where a file or folder goes.
_zemtool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command='' i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --db) ((i++)) ;;
      scan | find | dups | similar | list | build) command=${COMP_WORDS[i]} && break ;;
    esac
  done

  case $prev in
    --db | --in | --from | --kits)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --category)
      COMPREPLY=($(compgen -W '-- Pf Cp Or Gt Ba St En Br Rd Pi Ld Pd Fx Et Pc Se Dr Sc Vo Co' -- "$cur"))
      return
      ;;
    --sort)
      COMPREPLY=($(compgen -W 'name category file id' -- "$cur"))
      return
      ;;
    --limit | --near | --max-diff) return ;;
  esac

  local options='-h --help --db'
  case $command in
    '') options+=' --version' ;;
    scan) options+=' --verbose --quiet' ;;
    find) options+=' --category --in --csv --json --jsonl --regex --case-sensitive --sort --limit' ;;
    dups) options+=' --sound --near --category --in --csv --json --jsonl' ;;
    similar) options+=' --max-diff --limit --csv --json --jsonl' ;;
    list) options+=' --csv --json --jsonl' ;;
    build) options+=' --from --kits --force' ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W 'scan find dups similar list build' -- "$cur"))
  elif [[ $command == scan ]]; then
    COMPREPLY=($(compgen -d -- "$cur"))
  elif [[ $command != find && $command != dups ]]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _zemtool zemtool
