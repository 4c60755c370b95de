#pragma once
// A label in the world (block health numbers, the cannon's "x5", announcers): text drawn in the
// object's local x/y plane, reading along +x, lines going down -y.
#include <string>

#include "platform/render/Renderer.h"
#include "platform/tween/TweenTargets.h"

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// Which point of the text block sits at the object's origin.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class TextMesh : public Renderer, public ITweenAlphaTarget {
public:
    TextMesh() {
        castShadows = false;
        SetComponentKind(Kind::TextMesh);
    }

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    Color color;               // its alpha is the opacity
    float fontSize = 1;        // height of one line in local units
    float lineSpacing = 1.2f;  // times fontSize between baselines
    TextAlignment alignment = TextAlignment::Center;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool faceCamera = false;  // turn toward the camera instead of lying in the local x/y plane
    int fontStyle = 0;        // 0 regular, 1 bold (the renderer may draw bold with an outline)
    // A ring of `outlineColor` around every glyph, `outlineWidth` times fontSize wide (0: none),
    // so the text reads on any background.
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;

    float Opacity() const { return color.a; }
    void SetOpacity(float a) { color.a = a < 0 ? 0 : (a > 1 ? 1 : a); }
    // Tweens::Fade animates the opacity.
    float GetTweenAlpha() const override { return Opacity(); }
    void SetTweenAlpha(float alpha) override { SetOpacity(alpha); }
    // Bumped on every text change, so the renderer lays the text out again only then.
    uint32_t Version() const { return version_; }
    int LineCount() const;
    // Estimated local size (width, height) for bounds: 0.6 x fontSize per character.
    Vector2 EstimatedSize() const;
    Bounds WorldBounds() const override;

private:
    std::string text_;
    uint32_t version_ = 1;
};
