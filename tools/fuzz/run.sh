#!/usr/bin/env bash
# Coverage-guided fuzzing of every reader of outside input, outside the test run.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../.."
top=$PWD
tree=$top/build-fuzz

usage() {
  cat <<'TEXT'
usage: tools/fuzz/run.sh [--jobs N] [--list] [SECONDS] [TARGET...]

Builds the libFuzzer targets in build-fuzz/ (clang; every library instrumented for coverage, with AddressSanitizer
and UndefinedBehaviorSanitizer), seeds each target's corpus from the small files of ../shared/testdata (or of
$KY_TESTDATA_DIR) and of the fixtures, then runs the targets side by side for SECONDS (default 60), sharing N cores (default: all of them) with
libFuzzer's fork mode. Without TARGET every target runs.

  build-fuzz/corpus/TARGET/     the corpus, kept from run to run
  build-fuzz/artifacts/TARGET/  inputs that crashed, leaked, ran out of memory or timed out
  build-fuzz/logs/TARGET.log    libFuzzer's output

At the end it prints, per target, the executions, the coverage reached (edges and features), the corpus size and
the crashes found. The exit code is 1 when some target crashed.

  --jobs N   cores to use (the run is pinned to N cores when N is below the machine's count)
  --list     print the targets and exit
  --check    only build every target with clang, uninstrumented and unoptimised, in build-fuzz-check/ (the test
             run's check that the fuzz build still builds); the exit code is the build's
  --help     this text
TEXT
}

jobs=$(nproc)
seconds=60
list=0
check=0
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --help|-h) usage; exit 0 ;;
    --jobs) jobs=$2; shift ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    --list) list=1 ;;
    --check) check=1 ;;
    -*) echo "unknown option: $1" >&2; usage >&2; exit 2 ;;
    *)
      if [ ${#targets[@]} -eq 0 ] && [[ $1 =~ ^[0-9]+$ ]] && [ -z "${seen_seconds:-}" ]; then
        seconds=$1
        seen_seconds=1
      else
        targets+=("$1")
      fi
      ;;
  esac
  shift
done
[[ $jobs =~ ^[0-9]+$ ]] && [ "$jobs" -ge 1 ] || { echo "--jobs needs a positive number" >&2; exit 2; }

# clang and its libFuzzer runtime, beside what build.sh installs.
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ $check -eq 1 ]; then
  check_tree=$top/build-fuzz-check
  if [ ! -f "$check_tree/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$check_tree" -G Ninja -DCMAKE_BUILD_TYPE=None -DKY_BUILD_FUZZERS=ON \
      -DKY_FUZZ_CHECK=ON -DKY_BUILD_BENCHMARKS=OFF >/dev/null
  fi
  exec cmake --build "$check_tree" -j "$jobs" --target fuzzers
fi

config=()
# The shared test data elsewhere than beside the clone: KY_TESTDATA_DIR=/path/to/testdata tools/fuzz/run.sh ...
[ -z "${KY_TESTDATA_DIR:-}" ] || config+=(-DKY_TESTDATA_DIR="$KY_TESTDATA_DIR")
if [ ! -f "$tree/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKY_BUILD_FUZZERS=ON \
    -DKY_BUILD_BENCHMARKS=OFF "${config[@]}" >/dev/null
else
  # Configure again so that the list of targets is current.
  cmake "$tree" "${config[@]}" >/dev/null
fi
manifest=$tree/fuzz-targets.tsv

declare -A binary maxlen seeds
all=()
while IFS=$'\t' read -r name bin len seedlist; do
  [ -n "$name" ] || continue
  all+=("$name")
  binary[$name]=$bin
  maxlen[$name]=$len
  seeds[$name]=$seedlist
done <"$manifest"

if [ $list -eq 1 ]; then
  printf '%s\n' "${all[@]}"
  exit 0
fi
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -n "${binary[$t]:-}" ] || { echo "no such target: $t (see --list)" >&2; exit 2; }
done

build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz-$t"); done
cmake --build "$tree" -j "$jobs" --target "${build_targets[@]}"

# The seeds: files of at most the target's largest input from its folders, files and globs.
seed_corpus() {
  local t=$1 dir=$tree/corpus/$1 entry
  mkdir -p "$dir"
  [ -z "$(ls -A "$dir")" ] || return 0
  IFS='|' read -r -a entries <<<"${seeds[$t]}"
  for entry in "${entries[@]}"; do
    [ -n "$entry" ] || continue
    # shellcheck disable=SC2086
    for path in $entry; do
      [ -e "$path" ] || continue
      find "$path" -type f -size -"$((maxlen[$t] + 1))"c -print0 |
        while IFS= read -r -d '' f; do cp "$f" "$dir/$(sha1sum "$f" | cut -c1-16)-$(basename "$f")"; done
    done
  done
  # A harness may write seeds of its own (documents made by the program's own code).
  local none
  none=$(mktemp -d)
  KY_FUZZ_WRITE_SEEDS=$dir timeout 60 "${binary[$t]}" -runs=0 "$none" >/dev/null 2>&1 || true
  rmdir "$none"
  # libFuzzer needs one input at least.
  [ -n "$(ls -A "$dir")" ] || printf '' >"$dir/empty"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/testing/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# The harnesses' files in memory: every input is written to a file and read back by name.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm/ky-fuzz-$$
  mkdir -p "$TMPDIR"
  trap 'rm -rf "$TMPDIR"' EXIT
fi

# The cores: each target gets its share (at least one worker); the whole run stays on `jobs` cores.
n=${#targets[@]}
workers=$((jobs / n))
[ $workers -ge 1 ] || workers=1
pin=()
if [ "$jobs" -lt "$(nproc)" ] && command -v taskset >/dev/null; then
  pin=(taskset -c "$(($(nproc) - jobs))-$(($(nproc) - 1))")
fi

mkdir -p "$tree/logs" "$tree/artifacts"
pids=()
declare -A before
for t in "${targets[@]}"; do
  seed_corpus "$t"
  mkdir -p "$tree/artifacts/$t"
  before[$t]=$(find "$tree/artifacts/$t" -type f | wc -l)
  (cd "$tree/artifacts/$t" && exec "${pin[@]}" "${binary[$t]}" "$tree/corpus/$t" -fork="$workers" -max_total_time="$seconds" \
    -max_len="${maxlen[$t]}" -timeout=10 -rss_limit_mb=2048 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$tree/artifacts/$t/" -print_final_stats=1 >"$tree/logs/$t.log" 2>&1) &
  pids+=($!)
done
echo "fuzzing ${targets[*]} for ${seconds}s on $jobs cores ($workers worker(s) each)"
for p in "${pids[@]}"; do wait "$p" || true; done

crashed=0
printf '%-16s %12s %9s %9s %8s %8s\n' target executions coverage features corpus crashes
for t in "${targets[@]}"; do
  log=$tree/logs/$t.log
  # Fork mode reports "#EXECS: cov: C ft: F corp: N ..." as it goes; the last one is the total.
  line=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
  [ -n "$line" ] || line=$(grep -E '^#[0-9]+\s' "$log" | tail -n 1 || true)
  execs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$line")
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$line")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$line")
  corp=$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$line")
  found=$(($(find "$tree/artifacts/$t" -type f | wc -l) - before[$t]))
  [ $found -eq 0 ] || crashed=1
  printf '%-16s %12s %9s %9s %8s %8s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found"
done
[ $crashed -eq 0 ] || echo "crash inputs are in build-fuzz/artifacts/TARGET/; libFuzzer's reports in build-fuzz/logs/"
exit $crashed
