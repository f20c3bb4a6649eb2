#!/usr/bin/env bash
# Fail on any of the project's own C and C++ files that .clang-format would lay out differently, naming each.
#   tools/format-check/format-check.sh [--root DIR] [-j|--jobs N] [--fix]
# The files: those git tracks under DIR (and new ones it does not ignore) with a C or C++ suffix; the build trees
# are ignored by git and so left out, and the test data and fuzz seeds are no C++. --fix lays them out in place
# instead. Needs clang-format 14 (a later one lays some code out otherwise): exit 77 (skipped) without it.
# Exit status: 0 when every file keeps to the layout, 1 when some do not, 2 when clang-format itself failed.
set -uo pipefail

# One batch of files (xargs runs several at once): each file that differs named a line at a time, so that the
# batches' names do not run into each other, and a batch clang-format itself failed on named apart.
if [ "${1:-}" = --batch ]; then
  cf=$2
  shift 2
  report=$("$cf" --dry-run "$@" 2>&1) || { echo "failed $*"; [ -z "$report" ] || echo "$report" >&2; }
  sed -u -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: warning: code should be clang-formatted.*/differs \1/p' <<<"$report"
  exit 0
fi

self=$(readlink -f "$0")
root=$(cd "$(dirname "$self")/../.." && pwd)
jobs=$(nproc)
fix=0
while [ $# -gt 0 ]; do
  case $1 in
    --root) root=$2; shift ;;
    -j|--jobs) jobs=$2; shift ;;
    --fix) fix=1 ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

cf=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$cf" ] || ! "$cf" --version | grep -q 'version 14\.'; then
  echo "clang-format 14 not found: the layout is not checked" >&2
  exit 77
fi
cd "$root" || exit 2
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "$root is no git checkout: the layout is not checked" >&2
  exit 77
fi

list_files() {
  git ls-files -z --cached --others --exclude-standard -- \
    '*.h' '*.hpp' '*.hh' '*.inl' '*.ipp' '*.c' '*.cc' '*.cpp' '*.cxx'
}

if [ $fix -eq 1 ]; then
  list_files | xargs -0 -r -P "$jobs" -n 20 "$cf" -i
  exit
fi

total=$(list_files | tr -cd '\0' | wc -c)
out=$(list_files | xargs -0 -r -P "$jobs" -n 20 "$self" --batch "$cf" | sort -u)
differ=$(sed -n 's/^differs //p' <<<"$out")
failed=$(sed -n 's/^failed //p' <<<"$out")
if [ -n "$failed" ]; then
  echo "clang-format failed on: $failed" >&2
  exit 2
fi
if [ -n "$differ" ]; then
  while read -r f; do echo "$f: not laid out as .clang-format says (clang-format -i $f)"; done <<<"$differ"
  echo "$(wc -l <<<"$differ") of $total files differ from .clang-format" >&2
  exit 1
fi
