#pragma once
// Lays the active children of its object out from left to right (a horizontal layout group),
// optionally widening its own rectangle to them (a content-size fitter). The UI rebuilds it
// every frame before drawing; RebuildImmediate does it at once for code that reads positions.
#include "platform/render/Draw2D.h"
#include "platform/scene/Component.h"

class RectTransform;

class HorizontalLayoutGroup : public Component {
public:
    bool IsEngineComponent() const override { return true; }

    float spacing = 0;
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    Draw2DAlign childAlignment = Draw2DAlign::UpperLeft;  // its vertical part places children
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    bool fitWidthToContent = false;

    ~HorizontalLayoutGroup() override;
    void OnAttached() override;
    void OnEnable() override;
    void OnDisable() override;

    void RebuildImmediate();
    // Padding plus the children's widths and the spacing between them.
    float ContentWidth() const;

private:
    float ChildWidth(RectTransform* child, float share) const;
};
