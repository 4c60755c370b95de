/*
 * Keeps one process-wide RenderSettings and fills it from a JSON content file. Load parses the
 * file and writes into the object that Current returns, so the live settings change in place, and
 * the StaticState reset puts the defaults back into that same object.
 */
#include "platform/render/RenderSettings.h"

#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"

RenderSettings& RenderSettings::Current() {
    static RenderSettings settings;
    // The initialiser of this static runs once, so the reset callback is registered a single time
    // however often Current is called.
    static bool registered = [] {
        StaticState::OnReset([] { settings = RenderSettings(); });
        return true;
    }();
    (void)registered;
    return settings;
}

bool RenderSettings::Load(const std::string& relative) {
    std::string text, error;
    if (!Content::ReadText(relative, text)) return false;
    Json json;
    const std::string file = Content::PathOf(relative);
    // Valid JSON that is not an object leaves no parser message, hence the text of its own.
    if (!ParseJson(text, json, &error) || !json.is_object()) {
        Log::Error(file + ": " + (error.empty() ? "must be a JSON object" : error));
        return false;
    }
    RenderSettings& s = Current();
    JsonReader r(file);
    r.Read(json, "keyDirection", s.keyDirection);
    r.Read(json, "keyColor", s.keyColor);
    r.Read(json, "keyIntensity", s.keyIntensity);
    r.Read(json, "keyWrap", s.keyWrap);
    r.Read(json, "fillDirection", s.fillDirection);
    r.Read(json, "fillColor", s.fillColor);
    r.Read(json, "fillIntensity", s.fillIntensity);
    r.Read(json, "rimColor", s.rimColor);
    r.Read(json, "rimIntensity", s.rimIntensity);
    r.Read(json, "rimPower", s.rimPower);
    r.Read(json, "skyColor", s.skyColor);
    r.Read(json, "groundColor", s.groundColor);
    r.Read(json, "specular", s.specular);
    r.Read(json, "shininess", s.shininess);
    r.Read(json, "blobShadows", s.blobShadows);
    r.Read(json, "shadowPlaneY", s.shadowPlaneY);
    r.Read(json, "shadowOpacity", s.shadowOpacity);
    r.Read(json, "shadowFadeHeight", s.shadowFadeHeight);
    r.Read(json, "maxBlobSize", s.maxBlobSize);
    r.Read(json, "backgroundGradient", s.backgroundGradient);
    r.Read(json, "backgroundTop", s.backgroundTop);
    r.Read(json, "backgroundBottom", s.backgroundBottom);
    r.Read(json, "msaaSamples", s.msaaSamples);
    // Clamped to 0..8: -2 becomes 0 and 16 becomes 8.
    if (s.msaaSamples < 0) s.msaaSamples = 0;
    if (s.msaaSamples > 8) s.msaaSamples = 8;
    // An error does not stop the reads, so a false return may leave some fields already changed.
    return r.Errors() == 0;
}
