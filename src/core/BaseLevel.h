#pragma once
// The level contract: the level sequence creates a level from its template, initialises it,
// drives it while it is current and stops it right before destroying it.
#include "core/Interfaces.h"
#include "platform/scene/Component.h"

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
