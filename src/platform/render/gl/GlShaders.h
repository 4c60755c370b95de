#pragma once
// GLSL ES 3.00 sources of the backend's programs.
namespace GlShaders {
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kFxVertex;
extern const char* const kFxFragment;
extern const char* const k2DVertex;
extern const char* const k2DFragment;
extern const char* const kGradientVertex;
extern const char* const kGradientFragment;
extern const char* const kPresentVertex;
extern const char* const kPresentFragment;
}  // namespace GlShaders
