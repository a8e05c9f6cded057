#!/usr/bin/env bash
# zemtool's bash completion, as bash asks it on partial command lines: subcommands, options,
# --category codes, --sort keys and file names. Every option a subcommand's --help lists is
# offered, and the codes are the program's own. The zsh script is at least valid zsh.
source "$(dirname "$0")/lib.sh"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
e2e_init "$1"
zemtool=$E2E_BUILD/zemtool
source "$source_dir/completions/zemtool.bash"
[[ $(complete -p zemtool) == *"-F _zemtool zemtool" ]] || fail "complete: $(complete -p zemtool)"

# What bash offers for the line, the cursor at its end, one word a line in sorted order.
offered() {
  read -ra COMP_WORDS <<<"$1"
  [[ $1 == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$1 COMP_POINT=${#1}
  COMPREPLY=()
  _zemtool zemtool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect_offered() {
  local got
  got=$(offered "$1" | tr '\n' ' ')
  [[ $got == "$2 " || ($2 == '' && $got == ' ') ]] || fail "'$1' offers '$got', not '$2'"
}

mkdir -p coll/sub
touch coll/LEAD.A1V coll/lead2.a1v
cd coll
expect_offered 'zemtool ' 'build dups fav fill find img list marks note rate scan similar tag tags'
expect_offered 'zemtool s' 'scan similar'
expect_offered 'zemtool f' 'fav fill find'
expect_offered 'zemtool fill OUT.A1V --order ' 'category id name rating'
expect_offered 'zemtool --db x.sqlite d' 'dups'
expect_offered 'zemtool find piano --j' '--json --jsonl'
expect_offered 'zemtool find piano --category P' 'Pc Pd Pf Pi'
expect_offered 'zemtool find piano --sort ' 'category file id name'
expect_offered 'zemtool scan --q' '--quiet'
expect_offered 'zemtool scan ' 'sub'
expect_offered 'zemtool list L' 'LEAD.A1V'
expect_offered 'zemtool build OUT.A1V --from s' 'sub'
expect_offered 'zemtool find --limit ' ''
expect_offered 'zemtool img ' 'check list move new pack renumber swap'
expect_offered 'zemtool img new --size ' '1.44M 720K'
expect_offered 'zemtool img pack --dr' '--dry-run'
cd ..

# Each subcommand's options from its help, all offered after "--".
for command in scan find dups similar list build tag fav rate note tags marks fill 'img new' 'img list' 'img check' 'img renumber' \
  'img move' 'img swap' 'img pack'; do
  offers=$(offered "zemtool $command --")
  # shellcheck disable=SC2086 # "img new" is two words
  for option in $("$zemtool" $command --help | grep -oE '^  (-[a-z],)?--[a-z-]+' | sed 's/.*,//; s/ //g'); do
    grep -qx -- "$option" <<<"$offers" || fail "zemtool $command -- does not offer $option"
  done
done
codes=$({ "$zemtool" --db none.sqlite find x --category ZZ 2>&1 || true; } | sed -n 's/.*(the codes: \(.*\))$/\1/p')
[[ -n $codes ]] || fail "no codes in zemtool's message"
[[ $(offered 'zemtool find x --category ' | tr '\n' ' ') == "$(tr ' ' '\n' <<<"$codes" | sort | tr '\n' ' ')" ]] ||
  fail "the offered codes are not zemtool's: $codes"

if command -v zsh >/dev/null; then
  zsh -n "$source_dir/completions/_zemtool" || fail "_zemtool is not valid zsh"
else
  echo "zsh is not installed: _zemtool was not checked"
fi
