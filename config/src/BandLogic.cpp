/*
 * Keeps the time-band state of the settings consistent: the four splitter hours are normalised
 * against the number of enabled slots, and band records are rebuilt from the enabled slots in slot
 * order. SwitchSlot is the entry for a check-box change and runs the normaliser and redraw in that
 * order; BandFrom and BandTo read a band's hour range from the normalised splitters.
 */
#include "lumivane/BandLogic.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lumivane {

void NormalizeSplitters(std::array<int32_t, kSplitterCount>& splitters, int32_t n) {
    // Hand-edited settings can hold any 32-bit values; the sums are made in 64 bits and the results
    // held within 32 bits, so the extreme values order themselves instead of wrapping around.
    std::array<int64_t, kSplitterCount> s{};
    std::copy(splitters.begin(), splitters.end(), s.begin());
    if (s[0] == 0) {
        s[0] = 1;
    }
    // Each boundary is raised to one above its predecessor; e.g. with n=3, {0,5,5,30} becomes
    // {1,5,6,30} here.
    for (int j = 0; j + 1 < kSplitterCount; ++j) {
        if (s[j] >= s[j + 1]) {
            s[j + 1] = s[j] + 1;
        }
    }
    // The caps run after the ordering pass; with n=3 they are 22, 23, 24 and 25, so {1,5,6,30}
    // ends as {1,5,6,25}.
    for (int j = 0; j < kSplitterCount; ++j) {
        const int64_t limit = 25 + int64_t{j} - int64_t{n};
        if (s[j] >= limit) {
            s[j] = limit;
        }
    }
    for (int j = 0; j < kSplitterCount; ++j) {
        splitters[j] = static_cast<int32_t>(
            std::clamp<int64_t>(s[j], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
}

void RedrawBandState(WallpaperSettings& settings) {
    // Normalises with the count from before the recount, so the second call in SwitchSlot
    // normalises with the updated count.
    NormalizeSplitters(settings.splitters, settings.enabledCount);
    int32_t count = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (!settings.slots[slot - 1].enabled) {
            continue;
        }
        // count can reach at most five, so bands[count] stays in range; records at and past the
        // final count keep their old contents.
        TimeBand& band = settings.bands[count];
        band.caption = kSlotCaptions[slot - 1];
        band.color = kSlotColors[slot - 1];
        band.slotNumber = std::string(1, static_cast<char>('0' + slot));
        ++count;
    }
    settings.enabledCount = count;
}

void SwitchSlot(WallpaperSettings& settings, int slot, bool checked) {
    if (slot < 1 || slot > kSlotCount) {
        return;
    }
    settings.slots[slot - 1].enabled = checked;
    if (checked) {
        settings.selectedRadio = slot;
    }
    NormalizeSplitters(settings.splitters, settings.enabledCount);
    RedrawBandState(settings);
    RedrawBandState(settings);
}

// Band 0 starts at hour 0; with 3 enabled and {1,5,6,25}, the bands are [0,1), [1,5) and [5,24).
int32_t BandFrom(const WallpaperSettings& settings, int k) {
    if (k <= 0) {
        return 0;
    }
    return settings.splitters[std::min(k, kSplitterCount) - 1];
}

int32_t BandTo(const WallpaperSettings& settings, int k) {
    // The last enabled band always ends at 24, whatever the splitter there holds.
    if (k >= settings.enabledCount - 1 || k >= kSplitterCount) {
        return 24;
    }
    return settings.splitters[std::max(k, 0)];
}

} // namespace lumivane
