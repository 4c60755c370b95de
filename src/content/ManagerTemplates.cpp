#include "content/ManagerTemplates.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "progress/LevelsManager.h"
#include "ui/UiManager.h"

namespace {
template <class T>
void Manager(const char* name) {
    Templates::Register(name, [](GameObject& root) { root.AddComponent<T>(); });
}
}  // namespace

void RegisterManagerTemplates() {
    Manager<LevelsManager>("LevelsManager");
    Manager<UiManager>("UiManager");
}
