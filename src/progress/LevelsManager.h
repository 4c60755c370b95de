#pragma once
// The level sequence: creates the level for the persisted level number and drives it.
#include "core/Interfaces.h"
#include "core/SingletonComponent.h"

class LevelsManager : public SingletonComponent<LevelsManager>,
                      public IFixedUpdatable,
                      public ILateUpdatable,
                      public IUpdatable {
public:
    void CreateLevel();
    void CustomFixedUpdate(float deltaTime) override;
    void CustomLateUpdate(float deltaTime) override;
    void CustomUpdate(float deltaTime) override;
};
