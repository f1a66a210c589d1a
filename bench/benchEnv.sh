# Sourced by the benchmark scripts: where the reference data, its tools and
# holter-bench are, and a scratch folder removed on exit.
#   HOLTER_SHARED       the shared folder (default: ../shared beside the repository)
#   HOLTER_BENCH_BUILD  the build folder holding bin/holter-bench (default: build-bench)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SHARED=${HOLTER_SHARED:-$ROOT/../shared}
TOOLS=$SHARED/tools
BUILD=${HOLTER_BENCH_BUILD:-$ROOT/build-bench}
BENCH=$BUILD/bin/holter-bench

# Says why there is nothing to measure and ends the script when $1 is missing.
require_data() {
  if [ ! -e "$1" ]; then
    echo "$(basename "$0" .sh): no reference data at $1; nothing to measure."
    exit 0
  fi
}

# Builds holter-bench (release) when it is not there yet.
ensure_bench() {
  if [ ! -x "$BENCH" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DHOLTER_TESTS=OFF >/dev/null
    cmake --build "$BUILD" -j "${JOBS:-3}" --target holter-bench >/dev/null
  fi
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
}
