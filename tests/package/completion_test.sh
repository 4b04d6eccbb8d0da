#!/usr/bin/env bash
# Drives the bash completion of ostrel as bash does on Tab: bash-completion's
# own library and the completion file sourced, the completion function taken
# from `complete -p ostrel`, COMP_WORDS and COMP_CWORD set from a command
# line, COMPREPLY read back. The launcher on PATH is the one built, so that
# the commands and options come from its --help texts as they would from the
# installed one's. Every option and value offered is then given to the
# launcher, which must take it.
#   completion_test.sh LAUNCHER COMPLETION_FILE
set -uo pipefail
launcher=$(readlink -f "$1")
completion=$2
failures=0
fail() { echo "completion_test: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/files/sub"
ln -s "$launcher" "$work/bin/ostrel"
touch "$work/files/books.db" "$work/files/shot.png" "$work/files/notes.txt" "$work/files/pg.conn"
export PATH="$work/bin:$PATH"

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || { echo "completion_test: bash-completion is not installed" >&2; exit 1; }
# shellcheck disable=SC1090
source "$completion"
registered=$(complete -p ostrel 2>/dev/null) || { echo "completion_test: the file registers no completion for ostrel" >&2; exit 1; }
function=$(echo "$registered" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || { echo "completion_test: not a function completion: $registered" >&2; exit 1; }

# What Tab offers after LINE (a trailing space starts a new, empty word),
# sorted, one a line.
offered() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  local previous=""
  [ "$COMP_CWORD" -gt 0 ] && previous=${COMP_WORDS[COMP_CWORD - 1]}
  "$function" ostrel "${COMP_WORDS[COMP_CWORD]}" "$previous"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}

# LINE | what Tab must offer (space-separated, in any order)
cases=(
  "ostrel |check history init open repair show"
  "ostrel sh|show"
  "ostrel -|--help --version"
  "ostrel init -|--connect --demo --help --lang"
  "ostrel open --|--connect --context --dry-run --help --lang --screenshot --script --user"
  "ostrel check --|--connect --help --json --lang"
  "ostrel show --lang en --|--connect --format --help --lang --year"
  "ostrel history --json --|--connect --head --help --json --lang --verify --year"
  "ostrel history --verify --head |"
  "ostrel repair --|--connect --dry-run --help --lang"
  "ostrel rep|repair"
  "ostrel open --lang |chs cht en"
  "ostrel check --lang c|chs cht"
  "ostrel show --format |csv ics json text"
  "ostrel show books.db --format j|json"
  "ostrel open --connect |@ env"
  "ostrel check --connect @p|@pg.conn"
  "ostrel show --year |"
  "ostrel open --screenshot |shot.png sub"
  "ostrel open |books.db notes.txt pg.conn shot.png sub"
  "ostrel check b|books.db"
  "ostrel open --script n|notes.txt"
)
cd "$work/files"
for row in "${cases[@]}"; do
  line=${row%%|*}
  expected=$(printf '%s\n' ${row#*|} | sort)
  got=$(offered "$line")
  [ "$got" = "$expected" ] || fail "after '$line' Tab offered [$(echo $got)], not [$(echo $expected)]"
done

# The launcher takes every option and value the completion offers: each with
# a value where it needs one, then --help, which ends the parse with 0.
value_of() {
  case $1 in
    --lang) echo en ;;
    --format) echo csv ;;
    --year) echo 2026 ;;
    --head) printf '%064d\n' 0 ;;
    --connect | --context | --user | --script | --screenshot) echo x ;;
  esac
}
for command in $(offered "ostrel "); do
  for option in $(offered "ostrel $command --"); do
    [ "$option" = --help ] && continue
    args=("$command" "$option")
    value=$(value_of "$option")
    [ -n "$value" ] && args+=("$value")
    # open takes --dry-run only with a script; repair takes it alone.
    [ "$option" = --dry-run ] && [ "$command" = open ] && args+=(--script x)
    ostrel "${args[@]}" --help >/dev/null 2>"$work/err" || fail "ostrel ${args[*]} --help: $(cat "$work/err")"
  done
done
for value in $(offered "ostrel open --lang "); do
  ostrel show --lang "$value" --help >/dev/null 2>&1 || fail "the launcher refuses --lang $value"
done
for value in $(offered "ostrel show --format "); do
  ostrel show --format "$value" --help >/dev/null 2>&1 || fail "the launcher refuses --format $value"
done

[ "$failures" -eq 0 ] || exit 1
echo "completion_test: ${#cases[@]} command lines completed as expected"
