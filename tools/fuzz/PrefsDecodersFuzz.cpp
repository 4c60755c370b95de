// libFuzzer target for the decoders of stored values: flags, dates (decimal text of the
// binary form), and the structured values the game stores as JSON (the skipped levels, the
// equipped items). Each decoder must accept or refuse any input without crashing, and what
// it accepts must write back to a form that decodes to the same value.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/JsonWriter.h"
#include "platform/core/Log.h"
#include "progress/DateTime.h"
#include "progress/PrefsEncoding.h"
#include "shop/ShopEquippedItems.h"

namespace {
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "round trip failed: %s\n", what);
    std::abort();
}

void Flags(const uint8_t* data, size_t size) {
    if (size < 4) return;
    int32_t stored;
    std::memcpy(&stored, data, 4);
    bool a = PrefsEncoding::DecodeFlag(stored, false), b = PrefsEncoding::DecodeFlag(stored, true);
    if (stored != PrefsEncoding::BoolUndefined && a != b) Fail("flag depends on the default");
    if (stored == 1 && !a) Fail("1 must read as true");
}

void Dates(std::string_view text) {
    DateTime date;
    if (!PrefsEncoding::TryDecodeDate(text, date)) return;
    if (date.ticks < 0 || date.ticks > DateTime::MaxTicks) Fail("decoded ticks out of range");
    if (date.kind == DateTimeKind::Local) return;  // local times shift with the zone's rules
    DateTime again;
    if (!PrefsEncoding::TryDecodeDate(PrefsEncoding::EncodeDate(date), again) || !(again == date)) Fail("date");
}

template <class T>
void Structured(std::string_view text) {
    T value{};
    if (!FromJsonText(text, value)) return;
    std::string written = ToJsonText(value);
    T again{};
    if (!FromJsonText(written, again)) Fail("written JSON does not parse");
    if (ToJsonText(again) != written) Fail("JSON value changed");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    LocalTimeZone::SetFixedOffsetForTests(5 * 3600 + 1800);
    Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Flags(data, size);
    Dates(text);
    Structured<std::vector<int32_t>>(text);
    Structured<ShopEquippedItems>(text);
    return 0;
}
