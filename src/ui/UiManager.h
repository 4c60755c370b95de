#pragma once
// The screen manager: opens screens by type from their templates, with show types and fade
// transitions, and blocks UI input while screens animate.
#include "core/Enums.h"
#include "core/SingletonComponent.h"
#include "ui/UiControlCallbacksInfo.h"

class ScreenSettings;

class UiManager : public SingletonComponent<UiManager> {
public:
    void ShowScreen(UiScreenType screenType, SceneShowType sceneShowType, ScreenSettings* screenSettings,
                    const UiControlCallbacksInfo& uiControlCallbacksInfo, UiTransitionType transitionType,
                    bool isShowImmediately);
};
