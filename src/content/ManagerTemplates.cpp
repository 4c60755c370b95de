#include "content/ManagerTemplates.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "analytics/AnalyticsManager.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinManager.h"
#include "sound/SoundManager.h"
#include "content/GameScreens.h"
#include "content/GameplayTemplates.h"
#include "content/ScreenTemplates.h"
#include "ui/UiManager.h"

namespace {
template <class T>
void Manager(const char* name) {
    Templates::Register(name, [](GameObject& root) { root.AddComponent<T>(); });
}
}  // namespace

void RegisterManagerTemplates() {
    RegisterGameplayTemplates();  // blocks, turtles, balls, cannons and effects the levels use
    Templates::Register("LevelsManager", [](GameObject& root) { root.AddComponent<LevelsManager>()->LoadSequence(); });
    Manager<StatisticsManager>("StatisticsManager");
    Manager<AnalyticsManager>("AnalyticsManager");
    Manager<PlayerSkinManager>("PlayerSkinManager");
    Manager<SoundManager>("SoundManager");
    RegisterGameScreens();  // the game's screen classes, before the screen files are read
    RegisterUiTemplates();  // the UiManager with its camera, event system and fade, and the screens
}
