#include "progress/LevelsManager.h"

void LevelsManager::CreateLevel() {
    // The level sequence is not built yet: no level is created.
}

void LevelsManager::CustomFixedUpdate(float) {}
void LevelsManager::CustomLateUpdate(float) {}
void LevelsManager::CustomUpdate(float) {}
