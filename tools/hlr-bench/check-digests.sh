#!/bin/sh
# Runs hlr-bench on its four grid scenes at one thread and at all threads and compares every run's digest with the
# expected one; exits non-zero on any difference.
# Usage: tools/hlr-bench/check-digests.sh [path/to/hlr-bench]
bench=${1:-build/bin/hlr-bench}
[ -x "$bench" ] || { echo "check-digests: no $bench" >&2; exit 2; }
status=0
for pair in 10000:cb604ecb2c610c3f 100000:9ef8be6f7cb8c193 500000:d92abd65645c93a0 2000000:c2c5b92d7c59489b; do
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
