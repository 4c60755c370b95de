#pragma once
// Decoding of the stored forms that the save format gives flags and dates. Each decoder takes
// whatever the store holds and never fails loudly: a form it does not accept gives `false`
// (the caller then uses its default).
#include <cstdint>
#include <string>
#include <string_view>

#include "progress/DateTime.h"

namespace PrefsEncoding {
// The integer passed as the default when reading a flag: getting it back means no entry.
constexpr int32_t BoolUndefined = 1010;

// A flag read with BoolUndefined as the integer default: BoolUndefined gives `defaultValue`,
// 1 gives true, any other integer false.
bool DecodeFlag(int32_t stored, bool defaultValue);
// Signed decimal: an optional minus sign and ASCII digits, nothing else, within 64 bits.
bool TryParseInt64(std::string_view text, int64_t& out);
// The date written as its binary form in decimal text.
std::string EncodeDate(const DateTime& date);
bool TryDecodeDate(std::string_view text, DateTime& out);
}  // namespace PrefsEncoding
