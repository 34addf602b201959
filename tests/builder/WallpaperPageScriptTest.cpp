/*
 * Checks the page's script by running it under node for every hour of the day, so the shown slot
 * is judged by executing the script rather than by reading the generated text. Each case switches
 * on a set of slots with given boundaries and builds the page with the POSIX rules and a 1280 by
 * 1024 screen. It then passes the bytes to a helper script, which RunPage parses into one result
 * per hour. The test compares each hour's mode with the band that BandFrom and BandTo say holds
 * that hour. Cases are skipped when node is in neither fixed location.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "RunProcess.h"
#include "TempDir.h"
#include "lumivane/BandLogic.h"
#include "lumivane/WallpaperPage.h"

namespace lumivane {
namespace {

using test::TempDir;

// Looks only in two fixed places and returns an empty string when neither exists, which the test
// takes as a reason to skip.
std::string NodeProgram() {
    for (const char* path : {"/usr/bin/node", "/usr/local/bin/node"}) {
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return std::string();
}

// One hour's outcome as printed by the helper script; mode stays at -1 unless a line sets it.
struct HourResult {
    int mode = -1;
    bool reloadsOnTheHour = false;
    std::string html;
};

// Runs the page's scripts in node for every hour of the day.
std::vector<HourResult> RunPage(const std::string& node, const std::string& page) {
    TempDir dir;
    dir.write("Lumivane.htm", page);
    // The helper script is found next to this source file through __FILE__, so the run needs the
    // source tree at the path it was compiled from.
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "run_page_script.js").string();
    const auto result = test::RunProcess(node, {script, dir.file("Lumivane.htm")});
    // EXPECT rather than ASSERT: a failing run still has its output parsed, and the test's size
    // check then reports the missing hours.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<HourResult> hours;
    std::istringstream lines(result.out);
    std::string line;
    // Each line is hour, mode and reload flag separated by tabs, then the rest of the line as
    // HTML, so tabs inside the HTML survive. The hour field is read but not used: the position in
    // the vector stands for the hour, as the test indexes it. std::stoi throws on a mode that is
    // not a number.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string hour, mode, reloads;
        HourResult entry;
        std::getline(fields, hour, '\t');
        std::getline(fields, mode, '\t');
        std::getline(fields, reloads, '\t');
        std::getline(fields, entry.html);
        entry.mode = std::stoi(mode);
        entry.reloadsOnTheHour = reloads == "true";
        hours.push_back(entry);
    }
    return hours;
}

struct ScriptCase {
    const char* name;
    std::vector<int> slots;
    std::array<int32_t, 4> splitters;
};

const ScriptCase kScriptCases[] = {
    {"OneSlot", {4}, {1, 2, 3, 4}},
    {"TwoSlots", {2, 4}, {9, 18, 19, 20}},
    {"ThreeSlots", {1, 3, 5}, {6, 18, 19, 20}},
    {"FiveSlotsAtTheirLimits", {1, 2, 3, 4, 5}, {21, 22, 23, 24}},
    {"FiveSlotsEveryFewHours", {1, 2, 3, 4, 5}, {1, 5, 12, 13}},
};

class PageScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(PageScriptTest, ShowsTheSlotWhoseBandHoldsTheHour) {
    const std::string node = NodeProgram();
    if (node.empty()) {
        GTEST_SKIP() << "node is not installed";
    }
    const ScriptCase& c = GetParam();
    WallpaperSettings settings;
    RedrawBandState(settings);
    settings.splitters = c.splitters;
    for (int slot : c.slots) {
        SwitchSlot(settings, slot, true);
    }
    // Every slot gets a name that needs escaping; slot 5 is a Flash movie.
    const char* names[] = {"/p/O'Neil #1.jpg", "/p/a\\b.png", "/p/50%.gif", "/p/x&y.bmp", "/p/movie.swf"};
    // Positions 0, 2, 4, 6 and 8 give slots 1 to 5 Left, Right, Center, Left and Right, which the
    // align check recomputes as (slot index × 2) mod 3.
    for (int i = 0; i < kSlotCount; ++i) {
        settings.slots[i].fileName = names[i];
        settings.slots[i].position = i * 2;
    }
    settings.slots[0].sizeX = "640";
    const PageContext context{&PathRules::Posix(), "/opt/lv/", Rect{0, 0, 1024, 738}, Size{1280, 1024}};
    StringSink sink;
    WriteWallpaperPage(settings, context, sink);

    const auto hours = RunPage(node, sink.bytes());
    ASSERT_EQ(hours.size(), 24u);
    const char* encoded[] = {"O'Neil %231.jpg", "a%5Cb.png", "50%25.gif", "x%26y.bmp", "movie.swf"};
    for (int hour = 0; hour < 24; ++hour) {
        // A later band overrides an earlier one that also holds the hour. slotNumber is one-based
        // text, while mode is zero-based.
        int expected = -1;
        for (int k = 0; k < settings.enabledCount; ++k) {
            if (BandFrom(settings, k) <= hour && hour < BandTo(settings, k)) {
                expected = std::stoi(settings.bands[k].slotNumber) - 1;
            }
        }
        const HourResult& result = hours[hour];
        EXPECT_EQ(result.mode, expected) << "hour " << hour;
        EXPECT_TRUE(result.reloadsOnTheHour) << "hour " << hour;
        // The copy sits in the context folder's data folder under [n] plus the percent-encoded
        // name; for slot 3 that is /opt/lv/data/[3]50%25.gif.
        const std::string src = std::string("/opt/lv/data/[") + std::to_string(expected + 1) + "]" + encoded[expected];
        if (expected == 4) {
            EXPECT_NE(result.html.find("<param name=\"movie\" value=\"" + src + "\">"), std::string::npos)
                << result.html;
        } else {
            EXPECT_NE(result.html.find("<img src=\"" + src + "\" "), std::string::npos) << result.html;
        }
        // Only slot 1 carries sizeX 640, so a width attribute must appear exactly when that slot
        // is shown.
        EXPECT_EQ(result.html.find("width=\"640\"") != std::string::npos, expected == 0) << result.html;
        const char* aligns[] = {"Left", "Center", "Right"};
        EXPECT_NE(result.html.find(std::string("align=\"") + aligns[(expected * 2) % 3] + "\""), std::string::npos);
        // rfind from position 0 checks that the HTML starts with the table. The table is sized to
        // the 1280 by 1024 screen, not the work area, because notUseTaskbar is left at its
        // default.
        EXPECT_EQ(result.html.rfind("<table width=\"1280\" height=\"1024\"", 0), 0u) << result.html;
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, PageScriptTest, ::testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumivane
