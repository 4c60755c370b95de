#pragma once
// What a canvas draws: images (a picture or flat colour, optionally filled part-way),
// procedural shapes (rounded rectangles and circles drawn by signed distance: the UI kit),
// raw images showing a render target, and text labels. Each sits on an object with a
// RectTransform and covers its rectangle.
#include <memory>
#include <string>

#include "platform/math/Math.h"
#include "platform/render/Draw2D.h"
#include "platform/scene/Component.h"
#include "platform/tween/TweenTargets.h"

class Canvas;
class RectTransform;
class Texture;
class RenderTarget;

// A picture: a texture region, or a procedural shape when it has no texture.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect uv{0, 0, 1, 1};
    Draw2DShape shape = Draw2DShape::Quad;
    float cornerRadius = 0;   // canvas units, RoundedRect
    Color color{1, 1, 1, 1};  // multiplied with the image's colour
};
using SpritePtr = std::shared_ptr<Sprite>;

// Where a graphic is drawn this frame: the list, the screen placement of its rectangle, the
// opacity of the canvas groups above it and the clip rectangle.
struct UiDrawContext {
    DrawList2D* list = nullptr;
    Vector2 origin{0, 0}, axisX{0, 0}, axisY{0, 0};  // the rectangle in pixels
    float pixelsPerUnit = 1;                         // pixels per canvas unit of this rectangle (its x axis)
    float alpha = 1;
    bool clip = false;
    Rect clipRect{};

    // A command for the whole rectangle, colour premultiplied by the groups' opacity.
    Draw2DCommand& Add(Draw2DShape shape, const Color& color);
};

class Graphic : public Component, public ITweenAlphaTarget, public ITweenColorTarget {
public:
    Graphic() { SetComponentKind(Kind::Graphic); }
    bool IsEngineComponent() const override { return true; }

    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    const Color& GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    float GetTweenAlpha() const override { return color.a; }
    void SetTweenAlpha(float a) override { color.a = a; }
    Color GetTweenColor() const override { return color; }
    void SetTweenColor(const Color& c) override { color = c; }
    // A second colour multiplied in, owned by button transitions (so they never fight tweens).
    Color transitionTint{1, 1, 1, 1};

    RectTransform* GetRectTransform() const;
    // The colour drawn: colour × transition tint × canvas-group opacity.
    Color DrawColor(float groupAlpha) const;
    virtual void Populate(UiDrawContext& ctx);
    // Whether a point of the object's own space hits the graphic (its rectangle by default).
    virtual bool HitTest(const Vector2& localPoint) const;
};

class Image : public Graphic, public ITweenFillTarget {
public:
    enum class Type { Simple = 0, Filled = 1 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

    SpritePtr sprite;  // none: flat colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;

    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float f) { fillAmount = Mathf::Clamp01(f); }
    float GetTweenFill() const override { return fillAmount; }
    void SetTweenFill(float f) override { SetFillAmount(f); }
    void Populate(UiDrawContext& ctx) override;

protected:
    void ApplyFill(Draw2DCommand& c) const;
};

// The UI kit's building block: a rounded rectangle or circle of one colour, optionally a ring.
class ShapeImage : public Image {
public:
    Draw2DShape shape = Draw2DShape::RoundedRect;
    float cornerRadius = 16;  // canvas units
    float outlineWidth = 0;   // canvas units; 0 fills the shape
    void Populate(UiDrawContext& ctx) override;
    bool HitTest(const Vector2& localPoint) const override;
};

// Shows a render target (a camera's offscreen picture) or a texture.
class RawImage : public Graphic {
public:
    const RenderTarget* renderTarget = nullptr;
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    void Populate(UiDrawContext& ctx) override;
};

using TextAnchor = Draw2DAlign;

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 32;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    // Auto-fit: the largest size from minSize to maxSize at which the text fits the rectangle.
    bool autoFit = false;
    float minSize = 10;
    float maxSize = 64;

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }
    // The size the label is drawn at (auto-fit applied), canvas units.
    float ResolvedFontSize() const;
    // The text's width and height at a size, canvas units (lines split at '\n').
    Vector2 Measure(float size) const;
    void Populate(UiDrawContext& ctx) override;
};
