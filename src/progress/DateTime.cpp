/*
 * Converts between clock time, civil dates and the 64-bit save form. Local times cross into the
 * binary form as universal ticks and come back through the offset of the zone in force at reading,
 * so a save moved to another zone shows the same instant at a different local hour. LocalTimeZone
 * supplies these offsets, from a process-wide fixed value when one is set.
 */
#include "progress/DateTime.h"

#include <chrono>
#include <ctime>

namespace {
constexpr uint64_t kKindUtc = 0x4000000000000000ULL;
constexpr uint64_t kKindLocal = 0x8000000000000000ULL;
// The low 62 bits are enough for the ticks, as MaxTicks is below 2^62.
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFULL;
constexpr int64_t kTicksCeiling = 0x4000000000000000LL;

// Holds seconds, not ticks; empty means the system's zone is asked.
std::optional<int64_t>& FixedOffset() {
    static std::optional<int64_t> offset;
    return offset;
}

// Days from 0001-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as months of the previous year, so a leap day falls at the year's
    // end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of a year that starts in March: 1 March gives 0, 1 January gives 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t daysFromUnix = era * 146097 + doe - 719468;
    // Shifts the origin from 1970 to year 1 by 719162 days. For 0001-01-01 the line above gives
    // 306 - 719468 = -719162, so the result is 0.
    return daysFromUnix + DateTime::UnixEpochTicks / DateTime::TicksPerDay;
}
}  // namespace

DateTime DateTime::UtcNow() {
    using namespace std::chrono;
    int64_t micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return DateTime(UnixEpochTicks + micros * 10, DateTimeKind::Utc);
}

DateTime DateTime::Now() {
    DateTime utc = UtcNow();
    return DateTime(utc.ticks + LocalTimeZone::OffsetAtUtc(utc.ticks), DateTimeKind::Local);
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
    int64_t days = DaysFromCivil(year, month, day);
    return DateTime(days * TicksPerDay + (hour * 3600LL + minute * 60LL + second) * TicksPerSecond, kind);
}

int64_t DateTime::ToBinary() const {
    if (kind == DateTimeKind::Local) {
        int64_t utcTicks = ticks - LocalTimeZone::OffsetAtLocal(ticks);
        // Midnight of year 1 at two hours ahead of universal time gives -72,000,000,000, which the
        // mask alone would not mark as negative in a documented way; adding 2^62 keeps it in the
        // top day of the range, where TryFromBinary looks for it.
        if (utcTicks < 0) utcTicks += kTicksCeiling;
        return static_cast<int64_t>((static_cast<uint64_t>(utcTicks) & kTicksMask) | kKindLocal);
    }
    uint64_t bits = static_cast<uint64_t>(ticks) & kTicksMask;
    if (kind == DateTimeKind::Utc) bits |= kKindUtc;
    return static_cast<int64_t>(bits);
}

bool DateTime::TryFromBinary(int64_t data, DateTime& out) {
    uint64_t bits = static_cast<uint64_t>(data);
    int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    if (bits & kKindLocal) {
        // Negative universal ticks were stored at the top of the range.
        if (ticks > kTicksCeiling - TicksPerDay) ticks -= kTicksCeiling;
        // The clamped copy serves only the offset lookup; the ticks themselves stay unclamped so
        // the range check below can still reject them.
        int64_t clamped = ticks < 0 ? 0 : (ticks > MaxTicks ? MaxTicks : ticks);
        ticks += LocalTimeZone::OffsetAtUtc(clamped);
        // Small times wrap around so that times of day still compare.
        if (ticks < 0) ticks += TicksPerDay;
        if (ticks < 0 || ticks > MaxTicks) return false;
        out = DateTime(ticks, DateTimeKind::Local);
        return true;
    }
    if (ticks > MaxTicks) return false;
    out = DateTime(ticks, (bits & kKindUtc) ? DateTimeKind::Utc : DateTimeKind::Unspecified);
    return true;
}

int64_t LocalTimeZone::OffsetAtUtc(int64_t utcTicks) {
    if (FixedOffset()) return *FixedOffset() * DateTime::TicksPerSecond;
    int64_t seconds = (utcTicks - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond;
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time the system cannot convert is treated as universal time.
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond;
}

int64_t LocalTimeZone::OffsetAtLocal(int64_t localTicks) {
    // The offset at the instant this local time names: guess with the offset at the same
    // ticks read as universal time, then take the offset at the guessed instant.
    int64_t guess = localTicks - OffsetAtUtc(localTicks);
    return OffsetAtUtc(guess);
}

void LocalTimeZone::SetFixedOffsetForTests(std::optional<int64_t> offsetSeconds) { FixedOffset() = offsetSeconds; }
