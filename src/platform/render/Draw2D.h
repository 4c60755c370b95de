#pragma once
// The 2D half of the renderer's interface: flat draw commands in screen pixels (origin at the
// bottom-left, y up), listed back to front. The UI canvas produces them; a renderer backend
// draws them after the 3D cameras (or into a command's render target). Producing a list
// allocates nothing once its buffers have grown.
//
// A command covers a parallelogram: corner `origin`, edges `axisX` (its local +x side) and
// `axisY` (its local +y side), in pixels. An axis-aligned rectangle has axisX = (w, 0) and
// axisY = (0, h); rotated or scaled UI simply gives other edges.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

class Texture;
class RenderTarget;

enum class Draw2DShape : uint8_t {
    Quad = 0,         // flat colour, or a texture when one is set
    RoundedRect = 1,  // signed-distance rounded rectangle, `cornerRadius` pixels
    Circle = 2,       // signed-distance ellipse filling the parallelogram
    Text = 3,         // `text` laid out inside the parallelogram
};

// How much of a shape a fill shows (filled images, progress bars, timers).
enum class Draw2DFill : uint8_t {
    None = 0,
    Horizontal = 1,  // from the left edge (origin 0) or the right edge (origin 1)
    Vertical = 2,    // from the bottom (origin 0) or the top (origin 1)
    Radial360 = 3,   // a pie from the top, clockwise unless fillClockwise is false
};

enum class Draw2DAlign : uint8_t {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct Draw2DCommand {
    Draw2DShape shape = Draw2DShape::Quad;
    Vector2 origin{0, 0};
    Vector2 axisX{0, 0};
    Vector2 axisY{0, 0};
    Color color{1, 1, 1, 1};  // premultiplied by every canvas-group opacity above it

    float cornerRadius = 0;  // RoundedRect, pixels (clamped by the renderer to half the short side)
    float outlineWidth = 0;  // RoundedRect / Circle: > 0 draws only a ring of that width, pixels
    float softness = 1;      // edge antialiasing width, pixels

    Draw2DFill fill = Draw2DFill::None;
    float fillAmount = 1;  // 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;

    // Texture (Quad): one of the two, or neither for flat colour. uv is the sub-rectangle.
    const Texture* texture = nullptr;
    const RenderTarget* renderTarget = nullptr;
    Rect uv{0, 0, 1, 1};

    // Text: a slice of DrawList2D::text, the size in pixels, the alignment in the box.
    uint32_t textOffset = 0;
    uint32_t textLength = 0;
    float fontSize = 0;
    Draw2DAlign align = Draw2DAlign::MiddleCenter;
    bool bold = false;

    // Scissor in screen pixels; `clip` false draws unclipped.
    bool clip = false;
    Rect clipRect{};
};

struct DrawList2D {
    std::vector<Draw2DCommand> commands;
    std::string text;  // the characters of every text command, back to back

    void Clear() {
        commands.clear();
        text.clear();
    }
    std::string_view TextOf(const Draw2DCommand& c) const {
        return std::string_view(text).substr(c.textOffset, c.textLength);
    }
    // Appends the characters of a text command.
    void SetText(Draw2DCommand& c, std::string_view s) {
        c.textOffset = static_cast<uint32_t>(text.size());
        c.textLength = static_cast<uint32_t>(s.size());
        text.append(s);
    }
};

// Something that appends 2D commands every rendered frame (the UI canvases).
class Draw2DSource {
public:
    virtual ~Draw2DSource() = default;
    virtual void CollectDraw2D(DrawList2D& out) = 0;
};

class Draw2D {
public:
    static void AddSource(Draw2DSource* source);
    static void RemoveSource(Draw2DSource* source);
    // Clears `out`, then lets every source append, in registration order (back to front).
    static void Collect(DrawList2D& out);

    // Text metrics: the size in pixels of a line of text. A renderer with a real font
    // installs its own measure; without one an estimate close to DejaVu Sans is used, so
    // headless layout (auto-fit labels) stays plausible.
    using MeasureFn = Vector2 (*)(std::string_view text, float fontSize, bool bold);
    static void SetTextMeasure(MeasureFn fn);
    static Vector2 MeasureText(std::string_view text, float fontSize, bool bold = false);
};
