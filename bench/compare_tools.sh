#!/usr/bin/env bash
# Whole-process comparison: `lumivane-cli effect` against the nearest ImageMagick (`convert`) and libvips
# (`vips`) commands on one 24-bit BMP file, BMP in and BMP out. Prints the best of RUNS wall-clock times
# per effect and the ratios, all measured in this one run.
#   bench/compare_tools.sh BUILD_DIR [INPUT.bmp] [RUNS]
# Without INPUT, a 4000 x 3000 (12-megapixel) noisy gradient is made with ImageMagick first.
set -euo pipefail

build_dir=${1:?usage: bench/compare_tools.sh BUILD_DIR [INPUT.bmp] [RUNS]}
cli="$build_dir/bin/lumivane-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=${2:-}
runs=${3:-3}
if [[ -z "$input" ]]; then
    input="$work/input.bmp"
    convert -size 4000x3000 gradient:red-blue -attenuate 0.5 +noise Uniform -type TrueColor "BMP3:$input"
fi
out="$work/out.bmp"

# Convolution masks for vips: width height scale offset, then the rows.
printf '3 3 9 0\n1 1 1\n1 1 1\n1 1 1\n' >"$work/blur.mat"
printf '3 3 1 128\n0 0 0\n0 -1 0\n0 0 1\n' >"$work/emboss.mat"
printf '3 3\n0.189 0.769 0.189\n0.349 0.686 0.168\n0.272 0.534 0.131\n' >"$work/sepia.mat"
printf '3 3\n0.289 0.586 0.114\n0.289 0.586 0.114\n0 0 0\n' >"$work/ocean.mat"

best() { # best wall time in seconds of running "$@" $runs times
    local best_ms=
    for ((i = 0; i < runs; i++)); do
        local start end ms
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [[ -z "$best_ms" || $ms -lt $best_ms ]]; then best_ms=$ms; fi
    done
    echo "$best_ms"
}

names=(none grayscale two-level sepia ocean-blue blur jagged-mosaic emboss negative)
im_args=(
    ""
    "-grayscale Rec601Luma"
    "-threshold 50%"
    "-sepia-tone 80%"
    "-grayscale Rec601Luma -channel B -evaluate set 100% +channel"
    "-define convolve:scale=! -convolve 1,1,1,1,1,1,1,1,1"
    "-scale 20% -scale 500%"
    "-emboss 1"
    "-negate"
)
vips_cmd() {
    case $1 in
    0) vips copy "$input" "$out" ;;
    1) vips colourspace "$input" "$out" b-w ;;
    2) vips relational_const "$input" "$out" more 128 ;;
    3) vips recomb "$input" "$out" "$work/sepia.mat" ;;
    4) vips recomb "$input" "$out" "$work/ocean.mat" ;;
    5) vips conv "$input" "$out" "$work/blur.mat" --precision integer ;;
    6) vips shrink "$input" "$work/small.v" 5 5 && vips zoom "$work/small.v" "$out" 5 5 ;;
    7) vips conv "$input" "$out" "$work/emboss.mat" --precision integer ;;
    8) vips invert "$input" "$out" ;;
    esac
}

printf '%-14s %10s %10s %10s %12s %10s\n' effect lumivane_ms convert_ms vips_ms convert/ours vips/ours
for index in 0 1 2 3 4 5 6 7 8; do
    ours=$(best "$cli" effect "$index" "$input" "$out")
    # shellcheck disable=SC2086
    im=$(best convert "$input" ${im_args[$index]} "BMP3:$out")
    vp=$(best vips_cmd "$index")
    awk -v n="${names[$index]}" -v o="$ours" -v i="$im" -v v="$vp" \
        'BEGIN { printf "%-14s %10d %10d %10d %12.2f %10.2f\n", n, o, i, v, i / o, v / o }'
done
