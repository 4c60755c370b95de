/*
 * Turns stored integers and decimal text back into flags and dates; a date must pass the strict
 * integer parser before DateTime judges its binary value.
 */
#include "progress/PrefsEncoding.h"

namespace PrefsEncoding {

bool DecodeFlag(int32_t stored, bool defaultValue) {
    if (stored == BoolUndefined) return defaultValue;
    return stored == 1;
}

bool TryParseInt64(std::string_view text, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size()) return false;
    // Accumulate as a negative number so that INT64_MIN fits.
    int64_t value = 0;
    constexpr int64_t kMin = INT64_MIN;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        int digit = c - '0';
        // Tested before multiplying, so the next line cannot overflow: from -922337203685477580 a
        // digit 8 passes and lands exactly on INT64_MIN, while 9 is refused.
        if (value < (kMin + digit) / 10) return false;
        value = value * 10 - digit;
    }
    if (!negative) {
        // INT64_MIN has no positive counterpart, so unsigned 9223372036854775808 is refused.
        if (value == kMin) return false;
        value = -value;
    }
    out = value;
    return true;
}

std::string EncodeDate(const DateTime& date) { return std::to_string(date.ToBinary()); }

bool TryDecodeDate(std::string_view text, DateTime& out) {
    int64_t binary;
    if (!TryParseInt64(text, binary)) return false;
    return DateTime::TryFromBinary(binary, out);
}

}  // namespace PrefsEncoding
