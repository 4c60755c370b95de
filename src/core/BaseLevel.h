#pragma once
// The level contract: the level sequence creates a level from its template, initialises it,
// drives it while it is current and stops it right before destroying it.
#include <cstddef>

#include "core/Interfaces.h"
#include "platform/scene/Component.h"

// The heap made resident when a level is created (Memory::WarmHeap): what the busiest shipped
// levels make while they play, mostly the pieces of blocks broken beyond the pool's.
constexpr size_t kLevelPlayHeap = size_t(8) << 20;

class BaseLevel : public Component,
                  public IInitializable,
                  public IFixedUpdatable,
                  public ILateUpdatable,
                  public IUpdatable {
public:
    void Initialize() override {}
    virtual void Stop() {}
    void CustomFixedUpdate(float) override {}
    void CustomLateUpdate(float) override {}
    void CustomUpdate(float) override {}
};
