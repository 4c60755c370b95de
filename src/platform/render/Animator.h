#pragma once
// The Animator lives with the scene kernel; this name is kept for code that looks for it beside
// the renderers.
#include "platform/scene/Animator.h"
