#pragma once
// Designer tweens of opacity and colour: a canvas group's opacity, a material's colour
// property (shared by every renderer of the material), a UI graphic's tint, and shader values
// through per-renderer property overrides (the materials stay untouched).
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "tween/MTween.h"

class MTweenCanvasGroup : public MTween {
public:
    Ref<CanvasGroup> target;
    float startAlpha = 0;
    float endAlpha = 1;

    float StartAlpha() const { return startAlpha; }
    void SetStartAlpha(float a) { startAlpha = a; }
    float EndAlpha() const { return endAlpha; }
    void SetEndAlpha(float a) { endAlpha = a; }
    CanvasGroup* Target() const { return target.Get(); }

protected:
    void UpdateInternal(float t) override;
};

class MTweenMaterialColor : public MTween {
public:
    Color startColor{0, 0, 0, 0};
    Color endColor{0, 0, 0, 0};
    MaterialPtr material;
    std::string propertyName;

    const Color& StartColor() const { return startColor; }
    void SetStartColor(const Color& c) { startColor = c; }
    const Color& EndColor() const { return endColor; }
    void SetEndColor(const Color& c) { endColor = c; }

protected:
    void UpdateInternal(float t) override;
};

class MTweenUIColor : public MTween {
public:
    Ref<Graphic> target;
    Color startColor{0, 0, 0, 0};
    Color endColor{0, 0, 0, 0};

    const Color& StartColor() const { return startColor; }
    void SetStartColor(const Color& c) { startColor = c; }
    const Color& EndColor() const { return endColor; }
    void SetEndColor(const Color& c) { endColor = c; }
    Graphic* Target() const { return target.Get(); }
    // The target graphic's own colour, read and written directly.
    Color GetColor() const;
    void SetColor(const Color& c);

protected:
    void UpdateInternal(float t) override;
};

class MTweenShader : public MTween {
public:
    std::vector<Ref<Renderer>> renderers;
    std::string propertyName;

    std::vector<Ref<Renderer>>& Renderers() { return renderers; }
    const std::string& PropertyName() const { return propertyName; }
    void SetPropertyName(const std::string& name) { propertyName = name; }
    // The override block, created on first read and reused for every renderer and frame.
    PropertyOverrides& PropertyBlock();

protected:
    // Reads each renderer's overrides into the block, lets `set` change the property, writes
    // the block back: overrides of other properties survive.
    template <class Set>
    void ApplyToRenderers(Set set) {
        PropertyOverrides& block = PropertyBlock();
        for (auto& r : renderers) {
            Renderer* renderer = r.Get();
            if (!renderer) continue;
            block = renderer->overrides;
            set(block);
            renderer->overrides = block;
        }
    }

private:
    std::optional<PropertyOverrides> _materialPropertyBlock;
};

class MTweenShaderColor : public MTweenShader {
public:
    Color startColor{0, 0, 0, 0};
    Color endColor{0, 0, 0, 0};

    const Color& StartColor() const { return startColor; }
    void SetStartColor(const Color& c) { startColor = c; }
    const Color& EndColor() const { return endColor; }
    void SetEndColor(const Color& c) { endColor = c; }

protected:
    void UpdateInternal(float t) override;
};

class MTweenShaderFloat : public MTweenShader {
public:
    float startParam = 0;
    float endParam = 0;

    float StartParam() const { return startParam; }
    void SetStartParam(float v) { startParam = v; }
    float EndParam() const { return endParam; }
    void SetEndParam(float v) { endParam = v; }

protected:
    void UpdateInternal(float t) override;
};
