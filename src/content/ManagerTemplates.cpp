#include "content/ManagerTemplates.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "analytics/AnalyticsManager.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinManager.h"
#include "content/ScreenTemplates.h"
#include "ui/UiManager.h"

namespace {
template <class T>
void Manager(const char* name) {
    Templates::Register(name, [](GameObject& root) { root.AddComponent<T>(); });
}
}  // namespace

void RegisterManagerTemplates() {
    Templates::Register("LevelsManager", [](GameObject& root) { root.AddComponent<LevelsManager>()->LoadSequence(); });
    Manager<StatisticsManager>("StatisticsManager");
    Manager<AnalyticsManager>("AnalyticsManager");
    Manager<PlayerSkinManager>("PlayerSkinManager");
    RegisterUiTemplates();  // the UiManager with its camera, event system and fade, and the screens
}
