#!/usr/bin/env bash
# Set-up, build, test and run on Debian.
#   ./build.sh test [--asan]   install what is missing, build (without --asan: a warning fails it), run every test
#                              (exit code: CTest's, or 1 when the fuzz targets no longer build with clang)
#   ./build.sh run  [--asan]   install what is missing, build, import the sample model and save a screenshot, draw
#                              it as an SVG file on a peer's request and render that
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
top=$PWD

verb=${1:-test}
shift || true
asan=0
for arg in "$@"; do
  case $arg in
    --asan) asan=1 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
case $verb in test|run) ;; *) echo "usage: $0 test|run [--asan]" >&2; exit 2 ;; esac

packages=(
  cmake ninja-build ccache pkg-config g++ binutils lld python3
  libboost-dev libboost-serialization-dev libboost-thread-dev libboost-system-dev libboost-stacktrace-dev libboost-timer-dev
  libtbb-dev zlib1g-dev libminizip-dev liblapack-dev libblas-dev liblapacke-dev libpugixml-dev uuid-dev
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglew-dev
  fonts-noto-cjk fonts-dejavu-core xvfb libgtest-dev libgmock-dev libbenchmark-dev
  xdg-utils locales unzip libxml2-utils librsvg2-bin poppler-utils
)
# Qt's own texts of its message boxes and file dialogs in the users' languages.
packages+=(qt6-translations-l10n)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The 3dm oracle (openNURBS compiled to WebAssembly) is a test tool; it is installed beside the build.
install_oracle() {
  local src="$top/../shared/tools/3dm-oracle" dst="$top/build/3dm-oracle"
  [ -d "$src" ] || return 0
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "node or npm missing: the 3dm oracle tests will be skipped" >&2
    return 0
  fi
  [ -d "$dst/node_modules/rhino3dm" ] && cmp -s "$src/package-lock.json" "$dst/package-lock.json" && return 0
  mkdir -p "$dst"
  cp -r "$src"/. "$dst"/
  chmod -R u+w "$dst"
  (cd "$dst" && npm ci --silent --no-audit --no-fund >/dev/null 2>&1) || echo "npm ci failed: the 3dm oracle tests will be skipped" >&2
}

# The locale tests need a decimal-comma locale and a Turkish one (its dotted capital I), and the program's windows
# are tested and shown in Japanese as its users see them. They are listed in /etc/locale.gen, so that a later
# locale-gen keeps them.
install_locales() {
  local name missing=() sudo=()
  for name in de_DE tr_TR ja_JP; do
    locale -a 2>/dev/null | grep -qx "$name.utf8" || missing+=("$name")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "making the locales: ${missing[*]}"
  for name in "${missing[@]}"; do
    if grep -qE "^# *$name.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      "${sudo[@]}" sed -i -E "s/^# *($name.UTF-8 UTF-8)/\1/" /etc/locale.gen
    else
      echo "$name.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo[@]}" locale-gen --keep-existing >/dev/null || echo "locale-gen failed: the locale tests will be skipped" >&2
}

install_packages
install_locales
mkdir -p build
install_oracle

builddir=build
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
# KY_BUILD_BENCHMARKS=OFF leaves the benchmarks out (CI does: they run by hand, never in the test run).
[ -z "${KY_BUILD_BENCHMARKS:-}" ] || cmake_args+=(-DKY_BUILD_BENCHMARKS="$KY_BUILD_BENCHMARKS")
if [ $asan -eq 1 ]; then
  builddir=build-asan
  cmake_args+=(-DKY_SANITIZE=ON -DKY_ORACLE_DIR="$top/build/3dm-oracle")
fi
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
jobs=${KY_JOBS:-$(nproc)}  # KY_JOBS: fewer, where other builds share the machine
# The test run's main build fails on a compiler warning (KY_WERROR), in a tree made before by a run as well.
werror=0
if [ "$verb" = test ] && [ $asan -eq 0 ]; then
  werror=1
  cmake_args+=(-DKY_WERROR=ON)
fi
[ -f "$builddir/build.ninja" ] || cmake -S . -B "$builddir" "${cmake_args[@]}" >/dev/null
if [ $werror -eq 1 ] && ! grep -qx 'KY_WERROR:BOOL=ON' "$builddir/CMakeCache.txt"; then
  cmake -S . -B "$builddir" -DKY_WERROR=ON >/dev/null
