#include "ui/UiManager.h"

void UiManager::ShowScreen(UiScreenType, SceneShowType, ScreenSettings*, const UiControlCallbacksInfo&,
                           UiTransitionType, bool) {
    // Screens are not built yet: nothing opens.
}
