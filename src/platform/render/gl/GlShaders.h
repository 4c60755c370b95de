#pragma once
// GLSL ES 3.00 sources of the backend's three programs.
namespace GlShaders {
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kFxVertex;
extern const char* const kFxFragment;
extern const char* const k2DVertex;
extern const char* const k2DFragment;
}  // namespace GlShaders
