#pragma once
// The look of the 3D scene: a soft key light with a fill and a rim, a sky/ground hemisphere for
// ambient light, blob shadows on a ground plane, and an optional vertical background gradient.
// Content may load it from "settings/Render.json"; the defaults read well on a small screen.
#include <string>

#include "platform/math/Math.h"

struct RenderSettings {
    Vector3 keyDirection{-0.4f, -0.85f, 0.35f};  // where the light travels (world)
    Color keyColor{1.0f, 0.95f, 0.86f, 1};
    float keyIntensity = 0.72f;
    float keyWrap = 0.35f;  // 0: hard Lambert; toward 1 the terminator softens
    Vector3 fillDirection{0.6f, -0.3f, 0.5f};
    Color fillColor{0.5f, 0.6f, 0.95f, 1};
    float fillIntensity = 0.3f;
    Color rimColor{1.0f, 1.0f, 1.0f, 1};
    float rimIntensity = 0.3f;
    float rimPower = 3.0f;
    Color skyColor{0.5f, 0.54f, 0.64f, 1};
    Color groundColor{0.3f, 0.26f, 0.28f, 1};
    float specular = 0.25f;
    float shininess = 24.0f;

    bool blobShadows = true;
    float shadowPlaneY = 0.0f;  // height of the ground that shadows fall on
    float shadowOpacity = 0.5f;
    float shadowFadeHeight = 6.0f;  // shadows fade out over this height above the plane
    float maxBlobSize = 3.5f;       // wider objects (floors, walls) cast no blob

    bool backgroundGradient = false;  // clear the main camera with a vertical gradient
    Color backgroundTop{0.30f, 0.44f, 0.70f, 1};
    Color backgroundBottom{0.12f, 0.16f, 0.26f, 1};

    int msaaSamples = 4;  // window and offscreen scene anti-aliasing (0 or 1: off)

    // The settings in use; reset to the defaults when an engine starts.
    static RenderSettings& Current();
    // Reads fields present in `relative` (content path); false when the file is missing or bad.
    static bool Load(const std::string& relative = "settings/Render.json");
};
