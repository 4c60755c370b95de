/*
 * Counts the lines of a label and estimates its size without a font, from which WorldBounds places
 * a box around the anchor.
 */
#include "platform/render/TextMesh.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

void TextMesh::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    ++version_;
}

int TextMesh::LineCount() const {
    if (text_.empty()) return 0;
    return 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
}

Vector2 TextMesh::EstimatedSize() const {
    size_t longest = 0, current = 0;
    for (char c : text_) {
        if (c == '\n') {
            longest = std::max(longest, current);
            current = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {  // count UTF-8 characters
            ++current;
        }
    }
    longest = std::max(longest, current);
    int lines = LineCount();
    // The first line takes fontSize and each further one fontSize * lineSpacing: three lines at
    // size 1 and spacing 1.2 give 3.4.
    float height = lines == 0 ? 0 : fontSize * (1 + (lines - 1) * lineSpacing);
    return {0.6f * fontSize * static_cast<float>(longest), height};
}

Bounds TextMesh::WorldBounds() const {
    Vector2 s = EstimatedSize();
    // The anchor value holds column and row: LowerCenter is 7, so 7 % 3 = 1 centres x and 7 / 3 =
    // 2 puts the box above the origin.
    int a = static_cast<int>(anchor);
    float x0 = (a % 3 == 0) ? 0 : (a % 3 == 1 ? -s.x / 2 : -s.x);
    float y1 = (a / 3 == 0) ? 0 : (a / 3 == 1 ? s.y / 2 : s.y);
    const Transform* t = GetTransform();
    Vector3 corners[4] = {{x0, y1, 0}, {x0 + s.x, y1, 0}, {x0, y1 - s.y, 0}, {x0 + s.x, y1 - s.y, 0}};
    Bounds b(t ? t->TransformPoint(corners[0]) : corners[0], Vector3(0));
    for (int i = 1; i < 4; ++i) b.Encapsulate(t ? t->TransformPoint(corners[i]) : corners[i]);
    return b;
}
