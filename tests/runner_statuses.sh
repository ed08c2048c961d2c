#!/bin/sh
# What a script runner answers to its command line and its standard streams:
# one table, run against each runner (plate-replay, with and without the
# window, and the browser edition's node runner), so that they all end with
# the same status for the same start.
#   tests/runner_statuses.sh RUNNER [ARGUMENT...]
set -u
[ $# -gt 0 ] || { echo "usage: $0 RUNNER [ARGUMENT...]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | arguments (SCRIPT and DIR stand for the script file and its folder) |
# the script (printf's escapes) | standard input and output | status |
# a pattern that standard output (status 0) or standard error must match,
# if any
failures=0
while IFS='|' read -r name arguments script streams status pattern; do
  [ -n "$name" ] || continue
  printf "$script" >"$work/script"
  args=$(printf '%s' "$arguments" | sed -e "s|SCRIPT|$work/script|g" -e "s|DIR|$work|g")
  case $streams in
    piped)      "$@" $args <"$work/script" >"$work/out" 2>"$work/err" ;;
    closed-in)  "$@" $args <&- >"$work/out" 2>"$work/err" ;;
    null-in)    "$@" $args </dev/null >"$work/out" 2>"$work/err" ;;
    closed-out) "$@" $args <"$work/script" >&- 2>"$work/err" ;;
    null-out)   "$@" $args <"$work/script" >/dev/null 2>"$work/err" ;;
    full-out)   "$@" $args <"$work/script" >/dev/full 2>"$work/err" ;;
  esac
  ended=$?
  if [ "$status" = 0 ]; then shown=$work/out; else shown=$work/err; fi
  if [ "$ended" != "$status" ] || { [ -n "$pattern" ] && ! grep -Eq -- "$pattern" "$shown"; }; then
    echo "FAIL: $name: status $ended (wanted $status); standard error:" >&2
    sed 's/^/    /' "$work/err" >&2
    failures=$((failures + 1))
  fi
done <<'TABLE'
a good script from a file|SCRIPT|create\ndump\n|piped|0|^plate nodes=40 
a good script from standard input|-|create\ndump\n|piped|0|^plate nodes=40 
a byte-order mark before the first line is skipped|SCRIPT|\357\273\277text 7\ncreate\ndump\n|piped|0|^plate nodes=7 
a byte-order mark after the first line is no blank|SCRIPT|dump\n\357\273\277create\n|piped|2|^line 2: unknown word: 
--help answers before the script is read|--help DIR/none|dump\n|piped|0|^usage: .*\[--profile\] \[--no-window\] \[SCRIPT\]$
--version names the version|--version|dump\n|piped|0| [0-9]+\.[0-9]+\.[0-9]+$
an unknown option is a usage error|--fast SCRIPT|dump\n|piped|2|unknown option --fast
two scripts are a usage error|SCRIPT SCRIPT|dump\n|piped|2|more than one script
a script that is not there is a usage error|DIR/none|dump\n|piped|2|cannot read .*/none: No such file or directory
a folder is no script|DIR|dump\n|piped|2|cannot read .*: it is a directory
a bad line stops the run|SCRIPT|fly 3\ndump\n|piped|2|^line 1: unknown word: fly 3$
a closed standard input cannot be read||dump\n|closed-in|2|cannot read the script
standard input from /dev/null is an empty script||dump\n|null-in|0|
a dump to a closed standard output is lost||dump\n|closed-out|2|cannot write the output
a closed standard output that nothing is written to||create\n|closed-out|0|
a dump to /dev/null is written||dump\n|null-out|0|
a dump to a full disk is lost||dump\n|full-out|2|cannot write the output
the usage to a full disk is lost|--help||full-out|2|cannot write the output
TABLE

[ $failures -eq 0 ] || { echo "$failures rows failed for: $*" >&2; exit 1; }
echo "all rows passed for: $*"
