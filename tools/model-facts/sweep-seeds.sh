#!/bin/bash
# sweep-seeds.sh [--seeds N] [--bin MODEL_FACTS] FILE.3dm...: tessellates each file with model-facts at the
# triangulator's shuffle seeds 0 .. N-1 (default 100) and prints every face left out (with its seed) and every body
# whose triangle or free edge count changes with the seed, then one summary line per file:
#   file FILE seeds=N failed=F varying=V
# Exit code 0 when no face was left out and nothing varied, 1 otherwise, 2 for bad arguments. Outside the test run:
# the test run sweeps 16 seeds.
set -u
seeds=100
bin=$(dirname "$0")/../../build/bin/model-facts
while [ $# -gt 0 ]; do
  case $1 in
    --seeds) seeds=${2:-}; shift 2 ;;
    --bin) bin=${2:-}; shift 2 ;;
    --help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
case $seeds in '' | *[!0-9]*) echo "--seeds needs a count" >&2; exit 2 ;; esac
[ $# -gt 0 ] || { echo "usage: $0 [--seeds N] [--bin MODEL_FACTS] FILE.3dm..." >&2; exit 2; }
[ -x "$bin" ] || { echo "no model-facts at $bin" >&2; exit 2; }
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for file in "$@"; do
  failed=0
  : > "$tmp/counts"
  for ((s = 0; s < seeds; ++s)); do
    if ! "$bin" --tessellate --seed "$s" "$file" > "$tmp/out" 2> "$tmp/err"; then
      echo "seed $s: model-facts failed on $file: $(head -1 "$tmp/err")"
      failed=$((failed + 1))
      continue
    fi
    while IFS= read -r line; do
      echo "seed $s: $line"
      failed=$((failed + 1))
    done < <(grep "is not meshed" "$tmp/err")
    grep '^body ' "$tmp/out" | awk '{ t = ""; f = ""; for (i = 3; i <= NF; ++i) { if ($i ~ /^tess_triangles=/) t = $i; if ($i ~ /^free_edges=/) f = $i } print $1 " " $2 " " t " " f }' >> "$tmp/counts"
  done
  varying=$(sort -u "$tmp/counts" | awk '{ print $2 }' | uniq -d | wc -l)
  sort -u "$tmp/counts" | awk '{ print $2 }' | uniq -d | while read -r body; do
    echo "body $body of $file: $(sort -u "$tmp/counts" | awk -v b="$body" '$2 == b { print $3, $4 }' | paste -sd';')"
  done
  echo "file $file seeds=$seeds failed=$failed varying=$varying"
  [ "$failed" -eq 0 ] && [ "$varying" -eq 0 ] || status=1
done
exit $status
