// The save format's encodings and the persistent values over the store.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "progress/CustomPlayerPrefs.h"
#include "progress/PrefsEncoding.h"
#include "progress/PrefsReactiveProperty.h"

namespace {

// The values have a gap, so the third enumerator is stored as 11 and a position such as 2 or 3
// can't pass for it.
enum class ItemTypeForTest { A = 1, B = 2, C = 11 };

// gtest builds a new fixture for each test, so no entry or log line carries over. Members are
// initialised in declaration order: the engine has to come before `store`, which is bound to the
// store current at that moment.
class Prefs : public ::testing::Test {
protected:
    Engine engine;  // a fresh, empty in-memory store
    MemoryLogSink log;
    KeyValueStore& store = Storage::Current();
};

// Reading has three outcomes: an absent key or 1010 gives the default, 1 gives true, and another
// integer gives false even when the default is true. Stored 2 with default true therefore reads as
// false.
TEST_F(Prefs, FlagsReadTheMarkerAsAbsentAndOnlyOneAsTrue) {
    struct Case {
        bool write;
        int stored;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {false, 0, false, false}, {false, 0, true, true},      // never written
        {true, 1010, true, true}, {true, 1010, false, false},  // the marker reads as absent
        {true, 1, false, true},   {true, 0, true, false},     {true, 2, true, false}, {true, -1, true, false},
    };
    for (const Case& c : cases) {
        // Clearing first keeps the previous row's value from standing in for a key that was never
        // written.
        store.DeleteAll();
        if (c.write) store.SetInt("flag", c.stored);
        EXPECT_EQ(CustomPlayerPrefs::GetBool("flag", c.defaultValue), c.expected)
            << "stored " << c.stored << " default " << c.defaultValue;
    }
    store.SetString("flag", "1");  // another entry type: the default
    EXPECT_TRUE(CustomPlayerPrefs::GetBool("flag", true));
    CustomPlayerPrefs::SetBool("flag", true);
    // The fallback -5 is neither encoding of a flag, so a missing entry can't pass for a written 1
    // or 0.
    EXPECT_EQ(store.GetInt("flag", -5), 1);
    CustomPlayerPrefs::SetBool("flag", false);
    EXPECT_EQ(store.GetInt("flag", -5), 0);
}

// Constructing and reading the property leave the store empty; the first Set creates the entry.
// The second object shows that a stored 0 wins over a default of true.
TEST_F(Prefs, BoolValueWithDefaultTrueWritesNothingUntilSet) {
    BoolPrefsReactiveProperty flag("is_first_launch", true);
    EXPECT_TRUE(flag.Value());
    EXPECT_EQ(store.Count(), 0);
    flag.Set(false);
    EXPECT_EQ(store.GetInt("is_first_launch", 99), 0);
    BoolPrefsReactiveProperty again("is_first_launch", true);
    EXPECT_FALSE(again.Value());
}

// The callback reads the store while it is being notified, so equal contents in both vectors prove
// that the write came first.
TEST_F(Prefs, IntValueWritesBeforeNotifyingAndSkipsEqualAssignments) {
    store.SetInt("coins_count", 100);
    IntPrefsReactiveProperty coins("coins_count", 5);
    EXPECT_EQ(coins.Value(), 100);
    std::vector<int> seen, storedWhenSeen;
    // Subscribing calls back at once with the current value, which is the first 100 in `seen`. The
    // plain `coins = 100` adds nothing, the forced set adds the second 100, and 240 is the third
    // entry.
    auto sub = coins.Subscribe([&](const int& v) {
        seen.push_back(v);
        storedWhenSeen.push_back(store.GetInt("coins_count", -1));
    });
    store.DeleteKey("coins_count");  // to see whether an equal assignment writes
    coins = 100;
    EXPECT_FALSE(store.HasKey("coins_count"));
    // The forced set skips the equality check, so it brings the deleted key back although the
    // value is unchanged.
    coins.SetValueAndForceNotify(100);
    EXPECT_EQ(store.GetInt("coins_count", -1), 100);
    coins = 240;
    EXPECT_EQ(seen, (std::vector<int>{100, 100, 240}));
    EXPECT_EQ(storedWhenSeen, (std::vector<int>{100, 100, 240}));
    // The callback refers to vectors that are destroyed before `coins`, so the subscription ends
    // while they still exist.
    sub->Dispose();
}

// 0.5 and 0.25 are exact in binary, so the floats can be compared with plain equality.
TEST_F(Prefs, OtherKindsRoundTrip) {
    FloatPrefsReactiveProperty volume("volume", 0.5f);
    StringPrefsReactiveProperty name("name", "none");
    EnumPrefsReactiveProperty<ItemTypeForTest> kind("kind", ItemTypeForTest::B);
    EXPECT_EQ(volume.Value(), 0.5f);
    EXPECT_EQ(name.Value(), "none");
    EXPECT_EQ(kind.Value(), ItemTypeForTest::B);
    volume = 0.25f;
    name = "Classic";
    kind = ItemTypeForTest::C;
    EXPECT_EQ(store.GetFloat("volume", 0), 0.25f);
    EXPECT_EQ(store.GetString("name", ""), "Classic");
    EXPECT_EQ(store.GetInt("kind", 0), 11);
    // The default here is B, so reading C shows that the value came from the stored 11.
    EXPECT_EQ((EnumPrefsReactiveProperty<ItemTypeForTest>("kind", ItemTypeForTest::B).Value()), ItemTypeForTest::C);
}

TEST_F(Prefs, JsonValueRoundTripsAndFallsBackOnEmptyOrBadText) {
    using Levels = JsonSerializePrefsReactiveProperty<std::vector<int32_t>>;
    const std::vector<int32_t> fallback{42};
    // Empty text counts as no value: the fallback is returned and nothing is logged.
    store.SetString("skipped_levels", "");
    EXPECT_EQ(Levels("skipped_levels", fallback).Value(), fallback);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    Levels skipped("skipped_levels", {});
    skipped.Edit().push_back(3);
    skipped.Edit().push_back(12);
    // Edit changes the held vector in place, so there is no differing value to assign; the forced
    // set writes the text whatever the comparison says.
    skipped.SetValueAndForceNotify(skipped.Value());
    EXPECT_EQ(store.GetString("skipped_levels", ""), "[3,12]");
    EXPECT_EQ(Levels("skipped_levels", {}).Value(), (std::vector<int32_t>{3, 12}));

    // Text that does not parse, or JSON of another shape: the default, one warning each, and
    // the entry stays as it is.
    for (const char* bad : {"[3,12", "{\"a\":1}", "[\"3\"]", "[1.5]", "[4294967296]", "nul"}) {
        // Clearing the log ties the count of 1 to this text alone. Among the texts, 4294967296 is
        // 2^32, which would become 0 if it were simply narrowed to int32_t.
        log.Clear();
        store.SetString("skipped_levels", bad);
        EXPECT_EQ(Levels("skipped_levels", fallback).Value(), fallback) << bad;
        EXPECT_EQ(log.Count(LogLevel::Warning, "skipped_levels"), 1) << bad;
        EXPECT_EQ(store.GetString("skipped_levels", ""), bad);
    }
}

// The two top bits of the 64-bit form hold the kind and the lower 62 the ticks: bit 62 marks Utc,
// bit 63 Local, and neither marks Unspecified.
TEST(DateEncoding, BinaryFormMatchesTheSaveFormat) {
    LocalTimeZone::SetFixedOffsetForTests(3 * 3600);  // UTC+3
    DateTime utc = DateTime::FromCivil(2020, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    // 737424 days since the start of year 1, at 864000000000 ticks of 100 ns a day.
    EXPECT_EQ(utc.ticks, 637134336000000000LL);
    EXPECT_EQ(utc.ToBinary(), 637134336000000000LL + (1LL << 62));
    DateTime unspecified(utc.ticks, DateTimeKind::Unspecified);
    EXPECT_EQ(unspecified.ToBinary(), 637134336000000000LL);
    // A local time is stored as the universal instant with bit 63 set.
    DateTime local(utc.ticks, DateTimeKind::Local);
    // Midnight at UTC+3 is 21:00 UTC the day before, so 108000000000 ticks are taken off before
    // the bit is set. The comparison is unsigned because bit 63 is the sign bit of int64_t.
    EXPECT_EQ(static_cast<uint64_t>(local.ToBinary()),
              static_cast<uint64_t>(utc.ticks - 3 * 3600 * DateTime::TicksPerSecond) | 0x8000000000000000ULL);
    // An early local time whose universal instant is before year 1 wraps to 2^62 + result.
    DateTime early(3600 * DateTime::TicksPerSecond, DateTimeKind::Local);
    // 01:00 on the first day less 3 hours is -2 hours, or -72000000000 ticks; adding 2^62 keeps
    // the kind bits clear of the negative sign.
    EXPECT_EQ(static_cast<uint64_t>(early.ToBinary()),
              static_cast<uint64_t>((1LL << 62) - 2 * 3600 * DateTime::TicksPerSecond) | 0x8000000000000000ULL);
    for (const DateTime& d : {utc, unspecified, local, early, DateTime(DateTime::MaxTicks, DateTimeKind::Utc)}) {
        DateTime back;
        ASSERT_TRUE(DateTime::TryFromBinary(d.ToBinary(), back));
        EXPECT_EQ(back, d);
    }
    DateTime ignored;
    // With both kind bits clear this is an Unspecified date one tick past the last valid one, so
    // decoding refuses it.
    EXPECT_FALSE(DateTime::TryFromBinary(DateTime::MaxTicks + 1, ignored));
    // The offset is shared by the whole process; nullopt removes it for the tests that follow.
    LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
}

TEST_F(Prefs, DatesRoundTripAndBadTextGivesTheDefault) {
    DateTime when = DateTime::FromCivil(2026, 12, 22, 19, 45, 0, DateTimeKind::Utc);
    CustomPlayerPrefs::SetDate("last_bonus", when);
    EXPECT_EQ(store.GetString("last_bonus", ""), std::to_string(when.ToBinary()));
    DateTimePrefsReactiveProperty prop("last_bonus", DateTime());
    EXPECT_EQ(prop.Value(), when);
    EXPECT_EQ(prop.Value().kind, DateTimeKind::Utc);

    DateTime fallback = DateTime::FromCivil(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    store.SetString("last_bonus", "");
    EXPECT_EQ(CustomPlayerPrefs::GetDate("last_bonus", fallback), fallback);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // Most of these fail as numbers. 3155378976000000000 parses, but is one tick past MaxTicks and
    // fails as a date.
    for (const char* bad : {"12ab", " 5", "+5", "-", "99999999999999999999", "3155378976000000000", "1e9"}) {
        log.Clear();
        store.SetString("last_bonus", bad);
        EXPECT_EQ(CustomPlayerPrefs::GetDate("last_bonus", fallback), fallback) << bad;
        EXPECT_EQ(log.Count(LogLevel::Warning, "last_bonus"), 1) << bad;
        EXPECT_EQ(store.GetString("last_bonus", ""), bad);
    }
}

// The limits are tested on both sides. INT64_MIN has a magnitude one above INT64_MAX, so digits
// gathered as a positive int64_t and then negated would overflow.
TEST(PrefsDecoding, SignedDecimalIsStrict) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    } cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"007", true, 7},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"", false, 0},
        {"--1", false, 0},
        {"1 ", false, 0},
    };
    for (const Case& c : cases) {
        int64_t v = -1;
        EXPECT_EQ(PrefsEncoding::TryParseInt64(c.text, v), c.ok) << c.text;
        // The output is compared only after success; the test sets no rule for what a failed parse
        // leaves in it.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
