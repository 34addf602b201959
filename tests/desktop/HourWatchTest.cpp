#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "HourWatch.h"

namespace lumivane {
namespace {

// Milliseconds since the epoch of a UTC date and time.
int64_t Utc(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t)) * 1000 + ms;
}

class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
            m_had = true;
        }
        Set(zone);
    }
    ~ZoneScope() {
        if (m_had) {
            Set(m_old.c_str());
        } else {
            unsetenv("TZ");
            tzset();
        }
    }
    static void Set(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

// A host's view of time: the wall clock and the monotonic clock move together unless a step says
// otherwise.
struct Clocks {
    int64_t wall = 0;
    int64_t monotonic = 1000000;
    HourWatch watch{[this] { return wall; }, [this] { return monotonic; }};
    void advance(int64_t ms) {
        wall += ms;
        monotonic += ms;
    }
};

struct Step {
    enum Kind { Load, Advance, SetWall, Zone } kind;
    int64_t value = 0; // milliseconds, or a wall time for SetWall
    const char* zone = nullptr;
};

struct Case {
    const char* name;
    const char* zone;
    int64_t start;
    std::vector<Step> steps;
    HourWatch::Reload expected; // reloadDue() after the steps
};

class HourWatchCases : public ::testing::TestWithParam<Case> {};

TEST_P(HourWatchCases, DecidesTheReload) {
    const Case& c = GetParam();
    ZoneScope zone(c.zone);
    Clocks clocks;
    clocks.wall = c.start;
    EXPECT_EQ(clocks.watch.reloadDue(), HourWatch::Reload::None); // the first call only starts the watch
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::Load:
            clocks.watch.pageLoading();
            break;
        case Step::Advance:
            clocks.advance(step.value);
            break;
        case Step::SetWall:
            clocks.wall = step.value;
            clocks.monotonic += 1000;
            break;
        case Step::Zone:
            ZoneScope::Set(step.zone);
            break;
        }
    }
    EXPECT_EQ(clocks.watch.reloadDue(), c.expected);
}

constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr HourWatch::Reload kNone = HourWatch::Reload::None;
constexpr HourWatch::Reload kNewHour = HourWatch::Reload::NewHour;
constexpr HourWatch::Reload kJumped = HourWatch::Reload::ClockJumped;

const Case kCases[] = {
    {"NothingLoadedYet", "UTC", Utc(2026, 12, 15, 9, 59, 59), {{Step::Advance, 2 * kSecond}}, kNone},
    {"SameHour", "UTC", Utc(2026, 12, 15, 10, 0, 0, 500), {{Step::Load}, {Step::Advance, 59 * kMinute}}, kNone},
    {"NextHourBegins", "UTC", Utc(2026, 12, 15, 10, 59, 58), {{Step::Load}, {Step::Advance, 2 * kSecond}}, kNewHour},
    {"NextDaySameHour",
     "UTC",
     Utc(2026, 12, 15, 10, 0, 0),
     {{Step::Load}, {Step::Advance, 24 * 60 * kMinute}},
     kNewHour},
    // The page reloaded itself at the top of the hour: no second reload for the same boundary.
    {"PageReloadedItself",
     "UTC",
     Utc(2026, 12, 15, 10, 59, 59),
     {{Step::Load}, {Step::Advance, 1200}, {Step::Load}, {Step::Advance, 1000}},
     kNone},
    // The hour is local: 9:59 UTC is 14:59 in UTC+5, whose hour ends at 10:00 UTC as well, while
    // 9:29 UTC + 31 minutes is only a half-hour boundary in a zone like UTC+5:30.
    {"LocalHourInUtcPlus5",
     "Etc/GMT-5",
     Utc(2026, 12, 15, 9, 59, 0),
     {{Step::Load}, {Step::Advance, kMinute}},
     kNewHour},
    {"HalfHourZone", "Asia/Kolkata", Utc(2026, 12, 15, 9, 59, 0), {{Step::Load}, {Step::Advance, kMinute}}, kNone},
    {"HalfHourZoneBoundary",
     "Asia/Kolkata",
     Utc(2026, 12, 15, 10, 29, 59),
     {{Step::Load}, {Step::Advance, kSecond}},
     kNewHour},
    // Clock steps within the hour (a wake from sleep, the clock set by hand) reload at once.
    {"WallClockJumpedForward",
     "UTC",
     Utc(2026, 12, 15, 10, 5, 0),
     {{Step::Load}, {Step::SetWall, Utc(2026, 12, 15, 10, 45, 0)}},
     kJumped},
    {"WallClockJumpedBack",
     "UTC",
     Utc(2026, 12, 15, 10, 45, 0),
     {{Step::Load}, {Step::SetWall, Utc(2026, 12, 15, 10, 5, 0)}},
     kJumped},
    {"SmallDriftIsNoJump",
     "UTC",
     Utc(2026, 12, 15, 10, 5, 0),
     {{Step::Load}, {Step::SetWall, Utc(2026, 12, 15, 10, 5, 4)}},
     kNone},
    // Summer time begins in Berlin at 1:00 UTC on 2026-03-29: 1:59:59 CET is followed by 3:00 CEST.
    {"SummerTimeBegins",
     "Europe/Berlin",
     Utc(2026, 3, 29, 0, 59, 59),
     {{Step::Load}, {Step::Advance, kSecond}},
     kNewHour},
    // Summer time ends at 1:00 UTC on 2026-10-25: 2:59:59 CEST is followed by 2:00 CET, the same hour
    // of the clock, so the band stays and nothing reloads.
    {"SummerTimeEnds", "Europe/Berlin", Utc(2026, 10, 25, 0, 59, 59), {{Step::Load}, {Step::Advance, kSecond}}, kNone},
    // A new time zone in force changes the local hour without any clock step.
    {"TimeZoneChanged",
     "UTC",
     Utc(2026, 12, 15, 10, 5, 0),
     {{Step::Load}, {Step::Zone, 0, "Etc/GMT-5"}, {Step::Advance, kSecond}},
     kNewHour},
};

INSTANTIATE_TEST_SUITE_P(HourWatch, HourWatchCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(HourWatch, ReloadsOncePerBoundaryWhenTheHostReloads) {
    ZoneScope zone("UTC");
    Clocks clocks;
    clocks.wall = Utc(2026, 12, 15, 10, 59, 55);
    clocks.watch.pageLoading();
    int reloads = 0;
    for (int second = 0; second < 20; ++second) {
        if (clocks.watch.reloadDue() != HourWatch::Reload::None) {
            ++reloads;
            clocks.watch.pageLoading();
        }
        clocks.advance(kSecond);
    }
    EXPECT_EQ(reloads, 1);
}

TEST(HourWatch, LocalHourKeyReadsDateAndHour) {
    ZoneScope zone("Etc/GMT-5");
    EXPECT_EQ(HourWatch::LocalHourKey(Utc(2026, 12, 31, 20, 30, 0)), 2027010101);
    EXPECT_EQ(HourWatch::LocalHourKey(Utc(1969, 12, 31, 18, 59, 59, 500)), 1969123123);
}

} // namespace
} // namespace lumivane
