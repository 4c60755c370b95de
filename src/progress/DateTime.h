#pragma once
// A date and time as the save format knows it: ticks of 100 nanoseconds since 00:00:00 on
// 1 January of year 1, and a kind (unspecified, universal or local time).
//
// The 64-bit binary form: bits 0-61 hold the ticks, bits 62-63 the kind (bit 62 universal,
// bit 63 local). A local time is stored with the ticks of the same instant in universal time
// (local ticks minus the local offset; a negative result is stored as 2^62 plus the result)
// and is turned back into local time with the local offset when read.
#include <cstdint>
#include <optional>

enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    DateTime() = default;
    DateTime(int64_t t, DateTimeKind k) : ticks(t), kind(k) {}
    static DateTime UtcNow();
    static DateTime Now();
    // Civil date and time (no validation beyond what the ticks can hold).
    static DateTime FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind);

    int64_t ToBinary() const;
    // False when the ticks of `data` lie outside year 1 to year 9999.
    static bool TryFromBinary(int64_t data, DateTime& out);

    bool operator==(const DateTime&) const = default;
};

// The local time zone's offset from universal time, in ticks.
class LocalTimeZone {
public:
    static int64_t OffsetAtUtc(int64_t utcTicks);
    static int64_t OffsetAtLocal(int64_t localTicks);
    // A fixed offset in place of the system's zone (tests); nullopt restores the system's.
    static void SetFixedOffsetForTests(std::optional<int64_t> offsetSeconds);
};
