/*
 * Decides page reloads from two injected millisecond clocks. pageLoading stamps the wall clock's
 * local hour; reloadDue compares the current hour with that stamp and checks wall against
 * monotonic progress. Tests can supply their own clocks.
 */
#include "HourWatch.h"

#include <ctime>
#include <utility>

namespace lumivane {

namespace {

int64_t ReadClock(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

HourWatch::HourWatch()
    : HourWatch([] { return ReadClock(CLOCK_REALTIME); }, [] { return ReadClock(CLOCK_MONOTONIC); }) {}

HourWatch::HourWatch(Clock wallClock, Clock monotonicClock)
    : m_wall(std::move(wallClock)), m_monotonic(std::move(monotonicClock)) {}

int64_t HourWatch::LocalHourKey(int64_t wallMilliseconds) {
    // Floor division, so that a time before the epoch stays in its own second.
    int64_t seconds = wallMilliseconds / 1000 - (wallMilliseconds % 1000 < 0 ? 1 : 0);
    time_t t = static_cast<time_t>(seconds);
    tm local{};
    tzset();
    localtime_r(&t, &local);
    return ((static_cast<int64_t>(local.tm_year) + 1900) * 100 + local.tm_mon + 1) * 10000 +
           static_cast<int64_t>(local.tm_mday) * 100 + local.tm_hour;
}

void HourWatch::pageLoading() {
    m_loadedHour = LocalHourKey(m_wall());
}

HourWatch::Reload HourWatch::reloadDue() {
    int64_t wall = m_wall();
    int64_t monotonic = m_monotonic();
    bool jumped = false;
    if (m_started) {
        // E.g. the wall clock advanced 61000 while the monotonic clock advanced 1000, so the drift
        // of 60000 exceeds 5000 and counts as a jump. The first call only records both clocks.
        int64_t drift = (wall - m_lastWall) - (monotonic - m_lastMonotonic);
        jumped = drift > kJumpMilliseconds || drift < -kJumpMilliseconds;
    }
    m_started = true;
    m_lastWall = wall;
    m_lastMonotonic = monotonic;
    if (m_loadedHour < 0) {
        return Reload::None; // nothing loaded yet
    }
    // A new hour takes precedence over a jump in the same call.
    if (LocalHourKey(wall) != m_loadedHour) {
        return Reload::NewHour;
    }
    return jumped ? Reload::ClockJumped : Reload::None;
}

} // namespace lumivane
