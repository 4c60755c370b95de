#pragma once
// Text from TrueType fonts (DejaVu Sans and Sans Bold from the system's fonts-dejavu-core):
// metrics for layout, and glyphs baked on first use as signed distance fields into one shared
// atlas, so text stays crisp at any size, in 2D and in 3D.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Texture.h"

// One glyph at the bake size: its box relative to the pen on the baseline (y up) and its atlas uv.
struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float advance = 0;
    Rect uv{};  // in texture space (v up), empty for blank glyphs
    bool blank = true;
};

// A laid-out glyph: a quad in the text box's local pixels (origin bottom-left, y up).
struct GlyphQuad {
    Vector2 min, max;
    Rect uv;
};

class Font {
public:
    ~Font();
    // DejaVu Sans (or Bold), loaded on first use; null when the font files are missing.
    static Font* Default(bool bold = false);
    // The atlas every font bakes into (R8 signed distance, 128 = the glyph's edge).
    static Texture& Atlas();
    // Distance-field spread in atlas pixels and the size glyphs are baked at.
    static constexpr float kBakeSize = 44.0f;
    static constexpr int kPadding = 6;
    // Installs real metrics as the Draw2D text measure (when the font is there).
    static void InstallTextMeasure();

    static std::unique_ptr<Font> Load(const std::string& path);

    float Ascent(float size) const { return ascent_ * size; }
    float Descent(float size) const { return descent_ * size; }  // positive, below the baseline
    float LineHeight(float size) const { return (ascent_ + descent_ + lineGap_) * size; }
    // Width of the widest line and height of all lines.
    Vector2 Measure(std::string_view text, float size) const;
    const Glyph& GetGlyph(uint32_t codepoint);
    // Bakes up to `count` more glyphs of both faces' printable ASCII (the bold face first), so
    // that text shown later bakes nothing in its frame; for frames with time to spare, such as a
    // loader's. True while some are left.
    static bool BakeAhead(int count);
    // Lays `text` out in a box of `boxSize` pixels; appends to `out` (not cleared).
    void Layout(std::string_view text, float size, Draw2DAlign align, Vector2 boxSize, std::vector<GlyphQuad>& out);

    static uint32_t NextCodepoint(std::string_view text, size_t& i);

    // The glyph's signed distance field as GetGlyph bakes it: `w` x `h` bytes, top row first,
    // the box's top-left at (`xoff`, `yoff`) pixels from the pen (y down), 128 on the outline,
    // kPadding pixels of spread. False for glyphs without an outline.
    bool BakeDistanceField(uint32_t codepoint, std::vector<unsigned char>& out, int& w, int& h, int& xoff,
                           int& yoff) const;

private:
    Font() = default;
    float AdvanceEm(uint32_t cp) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    // The font file, mapped read-only (only the tables and glyphs in use become resident), or
    // read into `copy_` where it cannot be mapped.
    const unsigned char* bytes_ = nullptr;
    size_t mappedSize_ = 0;
    std::vector<unsigned char> copy_;
    float ascent_ = 0.928f, descent_ = 0.236f, lineGap_ = 0;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    mutable std::unordered_map<uint32_t, float> advances_;
};
