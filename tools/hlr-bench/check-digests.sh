#!/bin/sh
# Runs hlr-bench on its four grid scenes at one thread and at all threads and compares every run's digest with the
# expected one; exits non-zero on any difference.
# Usage: tools/hlr-bench/check-digests.sh [path/to/hlr-bench]
bench=${1:-build/bin/hlr-bench}
[ -x "$bench" ] || { echo "check-digests: no $bench" >&2; exit 2; }
status=0
for pair in 10000:96f80d3aeb941a53 100000:eea5d04df133cad7 500000:3fddae6a8291d73f 2000000:ab1f257b0920c857; do
    n=${pair%%:*} want=${pair#*:}
    out=$("$bench" --triangles "$n") || { echo "check-digests: hlr-bench failed on $n" >&2; exit 2; }
    echo "$out" | grep '^grid'
    for got in $(echo "$out" | grep '^grid' | awk '{print $NF}'); do
        if [ "$got" != "$want" ]; then
            echo "check-digests: grid $n gave $got, expected $want" >&2
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "check-digests: all digests as expected"
exit $status
