/*
 * Holds the fixed lookup tables of the settings code: nine entries per position or effect list
 * item, and one colour and one caption per slot. Also defines MakeItAString, which formats an
 * integer in decimal.
 */
#include "lumivane/WallpaperSettings.h"

namespace lumivane {

const std::array<const char*, 9> kPositionCaptions = {"左上", "上", "右上", "左", "中央", "右", "左下", "下", "右下"};
// Position index i takes column i % 3 here and row i / 3 in the vertical table, so index 5 gives
// 'Right' and 'middle'.
const std::array<const char*, 9> kHorizontalAlignTexts = {"'Left'",  "'Center'", "'Right'",  "'Left'", "'Center'",
                                                          "'Right'", "'Left'",   "'Center'", "'Right'"};
const std::array<const char*, 9> kVerticalAlignTexts = {"'top'",    "'top'",    "'top'",    "'middle'", "'middle'",
                                                        "'middle'", "'bottom'", "'bottom'", "'bottom'"};
const std::array<const char*, 9> kEffectCaptions = {
    "なし",   "グレースケール",   "２階調化", "セピア",      "オーシャンブルー",
    "ぼかし", "ギザギザモザイク", "エンボス", "ネガポジ反転"};
const std::array<ColorValue, kSlotCount> kSlotColors = {11268528, 8454143, 7829503, 7841023, 16758639};
const std::array<const char*, kSlotCount> kSlotCaptions = {"画像１", "画像２", "画像３", "画像４", "画像５"};

std::string MakeItAString(int32_t value) {
    return std::to_string(value);
}

} // namespace lumivane
