/*
 * Gathers the frame's 2D commands from registered sources and answers text size queries. One
 * process-wide vector holds raw source pointers that it doesn't own, so a source must be removed
 * before it is destroyed. Text goes to the installed measure if there is one, otherwise to a
 * per-character width estimate.
 */
#include "platform/render/Draw2D.h"

#include <algorithm>

namespace {
std::vector<Draw2DSource*>& Sources() {
    static std::vector<Draw2DSource*> sources;
    return sources;
}

// Advance widths of DejaVu Sans in ems, by character class (close enough for layout).
Vector2 EstimateText(std::string_view text, float fontSize, bool bold) {
    float width = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // UTF-8 continuation byte
        float em = 0.6f;
        if (c == ' ')
            em = 0.318f;
        else if (c >= '0' && c <= '9')
            em = 0.636f;
        else if (c >= 'A' && c <= 'Z')
            em = 0.70f;
        else if (c >= 'a' && c <= 'z')
            em = 0.58f;
        else if (c == '.' || c == ',' || c == ':' || c == ';' || c == '!' || c == '\'' || c == '|')
            em = 0.32f;
        width += em;
    }
    // "Ab 1" sums to 0.70 + 0.58 + 0.318 + 0.636 = 2.234 em, or 22.34 px at size 10; the height is
    // one line's.
    if (bold) width *= 1.1f;
    return {width * fontSize, 1.164f * fontSize};
}

Draw2D::MeasureFn& Measure() {
    static Draw2D::MeasureFn fn = nullptr;
    return fn;
}
}  // namespace

void Draw2D::AddSource(Draw2DSource* source) {
    auto& s = Sources();
    if (source && std::find(s.begin(), s.end(), source) == s.end()) s.push_back(source);
}

void Draw2D::RemoveSource(Draw2DSource* source) {
    auto& s = Sources();
    s.erase(std::remove(s.begin(), s.end(), source), s.end());
}

void Draw2D::Collect(DrawList2D& out) {
    out.Clear();
    // The loop walks the live vector, so a source must not add or remove sources from inside
    // CollectDraw2D.
    for (Draw2DSource* source : Sources()) source->CollectDraw2D(out);
}

void Draw2D::SetTextMeasure(MeasureFn fn) { Measure() = fn; }

Vector2 Draw2D::MeasureText(std::string_view text, float fontSize, bool bold) {
    if (fontSize <= 0) return {0, 0};
    if (MeasureFn fn = Measure()) return fn(text, fontSize, bold);
    return EstimateText(text, fontSize, bold);
}
