#pragma once

#include <cstdint>
#include <functional>

namespace lumivane {

// Decides when the desktop host reloads the wallpaper page, so that the band of the new hour takes
// over even when the page's own one-second check misses the second 0 of minute 0 (a busy or
// throttled renderer, a wake from sleep, a clock or time-zone change).
//
// The host calls pageLoading() when a load of the page starts and reloadDue() about once a second.
// A reload is due when the local hour (date and hour in the local time zone) differs from the one of
// the last load, which gives at most one reload per hour boundary however the page reloads itself,
// or when the wall clock jumped against the monotonic clock since the previous call.
class HourWatch {
public:
    // Clocks in milliseconds: the wall clock since the Unix epoch, and a monotonic clock.
    using Clock = std::function<int64_t()>;

    HourWatch();
    HourWatch(Clock wallClock, Clock monotonicClock);

    enum class Reload { None, NewHour, ClockJumped };

    void pageLoading();
    Reload reloadDue();

    // Date and hour in the local time zone as one number, e.g. 2026121509 for 9:xx on 2026-12-15.
    static int64_t LocalHourKey(int64_t wallMilliseconds);

    // A difference between the wall and the monotonic clock's progress larger than this is a jump.
    static constexpr int64_t kJumpMilliseconds = 5000;

private:
    Clock m_wall;
    Clock m_monotonic;
    int64_t m_loadedHour = -1;
    int64_t m_lastWall = 0;
    int64_t m_lastMonotonic = 0;
    bool m_started = false;
};

} // namespace lumivane
