#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <stb_truetype.h>

#include "platform/core/Log.h"

namespace {
constexpr int kAtlasSize = 1024;
const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Shelf packer over the shared atlas.
struct AtlasPacker {
    int x = 1, y = 1, shelf = 0;
    bool Place(int w, int h, int& outX, int& outY) {
        if (x + w + 1 > kAtlasSize) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        if (y + h + 1 > kAtlasSize) return false;
        outX = x;
        outY = y;
        x += w + 1;
        shelf = std::max(shelf, h);
        return true;
    }
};

AtlasPacker& Packer() {
    static AtlasPacker p;
    return p;
}

bool ReadAll(const std::string& path, std::vector<unsigned char>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (n <= 0) {
        std::fclose(f);
        return false;
    }
    out.resize(static_cast<size_t>(n));
    size_t got = std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    return got == out.size();
}

Vector2 MeasureWithFont(std::string_view text, float fontSize, bool bold) {
    Font* font = Font::Default(bold);
    if (!font) return {0, 0};
    return font->Measure(text, fontSize);
}
}  // namespace

struct Font::Impl {
    stbtt_fontinfo info;
    float emScale = 1;  // font units to ems
};

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path) {
    std::unique_ptr<Font> font(new Font());
    if (!ReadAll(path, font->data_)) return nullptr;
    font->impl_ = std::make_unique<Impl>();
    int offset = stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, font->data_.data(), offset)) return nullptr;
    font->impl_->emScale = stbtt_ScaleForMappingEmToPixels(&font->impl_->info, 1.0f);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font->impl_->info, &ascent, &descent, &gap);
    font->ascent_ = ascent * font->impl_->emScale;
    font->descent_ = -descent * font->impl_->emScale;
    font->lineGap_ = 0;  // DejaVu's gap is 0; lines sit at ascent + descent
    return font;
}

Font* Font::Default(bool bold) {
    static std::unique_ptr<Font> regular, boldFont;
    static bool triedRegular = false, triedBold = false;
    std::unique_ptr<Font>& slot = bold ? boldFont : regular;
    bool& tried = bold ? triedBold : triedRegular;
    if (!tried) {
        tried = true;
        slot = Load(std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"));
        if (!slot) Log::Warning(std::string("Font not found in ") + kFontDir + " (install fonts-dejavu-core)");
    }
    if (!slot && bold) return Default(false);
    return slot.get();
}

Texture& Font::Atlas() {
    static Texture atlas(kAtlasSize, kAtlasSize, TextureFormat::R8);
    return atlas;
}

void Font::InstallTextMeasure() {
    if (Default(false)) Draw2D::SetTextMeasure(&MeasureWithFont);
}

uint32_t Font::NextCodepoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

float Font::AdvanceEm(uint32_t cp) const {
    auto it = advances_.find(cp);
    if (it != advances_.end()) return it->second;
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &adv, &lsb);
    float em = adv * impl_->emScale;
    advances_.emplace(cp, em);
    return em;
}

Vector2 Font::Measure(std::string_view text, float size) const {
    float widest = 0, line = 0;
    int lines = 1;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        line += AdvanceEm(cp);
    }
    widest = std::max(widest, line);
    return {widest * size, lines * (ascent_ + descent_ + lineGap_) * size};
}

const Glyph& Font::GetGlyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    const float bakeScale = impl_->emScale * kBakeSize;
    g.advance = AdvanceEm(cp) * kBakeSize;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = nullptr;
    if (cp != ' ' && cp != '\n' && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0)
        sdf = stbtt_GetCodepointSDF(&impl_->info, bakeScale, static_cast<int>(cp), kPadding, 128,
                                    128.0f / kPadding, &w, &h, &xoff, &yoff);
    int ax, ay;
    if (sdf && w > 0 && h > 0 && Packer().Place(w, h, ax, ay)) {
        Texture& atlas = Atlas();
        auto& px = atlas.Pixels();
        for (int row = 0; row < h; ++row)
            std::copy(sdf + row * w, sdf + row * w + w, px.begin() + (static_cast<size_t>(ay + row) * kAtlasSize + ax));
        atlas.MarkChanged();
        g.blank = false;
        // stb gives the box's top-left offset with y down; flip to y up about the baseline.
        g.x0 = float(xoff);
        g.x1 = float(xoff + w);
        g.y1 = float(-yoff);
        g.y0 = float(-yoff - h);
        g.uv = Rect(float(ax) / kAtlasSize, 1.0f - float(ay + h) / kAtlasSize, float(w) / kAtlasSize,
                    float(h) / kAtlasSize);
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return glyphs_.emplace(cp, g).first->second;
}

void Font::Layout(std::string_view text, float size, Draw2DAlign align, Vector2 box, std::vector<GlyphQuad>& out) {
    if (size <= 0 || text.empty()) return;
    const float k = size / kBakeSize;
    const float lineH = LineHeight(size);
    int lines = 1;
    for (char c : text)
        if (c == '\n') ++lines;
    int a = static_cast<int>(align);
    int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    float blockH = lines * lineH;
    float top = row == 0 ? box.y : row == 1 ? (box.y + blockH) * 0.5f : blockH;
    size_t start = 0;
    for (int li = 0; li < lines; ++li) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        float width = Measure(line, size).x;
        float x = col == 0 ? 0 : col == 1 ? (box.x - width) * 0.5f : box.x - width;
        float baseline = top - Ascent(size) - li * lineH;
        for (size_t i = 0; i < line.size();) {
            uint32_t cp = NextCodepoint(line, i);
            const Glyph& g = GetGlyph(cp);
            if (!g.blank)
                out.push_back({{x + g.x0 * k, baseline + g.y0 * k}, {x + g.x1 * k, baseline + g.y1 * k}, g.uv});
            x += AdvanceEm(cp) * size;
        }
        start = end + 1;
    }
}
