#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lumivane {

constexpr int kSlotCount = 5;
constexpr int kSplitterCount = 4;

// A colour value: red in bits 0-7, green in bits 8-15, blue in bits 16-23 (white is 16777215).
using ColorValue = int32_t;

// One picture slot (slot 1 to 5 are slots[0] to slots[4]).
struct ImageSlot {
    bool enabled = false;
    std::string fileName; // as the user entered it
    std::string sizeX;    // text; digits or empty for the picture's own size
    std::string sizeY;
    int32_t position = 0; // SlotPosition index 0..8, -1 when nothing is selected
    int32_t effect = 0;   // ImageEffect index 0..8, -1 when nothing is selected
};

struct TimeBand {
    std::string caption;    // "画像１" .. "画像５"
    ColorValue color = 0;   // the slot colour of the band's slot
    std::string slotNumber; // "1" .. "5", not stored
};

// The whole configuration, in the state the window holds it before the settings are loaded.
struct WallpaperSettings {
    std::array<ImageSlot, kSlotCount> slots{};
    ColorValue backgroundColor = 16777215;
    bool notUseTaskbar = false;
    bool resetEnabled = false;
    std::string resetSeconds;

    int32_t enabledCount = 0;
    std::array<int32_t, kSplitterCount> splitters{0, 0, 0, 0};
    std::array<TimeBand, kSlotCount> bands{};

    // The slot (1..5) whose radio button is selected; not stored.
    int selectedRadio = 1;
};

// The nine positions: captions and the alignment texts the page uses (single quotes included).
extern const std::array<const char*, 9> kPositionCaptions;
extern const std::array<const char*, 9> kHorizontalAlignTexts; // "'Left'", "'Center'", "'Right'" ...
extern const std::array<const char*, 9> kVerticalAlignTexts;   // "'top'", "'middle'", "'bottom'" ...
// The nine effect captions, index 0 "なし" .. 8 "ネガポジ反転".
extern const std::array<const char*, 9> kEffectCaptions;
// The slot colours of slot 1..5 (index 0..4).
extern const std::array<ColorValue, kSlotCount> kSlotColors;
// "画像１" .. "画像５" (index 0..4).
extern const std::array<const char*, kSlotCount> kSlotCaptions;

// Decimal text of value: no padding or grouping, "-" for negative values.
std::string MakeItAString(int32_t value);

} // namespace lumivane
