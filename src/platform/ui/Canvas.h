#pragma once
// The UI canvas: a tree of rectangle transforms drawn on top of the 3D view, either straight
// onto the screen (no camera: one canvas unit is scaleFactor pixels) or on a plane in front of
// a camera ("screen space with a camera": the canvas fills that camera's view at
// `planeDistance`, so UI objects have world positions the camera can convert).
// Canvases draw in sorting order: sorting layer, then sorting order, then enabling order.
// Every canvas is its own root: a canvas nested under another sorts and places itself.
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Component.h"
#include "platform/tween/TweenTargets.h"

class RectTransform;

// Named sorting layers and their order; "Default" is 0. Unknown names sort as "Default".
class SortingLayers {
public:
    static void Define(const std::string& name, int order);
    static int ValueOf(const std::string& name);
    static void Reset();
};

class Canvas : public Component {
public:
    Canvas() { SetComponentKind(Kind::Canvas); }
    bool IsEngineComponent() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;

    Ref<Camera> worldCamera;  // null: drawn straight onto the screen
    float planeDistance = 10;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    Camera* GetCamera() const { return worldCamera.Get(); }
    int SortingLayerValue() const { return SortingLayers::ValueOf(sortingLayerName); }
    // Pixels per canvas unit (the canvas scaler's factor, 1 without one).
    float ScaleFactor() const;
    // The canvas's size in canvas units.
    Vector2 Size() const;
    RectTransform* GetRectTransform() const;

    // Sizes the root rectangle to the screen and places the root object (every frame, and
    // whenever a caller needs fresh world positions).
    void UpdatePlacement();
    // The point of the canvas plane under a screen point (false when the view ray misses it).
    bool ScreenToWorld(const Vector2& screen, Vector3& world) const;
    Vector2 WorldToScreen(const Vector3& world) const;

    // Enabled canvases, in enabling order, and sorted from the back to the front.
    static const std::vector<Canvas*>& All();
    static void SortedBackToFront(std::vector<Canvas*>& out);
    // The canvas a UI object belongs to (its nearest canvas above or on it).
    static Canvas* Of(const Component* component);

    uint64_t EnableOrder() const { return enableOrder_; }

private:
    uint64_t enableOrder_ = 0;
};

// Chooses the canvas's scale factor from the screen size.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    bool IsEngineComponent() const override { return true; }

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{720, 1280};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    float scaleFactor = 1;         // ConstantPixelSize

    // Pixels per canvas unit for a screen of that size; 1 for an empty screen or reference.
    float ScaleFactorFor(float screenWidth, float screenHeight) const;
};

// Opacity and input switches that multiply down the tree.
class CanvasGroup : public Component, public ITweenAlphaTarget {
public:
    CanvasGroup() { SetComponentKind(Kind::CanvasGroup); }
    bool IsEngineComponent() const override { return true; }

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
    float GetTweenAlpha() const override { return alpha; }
    void SetTweenAlpha(float a) override { alpha = a; }
};

// Clips the graphics below it to its rectangle (a scroll view's viewport).
class RectMask2D : public Component {
public:
    RectMask2D() { SetComponentKind(Kind::RectMask2D); }
    bool IsEngineComponent() const override { return true; }
};
