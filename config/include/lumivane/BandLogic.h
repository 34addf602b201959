#pragma once

#include "lumivane/WallpaperSettings.h"

namespace lumivane {

// Brings s0..s3 into order and range for n enabled slots: a 0 in s0 becomes 1; each boundary is
// pushed above the one before it; s(j) is held at or below 25 + j - n.
void NormalizeSplitters(std::array<int32_t, kSplitterCount>& splitters, int32_t n);

// The band state part of a bar redraw: normalise with the count held now, then recount the enabled
// slots and rewrite band records 0..count-1 in slot order (later records keep what they held).
void RedrawBandState(WallpaperSettings& settings);

// The row switch of a check box (slot 1..5) whose checked state changed to `checked`: sets the
// slot's enabled flag, selects its radio button when checked, normalises with the current count and
// runs the band redraw twice, as the window does.
void SwitchSlot(WallpaperSettings& settings, int slot, bool checked);

// The hours band k covers: [BandFrom(k), BandTo(k)) for k < enabledCount.
int32_t BandFrom(const WallpaperSettings& settings, int k);
int32_t BandTo(const WallpaperSettings& settings, int k);

} // namespace lumivane
