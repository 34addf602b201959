#!/usr/bin/env bash
# Runs every fuzz target of an existing fuzz build briefly from its committed seed corpus; builds nothing.
#   fuzz/smoke.sh BUILD_DIR [SECONDS_PER_TARGET]   (default 45)
# The build: cmake -G Ninja -DLUMIVANE_GUI=OFF -DLUMIVANE_TESTS=OFF -DLUMIVANE_FUZZ=ON \
#            -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -S . -B BUILD_DIR && ninja -C BUILD_DIR
# Exit status: 0 when no target found a crash, leak or timeout; otherwise the first failing target's.
set -euo pipefail

build_dir=${1:?usage: fuzz/smoke.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-45}
here=$(cd "$(dirname "$0")" && pwd)
targets=(bmp_reader_fuzzer jpeg_loader_fuzzer)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for target in "${targets[@]}"; do
    binary="$build_dir/bin/$target"
    if [[ ! -x "$binary" ]]; then
        echo "smoke: $binary is missing (build the fuzz targets first)" >&2
        exit 2
    fi
    mkdir -p "$work/$target"
    cp "$here/corpus/$target"/* "$work/$target"/
    echo "smoke: $target for ${seconds}s"
    # New inputs go to the scratch copy; crash files land in the scratch folder too and are printed.
    if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/$target" 2>"$work/$target.log"; then
        tail -n 60 "$work/$target.log" >&2
        echo "smoke: $target FAILED" >&2
        exit 1
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
done
echo "smoke: all targets passed"
