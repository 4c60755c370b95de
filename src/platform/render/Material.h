#pragma once
// A material: a shader by name and named colour, float and texture properties. "_Color" is the
// main colour. Renderers share materials; Renderer::GetMaterial() gives a renderer its own copy.
#include <map>
#include <memory>
#include <string>

#include "platform/math/Math.h"

class Texture;

class Material {
public:
    explicit Material(std::string shaderName = "Lit") : shader(std::move(shaderName)) {}

    std::string name;
    std::string shader;
    int renderQueue = 2000;  // 3000 and above: transparent, drawn after opaque

    Color GetColor(const std::string& property = "_Color") const;
    void SetColor(const std::string& property, const Color& c) { colors_[property] = c; }
    void SetColor(const Color& c) { colors_["_Color"] = c; }
    float GetFloat(const std::string& property) const;
    void SetFloat(const std::string& property, float v) { floats_[property] = v; }
    std::shared_ptr<Texture> GetTexture(const std::string& property = "_MainTex") const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> t) { textures_[property] = std::move(t); }
    bool HasProperty(const std::string& property) const;

    const std::map<std::string, Color>& Colors() const { return colors_; }
    const std::map<std::string, float>& Floats() const { return floats_; }

private:
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;
