#pragma once
// The cannon's pool of trajectory dots.
#include "gameplay/ExtendetPool.h"

class TrajectoryPool : public ExtendetPool<Transform> {
public:
    using ExtendetPool<Transform>::ExtendetPool;
};
