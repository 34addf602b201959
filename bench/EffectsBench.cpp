// Every effect on a 3840 x 2160 24-bit image, next to the negative, the cheapest one (a floor: one
// pass over the pixels plus the destination's allocation). Each iteration times the whole operation
// on a fresh copy of the input, as the build pipeline runs it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "lumivane/Bitmap.h"
#include "lumivane/ImageEffects.h"

namespace {

using namespace lumivane;

// A 4K frame, 3840 * 2160 = 8,294,400 pixels per run of each effect.
constexpr int32_t kWidth = 3840;
constexpr int32_t kHeight = 2160;

// A photograph-like picture: smooth gradients with noise, so that tables and branches see varied data.
const WorkBitmap& Picture() {
    // Built once, on the first call, and shared by every benchmark. The fixed seed gives each run
    // and each effect the same pixels.
    static WorkBitmap picture = [] {
        WorkBitmap bitmap;
        bitmap.create(PixelFormat::pf24bit, kWidth, kHeight);
        std::mt19937 random(42);
        for (int32_t y = 0; y < kHeight; ++y) {
            uint8_t* row = bitmap.scanLine(y);
            for (int32_t x = 0; x < kWidth; ++x) {
                // Noise 0..31 is added to each channel and tripled on the third. The & 0xFF wraps
                // sums past 255 instead of clamping: at x = 3839 the gradient is 3839 * 255 / 3840
                // = 254, and 254 + 31 wraps to 29.
                const int noise = int(random() % 32);
                row[3 * x] = uint8_t((x * 255 / kWidth + noise) & 0xFF);
                row[3 * x + 1] = uint8_t((y * 255 / kHeight + noise) & 0xFF);
                row[3 * x + 2] = uint8_t(((x + y) * 127 / kWidth + noise * 3) & 0xFF);
            }
        }
        return bitmap;
    }();
    return picture;
}

template <typename Effect> void RunEffect(benchmark::State& state, Effect effect) {
    for (auto _ : state) {
        // Copying the shared picture and detaching its handle happen with the timer paused. Only
        // the effect call is measured, including whatever the effect allocates for its result.
        state.PauseTiming();
        WorkBitmap input;
        input.assign(Picture());
        BitmapHandle handle = input.Detach();
        state.ResumeTiming();
        BitmapHandle result = effect(std::move(handle));
        // Using the result's id keeps the compiler from dropping the effect call as unused.
        benchmark::DoNotOptimize(result.id());
        state.PauseTiming();
        // The result is released with the timer paused, so freeing the output bitmap is not
        // counted in the iteration.
        result = BitmapHandle();
        state.ResumeTiming();
    }
    // The dimensions are widened to int64 before multiplying, so the pixel total over many
    // iterations cannot overflow 32 bits. Items per second then reads as pixels per second.
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_Negative(benchmark::State& s) {
    RunEffect(s, [](BitmapHandle h) { return ApplyNegative(std::move(h)); });
}
void BM_Grayscale(benchmark::State& s) {
    RunEffect(s, [](BitmapHandle h) { return ApplyGrayscale(std::move(h)); });
}
void BM_Sepia(benchmark::State& s) {
    RunEffect(s, [](BitmapHandle h) { return ApplySepia(std::move(h)); });
}
void BM_OceanBlue(benchmark::State& s) {
    RunEffect(s, [](BitmapHandle h) { return ApplyOceanBlue(std::move(h)); });
}
void BM_TwoLevel(benchmark::State& s) {
    RunEffect(s, [](BitmapHandle h) { return ApplyTwoLevel(std::move(h), 128); });
}
void BM_Blur(benchmark::State& s) {
    // Nine equal weights, with 9 and 0 passed as the convolution's remaining arguments. This is
    // the kernel the benchmark times as the blur.
    RunEffect(s, [](BitmapHandle h) { return ApplyConvolution3x3(std::move(h), {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0); });
}
void BM_JaggedMosaic(benchmark::State& s) {
    RunEffect(s, [](BitmapHandle h) { return ApplyJaggedMosaic(std::move(h)); });
}
void BM_Emboss(benchmark::State& s) {
    RunEffect(s, [](BitmapHandle h) { return ApplyEmboss(std::move(h)); });
}

} // namespace

// Each benchmark keeps iterating for at least one second of timed work and reports milliseconds
// per iteration.
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Grayscale)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sepia)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OceanBlue)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TwoLevel)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_JaggedMosaic)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Emboss)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Supplies main(), which parses the benchmark command-line flags and runs every registered
// benchmark in turn.
BENCHMARK_MAIN();
