// The glyph distance fields baked for the atlas agree with stb_truetype's exact (and much
// slower) field: the same box, and no sample more than a step or two away.
#include <gtest/gtest.h>

#include <stb_truetype.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/Font.h"

namespace {
bool ReadFile(const char* path, std::vector<unsigned char>& out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return !out.empty();
}
}  // namespace

TEST(GlyphFieldTest, MatchesTheExactFieldOfEachGlyph) {
    struct Face {
        bool bold;
        const char* file;
    };
    const Face faces[] = {{false, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                          {true, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}};
    // Holes, separate dots, curves meeting lines, thin serifs, a stray one-point contour ("u"
    // in DejaVu Sans), symbols and one accented letter.
    const std::u32string glyphs = U"RICOCHETaimbounceLoading.0123456789%@&gW8Q$ilju+\u00e9\u00b7";
    for (const Face& face : faces) {
        SCOPED_TRACE(face.file);
        std::vector<unsigned char> data;
        if (!ReadFile(face.file, data)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        stbtt_fontinfo info;
        ASSERT_TRUE(stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)));
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f) * Font::kBakeSize;
        Font* font = Font::Default(face.bold);
        ASSERT_NE(font, nullptr);
        for (char32_t cp : glyphs) {
            SCOPED_TRACE(static_cast<int>(cp));
            int w, h, xoff, yoff;
            unsigned char* exact = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), Font::kPadding, 128,
                                                         128.0f / Font::kPadding, &w, &h, &xoff, &yoff);
            ASSERT_NE(exact, nullptr);
            std::vector<unsigned char> baked;
            int bw, bh, bx, by;
            ASSERT_TRUE(font->BakeDistanceField(cp, baked, bw, bh, bx, by));
            EXPECT_EQ(bw, w);
            EXPECT_EQ(bh, h);
            EXPECT_EQ(bx, xoff);
            EXPECT_EQ(by, yoff);
            if (bw == w && bh == h) {
                int worst = 0, at = 0;
                for (int i = 0; i < w * h; ++i) {
                    int d = std::abs(int(exact[i]) - int(baked[i]));
                    if (d > worst) worst = d, at = i;
                }
                EXPECT_LE(worst, 2) << "at x " << at % w << ", y " << at / w;
            }
            stbtt_FreeSDF(exact, nullptr);
        }
        std::vector<unsigned char> none;
        int w, h, x, y;
        EXPECT_FALSE(font->BakeDistanceField(' ', none, w, h, x, y));
    }
}

// Both faces' whole printable ASCII fits the shared atlas, and each glyph's uv rectangle points
// at exactly the field baked for it (rows top first in the texture, v up in uv space).
TEST(GlyphFieldTest, TheAtlasHoldsBothFacesPrintableAsciiWhereTheirUvsPoint) {
    for (bool bold : {false, true}) {
        Font* font = Font::Default(bold);
        if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        const Texture& atlas = Font::Atlas();
        const int aw = atlas.Width(), ah = atlas.Height();
        for (uint32_t cp = 0x21; cp < 0x7f; ++cp) {
            SCOPED_TRACE(testing::Message() << (bold ? "bold " : "regular ") << char(cp));
            const Glyph& g = font->GetGlyph(cp);
            ASSERT_FALSE(g.blank) << "the atlas is full";
            std::vector<unsigned char> field;
            int w, h, xoff, yoff;
            ASSERT_TRUE(font->BakeDistanceField(cp, field, w, h, xoff, yoff));
            const int ax = static_cast<int>(g.uv.x * aw + 0.5f);
            const int ay = static_cast<int>((1.0f - g.uv.y - g.uv.height) * ah + 0.5f);
            ASSERT_EQ(static_cast<int>(g.uv.width * aw + 0.5f), w);
            ASSERT_EQ(static_cast<int>(g.uv.height * ah + 0.5f), h);
            ASSERT_GE(ax, 0);
            ASSERT_GE(ay, 0);
            ASSERT_LE(ax + w, aw);
            ASSERT_LE(ay + h, ah);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    wrong += atlas.Pixels()[static_cast<size_t>(ay + y) * aw + ax + x] != field[y * w + x];
            EXPECT_EQ(wrong, 0);
        }
    }
}
