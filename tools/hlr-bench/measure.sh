#!/bin/sh
# Runs hlr-bench on one grid scene several times at the given thread counts and prints, per count, the median of
# the wall seconds, the processor seconds of the call and the process's peak resident memory.
# Usage: tools/hlr-bench/measure.sh [-b path/to/hlr-bench] [-n triangles] [-r runs] threads...
bench=build/bin/hlr-bench n=1000000 runs=3
while getopts b:n:r: o; do
    case $o in b) bench=$OPTARG ;; n) n=$OPTARG ;; r) runs=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 1
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
for t in "$@"; do
    rows=$(i=0; while [ $i -lt "$runs" ]; do "$bench" --triangles "$n" --threads "$t" | awk -v t="$t" '$1=="grid" && $4==t'; i=$((i+1)); done)
    wall=$(echo "$rows" | awk '{print $5}' | median)
    cpu=$(echo "$rows" | awk '{print $6}' | median)
    peak=$(echo "$rows" | awk '{print $8}' | median)
    tris=$(echo "$rows" | awk 'NR==1{print $3}')
    digests=$(echo "$rows" | awk '{print $NF}' | sort -u | tr '\n' ' ')
    echo "threads $t: wall $wall s, cpu $cpu s, peak $peak MiB, $(awk -v w="$wall" -v n="$tris" 'BEGIN{printf "%.0f", n/w}') triangles/s, digest $digests"
done
