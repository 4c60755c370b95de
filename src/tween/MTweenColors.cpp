/*
 * Turns a tween's progress t into an opacity, colour or shader value and writes it to the target.
 * Canvas groups, materials and graphics are written directly, while shader values go through
 * ApplyToRenderers, which edits one property in each renderer's overrides. A missing target is
 * skipped.
 */
#include "tween/MTweenColors.h"

namespace {
Color LerpClamped(const Color& a, const Color& b, float t) {
    // Progress outside 0 to 1 is held at the nearer end colour, so 1.2 gives exactly b.
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void MTweenCanvasGroup::UpdateInternal(float t) {
    if (CanvasGroup* g = target.Get()) g->alpha = Mathf::Lerp(startAlpha, endAlpha, t);
}

void MTweenMaterialColor::UpdateInternal(float t) {
    if (material) material->SetColor(propertyName, LerpClamped(startColor, endColor, t));
}

Color MTweenUIColor::GetColor() const {
    Graphic* g = target.Get();
    return g ? g->color : Color();
}

void MTweenUIColor::SetColor(const Color& c) {
    if (Graphic* g = target.Get()) g->color = c;
}

void MTweenUIColor::UpdateInternal(float t) { SetColor(LerpClamped(startColor, endColor, t)); }

PropertyOverrides& MTweenShader::PropertyBlock() {
    // Created on demand, so a tween that never runs holds no block.
    if (!_materialPropertyBlock) _materialPropertyBlock.emplace();
    return *_materialPropertyBlock;
}

void MTweenShaderColor::UpdateInternal(float t) {
    Color c = LerpClamped(startColor, endColor, t);
    ApplyToRenderers([&](PropertyOverrides& block) { block.colors[propertyName] = c; });
}

void MTweenShaderFloat::UpdateInternal(float t) {
    float v = Mathf::Lerp(startParam, endParam, t);
    ApplyToRenderers([&](PropertyOverrides& block) { block.floats[propertyName] = v; });
}
