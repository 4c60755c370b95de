#pragma once
// Marks a wall. Walls need no behaviour: the ball computes its own bounce.
#include "platform/scene/Component.h"

class Wall : public Component {};
