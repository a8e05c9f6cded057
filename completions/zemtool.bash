# bash completion for zemtool: its subcommands, their options, the values of --category, --sort
# and --order, and file names where a file or folder goes.
_zemtool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command='' i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --db) ((i++)) ;;
      scan | find | dups | similar | list | build | tag | fav | rate | note | tags | marks | fill)
        command=${COMP_WORDS[i]} && break
        ;;
      img)
        command=img
        # img's own subcommand, when it is there already.
        if ((i + 1 < COMP_CWORD)); then command="img ${COMP_WORDS[i + 1]}"; fi
        break
        ;;
    esac
  done

  case $prev in
    --db | --in | --from | --kits | --into | --export | --import)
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
    --size)
      COMPREPLY=($(compgen -W '720K 1.44M' -- "$cur"))
      return
      ;;
    --order)
      COMPREPLY=($(compgen -W 'name category rating id' -- "$cur"))
      return
      ;;
    --limit | --near | --max-diff | --label | --slot | --tag | --rating | --distinct | --add | --remove)
      return
      ;;
  esac

  local options='-h --help --db'
  case $command in
    '') options+=' --version' ;;
    scan) options+=' --verbose --quiet' ;;
    find) options+=' --category --in --tag --fav --rating --csv --json --jsonl --regex --case-sensitive --sort --limit' ;;
    dups) options+=' --sound --near --category --in --tag --fav --rating --csv --json --jsonl' ;;
    similar) options+=' --max-diff --limit --csv --json --jsonl' ;;
    list) options+=' --csv --json --jsonl' ;;
    build) options+=' --from --kits --force' ;;
    tag) options+=' --add --remove' ;;
    fav) options+=' --off' ;;
    marks) options+=' --orphans --forget-orphans --export --import' ;;
    fill)
      options+=' --category --in --tag --fav --rating --distinct --order --limit --dry-run --force'
      options+=' --kits --csv --json --jsonl'
      ;;
    'img new') options+=' --size --label --slot' ;;
    'img list') options+=' --csv --json --jsonl' ;;
    'img renumber') options+=' --dry-run' ;;
    'img pack') options+=' --into --size --dry-run --force' ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W 'scan find dups similar list build img tag fav rate note tags marks fill' -- "$cur"))
  elif [[ $command == img ]]; then
    COMPREPLY=($(compgen -W 'new list check renumber move swap pack' -- "$cur"))
  elif [[ $command == scan || $command == 'img new' || $command == 'img list' ||
    $command == 'img renumber' ]]; then
    COMPREPLY=($(compgen -d -- "$cur"))
  elif [[ $command != find && $command != dups && $command != 'img move' &&
    $command != 'img swap' && $command != tags && $command != marks ]]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _zemtool zemtool
