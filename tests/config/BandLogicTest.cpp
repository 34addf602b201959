/*
 * Checks the band rules. NormalizeSplitters keeps the four hour boundaries in rising order within
 * limits set by a slot count, and RedrawBandState and SwitchSlot rebuild the per-band records from
 * the enabled slots. The normalisation cases run as a table with one named test each. The other
 * tests build settings with chosen slots and boundaries and read the bands back through BandFrom
 * and BandTo.
 */
#include <gtest/gtest.h>

#include <climits>

#include "lumivane/BandLogic.h"

namespace lumivane {
namespace {

using Splitters = std::array<int32_t, kSplitterCount>;

struct NormalizeCase {
    const char* name;
    Splitters before;
    int32_t n;
    Splitters after;
};

// The cases show each boundary pushed to at least one above the one before it. For count n,
// boundary i is held at or below 25 - n + i: n=5 gives tops 20..23, and n=2 lets the first reach
// 23. With count INT_MIN every boundary is held at INT_MAX rather than wrapping. With n of 1 or 2,
// a negative first boundary is left as it is.
const NormalizeCase kNormalizeCases[] = {
    {"StartUpZeros", {0, 0, 0, 0}, 0, {1, 2, 3, 4}},
    {"EmptyFileValues", {0, 1, 2, 3}, 0, {1, 2, 3, 4}},
    {"AlreadyInOrder", {6, 18, 19, 20}, 3, {6, 18, 19, 20}},
    {"FiveSlotsHeldAtLimits", {21, 22, 23, 24}, 5, {20, 21, 22, 23}},
    {"TwoSlotLimits", {23, 0, 0, 0}, 2, {23, 24, 25, 26}},
    {"EqualValuesPushed", {12, 12, 12, 12}, 2, {12, 13, 14, 15}},
    {"DraggedBelowPrevious", {6, 4, 18, 19}, 3, {6, 7, 18, 19}},
    {"DraggedPastNext", {20, 18, 19, 20}, 3, {20, 21, 22, 23}},
    {"NegativeFirstNotRaised", {-5, 2, 3, 4}, 2, {-5, 2, 3, 4}},
    {"FifthSlotWithTopAt24", {6, 12, 18, 24}, 5, {6, 12, 18, 23}},
    {"HugeFirstBoundary", {INT_MAX, 0, 0, 0}, 2, {23, 24, 25, 26}},
    {"HugeCountPullsAllDown", {1, 2, 3, 4}, INT_MAX, {25 - INT_MAX, 26 - INT_MAX, 27 - INT_MAX, 28 - INT_MAX}},
    {"VeryNegativeCountKeepsValuesWithin32Bits", {INT_MAX, 0, 0, 0}, INT_MIN, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
    {"MostNegativeBoundaries",
     {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
     1,
     {INT_MIN, INT_MIN + 1, INT_MIN + 2, INT_MIN + 3}},
};

class NormalizeSplittersTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeSplittersTest, OrdersAndLimits) {
    const NormalizeCase& c = GetParam();
    Splitters s = c.before;
    NormalizeSplitters(s, c.n);
    EXPECT_EQ(s, c.after);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, NormalizeSplittersTest, ::testing::ValuesIn(kNormalizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Slots are numbered 1 to 5 here and stored at index slot - 1. The count and bands are left for
// RedrawBandState to derive.
WallpaperSettings Enabled(std::initializer_list<int> slots, Splitters splitters) {
    WallpaperSettings settings;
    for (int slot : slots) {
        settings.slots[slot - 1].enabled = true;
    }
    settings.splitters = splitters;
    return settings;
}

TEST(RedrawBandStateTest, RewritesBandsInSlotOrder) {
    // With slots 2 and 4 and first boundary 9, band 0 runs 0-9 and band 1, the last, runs from 9
    // to 24 whatever the later boundaries hold.
    WallpaperSettings settings = Enabled({2, 4}, {9, 18, 19, 20});
    RedrawBandState(settings);
    ASSERT_EQ(settings.enabledCount, 2);
    EXPECT_EQ(settings.bands[0].caption, "画像２");
    EXPECT_EQ(settings.bands[0].color, 8454143);
    EXPECT_EQ(settings.bands[0].slotNumber, "2");
    EXPECT_EQ(settings.bands[1].caption, "画像４");
    EXPECT_EQ(settings.bands[1].color, 7841023);
    EXPECT_EQ(settings.bands[1].slotNumber, "4");
    EXPECT_EQ(settings.splitters, (Splitters{9, 18, 19, 20})) << "unused boundaries keep their values";
    EXPECT_EQ(BandFrom(settings, 0), 0);
    EXPECT_EQ(BandTo(settings, 0), 9);
    EXPECT_EQ(BandFrom(settings, 1), 9);
    EXPECT_EQ(BandTo(settings, 1), 24);
}

TEST(RedrawBandStateTest, OneSlotCoversTheWholeDay) {
    WallpaperSettings settings = Enabled({4}, {5, 6, 7, 8});
    RedrawBandState(settings);
    EXPECT_EQ(settings.enabledCount, 1);
    EXPECT_EQ(BandFrom(settings, 0), 0);
    EXPECT_EQ(BandTo(settings, 0), 24);
}

TEST(RedrawBandStateTest, NormalisesWithTheCountHeldBeforeRecounting) {
    WallpaperSettings settings = Enabled({1}, {21, 22, 23, 24});
    settings.enabledCount = 5; // as read from a settings file
    // Normalises with the stored count 5 before recounting to 1, so the boundaries are limited as
    // for five slots.
    RedrawBandState(settings);
    EXPECT_EQ(settings.splitters, (Splitters{20, 21, 22, 23}));
    EXPECT_EQ(settings.enabledCount, 1);
}

TEST(SwitchSlotTest, ThreeSlotsMakeThreeBands) {
    WallpaperSettings settings;
    // Boundaries 6 and 18 already meet the three-slot limits, so switching slots 1, 3 and 5 on
    // leaves them and gives bands 0-6, 6-18 and 18-24.
    settings.splitters = {6, 18, 0, 0};
    for (int slot : {1, 3, 5}) {
        SwitchSlot(settings, slot, true);
    }
    ASSERT_EQ(settings.enabledCount, 3);
    EXPECT_EQ(settings.splitters[0], 6);
    EXPECT_EQ(settings.splitters[1], 18);
    const std::pair<int32_t, int32_t> hours[] = {{0, 6}, {6, 18}, {18, 24}};
    const char* captions[] = {"画像１", "画像３", "画像５"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(BandFrom(settings, k), hours[k].first);
        EXPECT_EQ(BandTo(settings, k), hours[k].second);
        EXPECT_EQ(settings.bands[k].caption, captions[k]);
    }
    EXPECT_EQ(settings.bands[2].slotNumber, "5");
}

TEST(SwitchSlotTest, AllFiveHeldAtTheirLimits) {
    WallpaperSettings settings;
    settings.splitters = {21, 22, 23, 24};
    for (int slot = 1; slot <= 5; ++slot) {
        SwitchSlot(settings, slot, true);
    }
    EXPECT_EQ(settings.enabledCount, 5);
    EXPECT_EQ(settings.splitters, (Splitters{20, 21, 22, 23}));
    EXPECT_EQ(BandFrom(settings, 4), 23);
    EXPECT_EQ(BandTo(settings, 4), 24);
}

TEST(SwitchSlotTest, SwitchingOffKeepsLaterBandRecords) {
    WallpaperSettings settings;
    for (int slot : {1, 2, 3}) {
        SwitchSlot(settings, slot, true);
    }
    settings.slots[2].fileName = "keep.jpg";
    // Switching slot 3 off lowers the count to 2 but leaves bands[2] and the slot's file name as
    // they were; records past the count are not cleared.
    SwitchSlot(settings, 3, false);
    EXPECT_EQ(settings.enabledCount, 2);
    EXPECT_EQ(settings.bands[2].caption, "画像３");
    EXPECT_EQ(settings.bands[2].color, 7829503);
    EXPECT_EQ(settings.slots[2].fileName, "keep.jpg");
}

TEST(SwitchSlotTest, RadioFollowsTheLastSlotSwitchedOn) {
    WallpaperSettings settings;
    for (int slot : {1, 4, 2}) {
        SwitchSlot(settings, slot, true);
    }
    EXPECT_EQ(settings.selectedRadio, 2);
    // Switching a slot off does not move the radio selection.
    SwitchSlot(settings, 2, false);
    EXPECT_EQ(settings.selectedRadio, 2);
    // Slot 9 is outside 1 to 5 and is ignored.
    SwitchSlot(settings, 9, true);
    EXPECT_EQ(settings.enabledCount, 2) << "no such slot: nothing changes";
}

} // namespace
} // namespace lumivane
