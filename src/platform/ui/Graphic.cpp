/*
 * Turns UI graphics into 2D draw commands. A Populate call appends at most one command through
 * UiDrawContext::Add, which copies placement, colour and clip from the context; the override then
 * sets its own texture, fill, corner or text fields on it. Lengths kept in canvas units are
 * multiplied by pixelsPerUnit on the way. Hit tests are separate from drawing and work in the
 * object's own space on its RectTransform's rectangle.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

Draw2DCommand& UiDrawContext::Add(Draw2DShape shape, const Color& c) {
    list->commands.emplace_back();
    Draw2DCommand& cmd = list->commands.back();
    cmd.shape = shape;
    cmd.origin = origin;
    cmd.axisX = axisX;
    cmd.axisY = axisY;
    cmd.color = c;
    cmd.clip = clip;
    cmd.clipRect = clipRect;
    // The reference points into the list's own storage, so finish filling the command before
    // adding another, which may move it.
    return cmd;
}

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

Color Graphic::DrawColor(float groupAlpha) const {
    // Group opacity scales only alpha: colour alpha 0.5, tint alpha 0.8 and group 0.5 give 0.2.
    return {color.r * transitionTint.r, color.g * transitionTint.g, color.b * transitionTint.b,
            color.a * transitionTint.a * groupAlpha};
}

void Graphic::Populate(UiDrawContext& ctx) { ctx.Add(Draw2DShape::Quad, DrawColor(ctx.alpha)); }

bool Graphic::HitTest(const Vector2& p) const {
    RectTransform* rt = GetRectTransform();
    if (!rt) return false;
    Rect r = rt->Rect();
    // All four edges count as inside, so a point on an edge shared by two graphics hits both.
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

void Image::ApplyFill(Draw2DCommand& c) const {
    if (type != Type::Filled) return;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            c.fill = Draw2DFill::Horizontal;
            break;
        case FillMethod::Vertical:
            c.fill = Draw2DFill::Vertical;
            break;
        case FillMethod::Radial360:
            c.fill = Draw2DFill::Radial360;
            break;
    }
    // Clamped again because fillAmount is a public field that can be set without SetFillAmount;
    // 1.3 fills as 1.
    c.fillAmount = Mathf::Clamp01(fillAmount);
    c.fillOrigin = fillOrigin;
    c.fillClockwise = fillClockwise;
}

void Image::Populate(UiDrawContext& ctx) {
    // Only a Filled image vanishes at zero; a Simple one ignores fillAmount and is drawn whole.
    if (type == Type::Filled && fillAmount <= 0) return;
    Color c = DrawColor(ctx.alpha);
    Draw2DShape shape = Draw2DShape::Quad;
    float radius = 0;
    if (sprite) {
        c = {c.r * sprite->color.r, c.g * sprite->color.g, c.b * sprite->color.b, c.a * sprite->color.a};
        // A texture wins over the sprite's procedural shape, whose corner radius is then left out
        // too.
        if (!sprite->texture) {
            shape = sprite->shape;
            radius = sprite->cornerRadius;
        }
    }
    Draw2DCommand& cmd = ctx.Add(shape, c);
    cmd.cornerRadius = radius * ctx.pixelsPerUnit;
    if (sprite && sprite->texture) {
        // The command holds a plain pointer, so the texture must outlive the drawing of the list.
        cmd.texture = sprite->texture.get();
        cmd.uv = sprite->uv;
    }
    ApplyFill(cmd);
}

void ShapeImage::Populate(UiDrawContext& ctx) {
    if (type == Type::Filled && fillAmount <= 0) return;
    Draw2DCommand& cmd = ctx.Add(shape, DrawColor(ctx.alpha));
    cmd.cornerRadius = cornerRadius * ctx.pixelsPerUnit;
    cmd.outlineWidth = outlineWidth * ctx.pixelsPerUnit;
    ApplyFill(cmd);
}

bool ShapeImage::HitTest(const Vector2& p) const {
    if (shape != Draw2DShape::Circle) return Graphic::HitTest(p);
    RectTransform* rt = GetRectTransform();
    if (!rt) return false;
    Rect r = rt->Rect();
    // Keeps the divisions below from dividing by zero.
    if (r.width <= 0 || r.height <= 0) return false;
    // Scales the offset from the centre by the half sizes, so a non-square rectangle is tested as
    // an ellipse. At 200 by 100, a point 80 right and 20 up gives 0.64 + 0.16 = 0.8, a hit; 80 and
    // 40 gives 1.28, a miss.
    float dx = (p.x - (r.x + r.width * 0.5f)) / (r.width * 0.5f);
    float dy = (p.y - (r.y + r.height * 0.5f)) / (r.height * 0.5f);
    return dx * dx + dy * dy <= 1;
}

void RawImage::Populate(UiDrawContext& ctx) {
    Draw2DCommand& cmd = ctx.Add(Draw2DShape::Quad, DrawColor(ctx.alpha));
    cmd.renderTarget = renderTarget;
    cmd.texture = texture.get();
    cmd.uv = uvRect;
}

// The widest line gives the width and the line count the height. Empty text counts as one line,
// and a trailing newline adds one.
Vector2 Text::Measure(float size) const {
    float width = 0;
    int lines = 0;
    std::string_view all(text);
    size_t start = 0;
    while (true) {
        size_t end = all.find('\n', start);
        std::string_view line = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        width = std::max(width, Draw2D::MeasureText(line, size, bold).x);
        ++lines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {width, Draw2D::MeasureText("0", size, bold).y * float(lines)};
}

float Text::ResolvedFontSize() const {
    if (!autoFit) return fontSize;
    RectTransform* rt = GetRectTransform();
    if (!rt) return fontSize;
    Vector2 box = rt->Size();
    // Keeps 1 <= lo <= hi even when the limits are swapped: a minimum of 80 with a maximum of 64
    // gives 64 for both.
    float lo = std::max(1.0f, std::min(minSize, maxSize));
    float hi = std::max(lo, maxSize);
    if (text.empty()) return hi;
    Vector2 unit = Measure(1.0f);  // widths scale linearly with the size
    // The tighter side decides: a 300 by 40 box with unit text 12 by 1.2 allows 25 and 33.3, so
    // 25.
    float fit = hi;
    if (unit.x > 0) fit = std::min(fit, box.x / unit.x);
    if (unit.y > 0) fit = std::min(fit, box.y / unit.y);
    fit = std::floor(fit);
    if (!(fit >= lo)) fit = lo;  // also catches NaN from an empty box
    return std::min(fit, hi);
}

void Text::Populate(UiDrawContext& ctx) {
    if (text.empty()) return;
    Draw2DCommand& cmd = ctx.Add(Draw2DShape::Text, DrawColor(ctx.alpha));
    cmd.fontSize = ResolvedFontSize() * ctx.pixelsPerUnit;
    cmd.align = alignment;
    cmd.bold = bold;
    ctx.list->SetText(cmd, text);
}
