/*
 * Turns UTF-8 text into textured quads. A font file is mapped or read into memory; on a glyph's
 * first use its outline is cut into segments, rendered as a signed distance field at one bake size
 * and packed into an atlas that both faces share. Layout then scales the cached metrics to
 * whatever size is asked for, so a glyph is baked once per font, not once per size. The atlas,
 * packer and scratch buffers are unlocked statics, so calls that bake belong on one thread.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <stb_truetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/assets/Content.h"
#include "platform/core/Log.h"

namespace {
// 1024 x 512: both faces' whole printable ASCII at the bake size fills about three quarters of
// it (a minute of play bakes 40 glyphs, 95 rows); a square atlas held 0.5 MB more here and as
// much again in the driver.
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 512;
const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Shelf packer over the shared atlas.
struct AtlasPacker {
    // The next free corner and the tallest glyph of the current row. One texel stays empty around
    // each glyph so that filtering doesn't pick up a neighbour: a glyph 30 wide placed at x = 1
    // moves x to 32. At x = 1000 the same glyph would need 1031 texels, so it opens a new row
    // below the tallest one. Space is never given back.
    int x = 1, y = 1, shelf = 0;
    bool Place(int w, int h, int& outX, int& outY) {
        if (x + w + 1 > kAtlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        if (y + h + 1 > kAtlasHeight) return false;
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

// Fails on an empty file as well as on a short read, so a true result means `out` holds the whole
// file.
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

// The outline flattened to line segments in bitmap pixels (y down); curves are cut finely
// enough that the distances below are off by well under a hundredth of a pixel.
struct Segment {
    float x0, y0, x1, y1;
};

void Flatten(const stbtt_vertex* verts, int count, float scale, std::vector<Segment>& out) {
    out.clear();
    // Zero-length pieces are left out: some glyphs carry a stray one-point contour (DejaVu's
    // "u"), which would otherwise show as a dot.
    float px = 0, py = 0, startX = 0, startY = 0;
    bool open = false;
    // Adds the edge back to the contour's start when the last point isn't already there. With a
    // gap in the contour, the winding count would leak along the rows that cross it. It runs
    // before each move and once after the loop, because no move follows the last contour.
    auto close = [&] {
        if (open && (px != startX || py != startY)) out.push_back({px, py, startX, startY});
    };
    for (int i = 0; i < count; ++i) {
        const stbtt_vertex& v = verts[i];
        const float x = v.x * scale, y = -v.y * scale;
        if (v.type == STBTT_vmove) {
            close();
            startX = px = x;
            startY = py = y;
            open = true;
        } else if (v.type == STBTT_vline) {
            if (x != px || y != py) out.push_back({px, py, x, y});
            px = x;
            py = y;
        } else {
            // Quadratic (TrueType); a cubic, should one turn up, is taken through its two
            // control points' middle.
            float cx = v.cx * scale, cy = -v.cy * scale;
            if (v.type == STBTT_vcubic) {
                cx = (v.cx + v.cx1) * 0.5f * scale;
                cy = -(v.cy + v.cy1) * 0.5f * scale;
            }
            // The chord's farthest miss is |p0 - 2c + p1| / 4 for one piece, a quarter of
            // that per halving: pieces enough for 0.01 px.
            const float bx = px - 2 * cx + x, by = py - 2 * cy + y;
            const float miss = std::sqrt(bx * bx + by * by) * 0.25f;
            // Cutting into n pieces divides the miss by n squared, hence the square root: a miss
            // of 0.2 px gives sqrt(20) = 4.47, so 5 pieces and an error of 0.008 px. The cap of 64
            // is reached only by curves that miss by about 40 px.
            const int pieces = std::max(1, std::min(64, static_cast<int>(std::ceil(std::sqrt(miss / 0.01f)))));
            float lx = px, ly = py;
            for (int k = 1; k <= pieces; ++k) {
                const float t = float(k) / pieces, it = 1 - t;
                const float qx = it * it * px + 2 * t * it * cx + t * t * x;
                const float qy = it * it * py + 2 * t * it * cy + t * t * y;
                out.push_back({lx, ly, qx, qy});
                lx = qx;
                ly = qy;
            }
            px = x;
            py = y;
        }
    }
    close();
}

// The distance field of the flattened outline over the box (x0, y0)..(x0 + w, y0 + h) sampled
// at pixel centres: each segment only touches the pixels within reach of the spread (farther
// ones clamp anyway), and inside is found per row from the segments' crossings (non-zero
// winding), instead of testing every segment from every pixel.
void DistanceField(const std::vector<Segment>& segs, int x0, int y0, int w, int h, int padding,
                   std::vector<unsigned char>& out) {
    static std::vector<float> dist;
    static std::vector<std::pair<float, int>> crossings;
    const float reach = float(padding) + 1.0f;
    // Distances stay squared until the second pass, which saves a root per segment and pixel. A
    // pixel that no segment reaches keeps padding + 1, which lands below 0 outside and above 255
    // inside, so it clamps to the same byte as its true distance would.
    dist.assign(static_cast<size_t>(w) * h, reach * reach);
    for (const Segment& s : segs) {
        const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const float len2 = dx * dx + dy * dy;
        // A curve piece can have zero length; a zero inverse then makes t 0 and the distance is
        // measured to the start point instead of dividing by zero.
        const float inv = len2 > 0 ? 1.0f / len2 : 0.0f;
        const int cx0 = std::max(0, static_cast<int>(std::floor(std::min(s.x0, s.x1) - reach)) - x0);
        const int cx1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(s.x0, s.x1) + reach)) - x0);
        const int cy0 = std::max(0, static_cast<int>(std::floor(std::min(s.y0, s.y1) - reach)) - y0);
        const int cy1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(s.y0, s.y1) + reach)) - y0);
        for (int y = cy0; y <= cy1; ++y) {
            const float py = float(y + y0) + 0.5f - s.y0;
            float* row = &dist[static_cast<size_t>(y) * w];
            for (int x = cx0; x <= cx1; ++x) {
                const float px = float(x + x0) + 0.5f - s.x0;
                // t is where the pixel centre projects onto the segment, clamped so that pixels
                // beyond either end measure to that end point.
                const float t = std::clamp((px * dx + py * dy) * inv, 0.0f, 1.0f);
                const float ex = px - t * dx, ey = py - t * dy;
                row[x] = std::min(row[x], ex * ex + ey * ey);
            }
        }
    }
    // The outline itself maps to 128 and the full padding distance to either end of the byte
    // range. With a padding of 8, each pixel is worth 16: 2 px inside gives 160, 2 px outside
    // gives 96.
    const float onEdge = 128.0f, perPixel = 128.0f / float(padding);
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const float sy = float(y + y0) + 0.5f;
        crossings.clear();
        for (const Segment& s : segs) {
            // Half-open in y, so a row through a shared end point counts it once.
            if ((s.y0 <= sy) == (s.y1 <= sy)) continue;
            // The test above has dropped horizontal segments, so the divisor is never zero. The
            // sign records whether the segment runs down or up, which lets a counter wound the
            // other way cancel its outer contour.
            const float t = (sy - s.y0) / (s.y1 - s.y0);
            crossings.emplace_back(s.x0 + t * (s.x1 - s.x0), s.y1 > s.y0 ? 1 : -1);
        }
        // Sorted by x, the crossings can be consumed by one cursor as the row is walked from left
        // to right, and `winding` holds the sum of those already passed.
        std::sort(crossings.begin(), crossings.end());
        size_t next = 0;
        int winding = 0;
        for (int x = 0; x < w; ++x) {
            const float sx = float(x + x0) + 0.5f;
            while (next < crossings.size() && crossings[next].first < sx) winding += crossings[next++].second;
            const float d = std::sqrt(dist[static_cast<size_t>(y) * w + x]);
            const float v = onEdge + perPixel * (winding != 0 ? d : -d);
            out[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
        }
    }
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

Font::~Font() {
    // Only a mapping has a size recorded; bytes read into `copy_` are freed by the vector.
    if (mappedSize_) munmap(const_cast<unsigned char*>(bytes_), mappedSize_);
}

std::unique_ptr<Font> Font::Load(const std::string& path) {
    std::unique_ptr<Font> font(new Font());
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                font->bytes_ = static_cast<const unsigned char*>(p);
                font->mappedSize_ = static_cast<size_t>(st.st_size);
            }
        }
        // The mapping outlives its descriptor, so closing it here is enough on success and failure
        // alike.
        close(fd);
    }
    // Reached when the file could not be opened or mapped. stb_truetype keeps pointing into these
    // bytes, so they have to live as long as the font, whichever way they were obtained.
    if (!font->bytes_) {
        if (!ReadAll(path, font->copy_)) return nullptr;
        font->bytes_ = font->copy_.data();
    }
    font->impl_ = std::make_unique<Impl>();
    int offset = stbtt_GetFontOffsetForIndex(font->bytes_, 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, font->bytes_, offset)) return nullptr;
    // Metrics are kept in ems so that one multiplication by the font size gives pixels: with 2048
    // units to the em, an advance of 1024 is stored as 0.5.
    font->impl_->emScale = stbtt_ScaleForMappingEmToPixels(&font->impl_->info, 1.0f);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font->impl_->info, &ascent, &descent, &gap);
    font->ascent_ = ascent * font->impl_->emScale;
    // stb reports the descent as a negative number below the baseline; flipping it lets ascent and
    // descent be added to get the line height.
    font->descent_ = -descent * font->impl_->emScale;
    font->lineGap_ = 0;  // DejaVu's gap is 0; lines sit at ascent + descent
    return font;
}

// Each face is looked for once, in the content folder and then in the system folder, and a failure
// is remembered so that later calls don't touch the disk or log again. A missing bold face falls
// back to the regular one; the result is null when that is missing too. The font stays owned here.
Font* Font::Default(bool bold) {
    static std::unique_ptr<Font> regular, boldFont;
    static bool triedRegular = false, triedBold = false;
    std::unique_ptr<Font>& slot = bold ? boldFont : regular;
    bool& tried = bold ? triedBold : triedRegular;
    if (!tried) {
        tried = true;
        // A packaged build carries the fonts in its content folder (the page has no system fonts).
        const std::string file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
        if (Content::Exists("fonts/" + file)) slot = Load(Content::PathOf("fonts/" + file));
        if (!slot) slot = Load(std::string(kFontDir) + file);
        if (!slot)
            Log::Warning(std::string("Font not found in ") + Content::Root() + "/fonts or " + kFontDir +
                         " (install fonts-dejavu-core)");
    }
    if (!slot && bold) return Default(false);
    return slot.get();
}

Texture& Font::Atlas() {
    static Texture atlas(kAtlasWidth, kAtlasHeight, TextureFormat::R8);
    return atlas;
}

void Font::InstallTextMeasure() {
    // Without a regular face MeasureWithFont could answer zero for everything, so the width
    // estimate is left in place.
    if (Default(false)) Draw2D::SetTextMeasure(&MeasureWithFont);
}

// Decodes one character at `i`, which must be inside the string, and moves past it. At least one
// byte is consumed even on malformed input, so callers' loops end.
uint32_t Font::NextCodepoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // The shift leaves the payload bits of the lead byte: for C3 A9 the mask is 1F, giving 3, and
    // the next byte makes (3 << 6) | 29 = E9 in hex. A byte that doesn't continue the sequence is
    // left unread, to start the next character.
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

// The width is that of the widest line and the height counts line breaks, so "ab\n" is two lines
// tall and an empty string still one.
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

bool Font::BakeDistanceField(uint32_t cp, std::vector<unsigned char>& out, int& w, int& h, int& xoff, int& yoff) const {
    w = h = xoff = yoff = 0;
    const int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
    // Glyph 0 is the font's missing-character shape; refusing it makes unknown characters blank
    // instead of boxes.
    if (glyph == 0) return false;
    const float scale = impl_->emScale * kBakeSize;
    int ix0, iy0, ix1, iy1;
    stbtt_GetGlyphBitmapBoxSubpixel(&impl_->info, glyph, scale, scale, 0, 0, &ix0, &iy0, &ix1, &iy1);
    if (ix0 == ix1 || iy0 == iy1) return false;
    stbtt_vertex* verts = nullptr;
    const int count = stbtt_GetGlyphShape(&impl_->info, glyph, &verts);
    static std::vector<Segment> segs;
    Flatten(verts, count, scale, segs);
    stbtt_FreeShape(&impl_->info, verts);
    // The padding widens the box on all sides to give the field room to fall off. A box from (1,
    // -20) to (13, 0) with a padding of 4 gives offsets -3 and -24 and a field of 20 x 28.
    xoff = ix0 - kPadding;
    yoff = iy0 - kPadding;
    w = ix1 - ix0 + 2 * kPadding;
    h = iy1 - iy0 + 2 * kPadding;
    DistanceField(segs, xoff, yoff, w, h, kPadding, out);
    return true;
}

// The result is cached whatever the outcome. A space, an unknown character or a glyph that finds
// no room in the atlas stays blank but keeps its advance, so the text around it doesn't shift.
const Glyph& Font::GetGlyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    g.advance = AdvanceEm(cp) * kBakeSize;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    static std::vector<unsigned char> field;
    const unsigned char* sdf = nullptr;
    if (cp != ' ' && cp != '\n' && BakeDistanceField(cp, field, w, h, xoff, yoff)) sdf = field.data();
    int ax, ay;
    if (sdf && w > 0 && h > 0 && Packer().Place(w, h, ax, ay)) {
        Texture& atlas = Atlas();
        auto& px = atlas.Pixels();
        for (int row = 0; row < h; ++row)
            std::copy(sdf + row * w, sdf + row * w + w,
                      px.begin() + (static_cast<size_t>(ay + row) * kAtlasWidth + ax));
        atlas.MarkChanged();
        g.blank = false;
        // stb gives the box's top-left offset with y down; flip to y up about the baseline.
        g.x0 = float(xoff);
        g.x1 = float(xoff + w);
        // With yoff -24 and h 28 the quad runs from 24 above the baseline to 4 below it.
        g.y1 = float(-yoff);
        g.y0 = float(-yoff - h);
        // Atlas rows count from the top but v from the bottom, so the rectangle starts at the
        // glyph's lowest row: ay = 1 and h = 28 give v = 1 - 29/512.
        g.uv = Rect(float(ax) / kAtlasWidth, 1.0f - float(ay + h) / kAtlasHeight, float(w) / kAtlasWidth,
                    float(h) / kAtlasHeight);
    }
    return glyphs_.emplace(cp, g).first->second;
}

// Bakes up to `count` glyphs per call and returns true while characters remain, so the cost can be
// spread over several calls. The cursor is static and covers 94 characters for each face: 0 is the
// bold '!', 94 the regular one. Glyphs already cached don't use up `count`.
bool Font::BakeAhead(int count) {
    static int next = 0;  // bold '!' to '~', then the regular face's
    constexpr int kFirst = '!', kPerFace = '~' - '!' + 1;
    for (; next < 2 * kPerFace && count > 0; ++next) {
        Font* font = Default(next < kPerFace);
        if (!font) continue;
        const uint32_t cp = static_cast<uint32_t>(kFirst + next % kPerFace);
        if (font->glyphs_.count(cp)) continue;
        font->GetGlyph(cp);
        --count;
    }
    return next < 2 * kPerFace;
}

// Appends quads to `out` without clearing it, in pixels from the box's bottom-left corner with y
// up. Text larger than the box is not wrapped or cut.
void Font::Layout(std::string_view text, float size, Draw2DAlign align, Vector2 box, std::vector<GlyphQuad>& out) {
    if (size <= 0 || text.empty()) return;
    const float k = size / kBakeSize;
    const float lineH = LineHeight(size);
    int lines = 1;
    for (char c : text)
        if (c == '\n') ++lines;
    int a = static_cast<int>(align);
    // The alignments are numbered row by row, so MiddleRight, 5, splits into column 2 and row 1.
    int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    float blockH = lines * lineH;
    // The top edge of the whole block. Two lines of 20 in a box 100 high start at 100, 70 or 40;
    // in the last case the block's bottom rests on 0.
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
            // The same advances as in Measure, without kerning, so centred and right-aligned lines
            // end where their measured width says.
            x += AdvanceEm(cp) * size;
        }
        start = end + 1;
    }
}