fi
cmake --build "$builddir" -j "$jobs"

xvfb_pid=
start_xvfb() {
  command -v Xvfb >/dev/null || return 0
  local n=90
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  export DISPLAY=:$n
}
stop_xvfb() { [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true; }
peer_pid=
stop_peer() { [ -z "$peer_pid" ] || kill "$peer_pid" 2>/dev/null || true; }
run_runtime=
trap 'stop_peer; stop_xvfb; [ -z "$run_runtime" ] || rm -rf "$run_runtime"' EXIT

if [ $asan -eq 1 ]; then
  # intercept_tls_get_addr=0: GCC 12's runtime can take a dynamic TLS block (Mesa's modules have them) for one with an
  # old glibc header and read a range that is not there, and LeakSanitizer's tracer then dies at exit. Leak checks
  # stay on.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/testing/lsan.supp}
fi

case $verb in
  test)
    # The fuzz targets still build with clang (a quick uninstrumented build; tools/fuzz/run.sh makes the real one).
    fuzz_check=0
    if [ $asan -eq 0 ]; then
      tools/fuzz/run.sh --check --jobs "$jobs" >"$builddir/fuzz-check.log" 2>&1 || {
        fuzz_check=1
        tail -n 40 "$builddir/fuzz-check.log" >&2
        echo "the fuzz targets do not build with clang: see $builddir/fuzz-check.log" >&2
      }
    fi
    start_xvfb
    set +e
    ctest --test-dir "$builddir" -j "$jobs" --output-on-failure --timeout 600
    rc=$?
    [ $rc -ne 0 ] || rc=$fuzz_check
    exit $rc
    ;;
  run)
    # The project's sample (written by tools/make-sample at build time) imported into part files and opened.
    user_display=${DISPLAY:-}
    [ -n "$user_display" ] || start_xvfb
    run="$top/build/run"
    # The run's programs meet in a runtime folder of their own: an instance of the user's that runs beside owns
    # the peers' channel of the user's folder and would take the drawing request.
    user_runtime=${XDG_RUNTIME_DIR-}
    run_runtime=$(mktemp -d)
    export XDG_RUNTIME_DIR=$run_runtime
    "$builddir/bin/merovant" --import "$builddir/samples/gearbox-sample.3dm" "$run/gearbox" \
      --screenshot "$top/build/screenshot.png"
    # The line drawing a peer asks for (12348, the path alone: the view as loaded), checked and rendered.
    rm -f "$run/gearbox.svg" "$run/gearbox-svg.png"
    "$builddir/bin/merovant" /V --batch --open "$run/gearbox/PartsList.csv" "$run/gearbox/PlaceInfo.csv" \
      >"$run/peer.out" 2>"$run/peer.err" &
    peer_pid=$!
    for _ in $(seq 600); do
      grep -qx ready "$run/peer.out" && break
      kill -0 "$peer_pid" 2>/dev/null || break
      sleep 0.1
    done
    grep -qx ready "$run/peer.out" || { echo "merovant did not get ready:" >&2; cat "$run/peer.err" >&2; exit 1; }
    answer=$("$builddir/bin/merovant-send" --timeout 120000 12348 "$run/gearbox.svg")
    [ "$answer" = 1 ] || { echo "the drawing request answered '$answer':" >&2; cat "$run/peer.err" >&2; exit 1; }
    xmllint --noout "$run/gearbox.svg"
    rsvg-convert -b white -o "$run/gearbox-svg.png" "$run/gearbox.svg"
    kill -TERM "$peer_pid"
    wait "$peer_pid" || { echo "merovant did not end cleanly on SIGTERM" >&2; exit 1; }
    peer_pid=
    echo "drawing: $run/gearbox.svg, $run/gearbox-svg.png"
    # On the user's own display the pair stays open, in the user's own runtime folder.
    if [ -n "$user_runtime" ]; then export XDG_RUNTIME_DIR=$user_runtime; else unset XDG_RUNTIME_DIR; fi
    [ -z "$user_display" ] || "$builddir/bin/merovant" --open "$run/gearbox/PartsList.csv" "$run/gearbox/PlaceInfo.csv"
    ;;
esac
