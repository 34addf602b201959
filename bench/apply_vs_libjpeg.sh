#!/usr/bin/env bash
# Whole-process comparison: Apply on five 12-megapixel JPEG files, each with an effect, against
# libjpeg's own tools doing the same decode and encode (djpeg, then cjpeg at quality 100,
# progressive, floating-point DCT). Prints wall time and peak memory of both, and their ratios.
#   bench/apply_vs_libjpeg.sh [BUILD_DIR] [RUNS]
set -euo pipefail
BUILD_DIR=${1:-build}
RUNS=${2:-3}
CLI=$(realpath "$BUILD_DIR/bin/lumivane-cli")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

echo "Making five 4000x3000 pictures in $WORK ..."
mkdir -p "$WORK/pics" "$WORK/app" "$WORK/tools"
for i in 1 2 3 4 5; do
    convert -seed "$i" -size 1000x750 plasma:fractal -resize 4000x3000! -attenuate 0.4 +noise Gaussian \
        -quality 92 "$WORK/pics/p$i.jpg"
done

effects=(1 3 5 7 8)
{
    printf '[Lumivane]\r\n'
    for i in 1 2 3 4 5; do
        printf 'chkPict.%d=1\r\nedtFName.%d=%s\r\ncmbEffect.%d=%d\r\n' "$i" "$i" "$WORK/pics/p$i.jpg" "$i" "${effects[$((i - 1))]}"
    done
    printf 'intSplitter.0=5\r\nintSplitter.1=10\r\nintSplitter.2=15\r\nintSplitter.3=20\r\n'
} >"$WORK/app/LumivaneSetting.ini"

run_apply() {
    "$CLI" apply "$WORK/app" --no-install >/dev/null
}
run_tools() {
    for i in 1 2 3 4 5; do
        cp "$WORK/pics/p$i.jpg" "$WORK/tools/p$i.jpg"
        djpeg -outfile "$WORK/tools/p$i.ppm" "$WORK/tools/p$i.jpg"
        cjpeg -quality 100 -progressive -dct float -outfile "$WORK/tools/p$i.jpg" "$WORK/tools/p$i.ppm"
        rm -f "$WORK/tools/p$i.ppm"
    done
}
export -f run_apply run_tools
export CLI WORK

best() { # best wall time of RUNS runs of a function, in seconds
    local fn=$1 bestTime=999999
    for _ in $(seq "$RUNS"); do
        local start end t
        start=$(date +%s.%N)
        "$fn"
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if (($(echo "$t < $bestTime" | bc -l))); then bestTime=$t; fi
    done
    echo "$bestTime"
}

peak_kib() { # largest resident set of any single process in the command
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1
}

applyTime=$(best run_apply)
toolsTime=$(best run_tools)
applyPeak=$(peak_kib "$CLI" apply "$WORK/app" --no-install)
djpegPeak=$(peak_kib djpeg -outfile "$WORK/tools/one.ppm" "$WORK/pics/p1.jpg")
cjpegPeak=$(peak_kib cjpeg -quality 100 -progressive -dct float -outfile "$WORK/tools/one.jpg" "$WORK/tools/one.ppm")
decodedKiB=$((4000 * 3000 * 3 / 1024))

printf 'Apply (5 x 12 MP, effects 1 3 5 7 8): %.3f s, peak %d KiB\n' "$applyTime" "$applyPeak"
printf 'djpeg + cjpeg (same decode/encode):  %.3f s, peaks %d / %d KiB\n' "$toolsTime" "$djpegPeak" "$cjpegPeak"
printf 'time ratio Apply / tools: %.3f\n' "$(echo "$applyTime / $toolsTime" | bc -l)"
printf 'peak memory / one decoded image (%d KiB): %.2f\n' "$decodedKiB" "$(echo "$applyPeak / $decodedKiB" | bc -l)"
