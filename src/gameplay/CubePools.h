#pragma once
// A pool of blocks of one size, for the halves of split blocks.
#include "gameplay/CubeObject.h"
#include "gameplay/ExtendetPool.h"

class CubePools : public ExtendetPool<CubeObject> {
public:
    using ExtendetPool<CubeObject>::ExtendetPool;
};
