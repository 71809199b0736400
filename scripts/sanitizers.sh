#!/usr/bin/env bash
# The checking builds: the core libraries and every test that needs no
# window, built with clang under ThreadSanitizer (build-tsan) and under
# AddressSanitizer with UndefinedBehaviorSanitizer (build-asan), each run
# whole; then every fuzz target of fuzz/ for a while (libFuzzer, in
# build-asan). Any sanitizer report, failed test or fuzzer finding fails.
#
#   ./scripts/sanitizers.sh                        all of it, each target fuzzed 20 s
#   ./scripts/sanitizers.sh fuzz [SECONDS] [NAME]...   only the fuzzing, longer
#
# A fuzzer's finding is kept in build-asan/fuzz-findings/; any build runs
# the target on it again: build/fuzz/NAME_fuzz FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

what=test
seconds=20
targets=()
if [ "${1:-}" = fuzz ]; then
  what=fuzz
  seconds=${2:-600}
  targets=("${@:3}")
elif [ $# -gt 0 ]; then
  echo "usage: $0 [fuzz [SECONDS] [NAME]...]" >&2
  exit 2
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
# What the core needs (as in setup.sh, without Qt), and clang with its
# sanitizer and fuzzer runtimes; llvm-symbolizer names the lines of a report.
packages=(
  build-essential cmake ninja-build pkg-config
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libzopfli-dev libdeflate-dev libcurl4-openssl-dev libgtest-dev libssl-dev
  clang-14 libclang-rt-14-dev llvm-14
)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${packages[@]}"
export PATH="/usr/lib/llvm-14/bin:$PATH"

configure() {  # folder, sanitizers, extra options...
  local dir=$1 sanitize=$2
  shift 2
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRIMORA_BUILD_UI=OFF -DTRIMORA_SANITIZE="$sanitize" "$@"
  cmake --build "$dir"
}

# clang 14's ThreadSanitizer cannot place its shadow memory where a kernel
# that randomizes more address bits maps programs: its tests run with that
# randomization off where the system allows it.
norandom=()
if setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" --addr-no-randomize)
fi

# The timing checks bound processor time, which the sanitizers multiply.
run_tests() {  # folder, wrapper...
  local dir=$1
  shift
  QT_QPA_PLATFORM=offscreen "$@" ctest --test-dir "$dir" --output-on-failure --timeout 900 \
    -j "$(nproc)" --label-exclude timing
}

export UBSAN_OPTIONS=print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

if [ "$what" = test ]; then
  echo "=== ThreadSanitizer: build and tests"
  configure build-tsan thread
  run_tests build-tsan "${norandom[@]}"
  echo "=== AddressSanitizer + UndefinedBehaviorSanitizer: build and tests"
  configure build-asan address,undefined -DTRIMORA_FUZZ=ON
  run_tests build-asan
else
  configure build-asan address,undefined -DTRIMORA_FUZZ=ON
fi

# Every target at once (as many as there are processors), each from its
# seeds, with what it adds kept in a work folder of its own; the logs are
# shown one after the other.
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzz}")
  done
fi
echo "=== Fuzzing ${targets[*]}: ${seconds} s each"
work=build-asan/fuzz-work
findings=build-asan/fuzz-findings
mkdir -p "$work" "$findings"
fuzz_one() {
  local name=$1 seconds=$2 work=$3 findings=$4
  mkdir -p "$work/$name"
  "build-asan/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$name-" "$work/$name" "fuzz/corpus/${name}_fuzz" \
    > "$work/$name.log" 2>&1
}
export -f fuzz_one
status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'fuzz_one "$@"' _ {} "$seconds" "$work" "$findings" || status=$?
for name in "${targets[@]}"; do
  echo "--- ${name}_fuzz"
  if grep -qE "ERROR: |==ERROR|fuzz check failed|SUMMARY: |runtime error:" "$work/$name.log"; then
    cat "$work/$name.log"
  else
    grep -E "^#[0-9]+.*DONE|^stat::number_of_executed_units|^stat::peak_rss_mb|INFO: seed corpus" \
      "$work/$name.log" || tail -n 5 "$work/$name.log"
  fi
done
if [ "$status" -ne 0 ]; then
  echo "A fuzz target found a fault; its input is in $findings/." >&2
  exit 1
fi
