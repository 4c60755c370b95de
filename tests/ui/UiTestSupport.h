/*
 * Builds a small UI world for each test and gives the tests short ways to drive and inspect it.
 * Test screens are registered as templates whose fade tweens have known lengths, then the
 * UiManager template is instantiated, which opens the loader at once. Tests open screens through
 * Show and read the result through the live-screen queries or the recorded trace lines. Templates
 * must be registered before the manager is created, since the manager builds its screens from
 * them.
 */
#pragma once
// Helpers for the game's UI tests: test screens registered under the real screen names, the
// real UiManager template, and readers of the trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ScreenTemplates.h"
#include "content/UiKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "ui/AnimatedButton.h"
#include "ui/BaseScreen.h"
#include "ui/TweenAnimation.h"
#include "ui/UiManager.h"

// Adds a fade tween of `duration` seconds to a control's show (or hide) list.
inline TweenAnimation* AddFade(UiControl* control, bool show, float duration, float delay = 0) {
    GameObject* go = control->GetGameObject();
    CanvasGroup* group = go->GetComponent<CanvasGroup>();
    // The group is reused when present, so a control's show and hide fades drive the same alpha.
    if (!group) group = go->AddComponent<CanvasGroup>();
    TweenAnimation* t = go->AddComponent<TweenAnimation>();
    t->kind = UiTweenKind::Fade;
    t->target = Ref<Component>(group);
    t->fromFloat = show ? 0 : 1;
    t->toFloat = show ? 1 : 0;
    t->duration = duration;
    t->delay = delay;
    t->ease = Ease::Linear;
    (show ? control->showTweensData : control->hideTweensData).push_back(std::make_shared<UiControl::TweenData>(t));
    return t;
}

// A screen template: a canvas with a BaseScreen (or BasePopup) and fade tweens.
inline void RegisterTestScreen(const std::string& name, UiScreenType type, float showTime, float hideTime,
                               bool popup = false) {
    // The arguments are captured by value because the template body runs later, when a screen is
    // instantiated, after this function has returned.
    Templates::Register(name, [=](GameObject& root) {
        UiKit::CanvasRoot(&root);
        BaseScreen* s = popup ? root.AddComponent<BasePopup>() : root.AddComponent<BaseScreen>();
        s->screenType = type;
        // A time of 0 adds no tween at all, so such a screen finishes showing or hiding without
        // waiting for a frame.
        if (showTime > 0) AddFade(s, true, showTime);
        if (hideTime > 0) AddFade(s, false, hideTime);
        if (popup) {
            GameObject* close = UiKit::Node("Close", root.GetTransform(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {80, 80});
            static_cast<BasePopup*>(s)->closeButton =
                Ref<Button>(UiKit::IconButton(close, "close", UiKit::Colors().danger));
        }
    });
}

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(720, 1280);
        RegisterUiTemplates();
        RegisterTestScreen("LoaderScreen", UiScreenType::LoaderScreen, 0, 0);
        RegisterTestScreen("GameScreen", UiScreenType::GameScreen, 0.3f, 0.3f);
        RegisterTestScreen("WinPopup", UiScreenType::WinPopup, 0.2f, 0.2f, true);
        RegisterTestScreen("LosePopup", UiScreenType::LosePopup, 0.2f, 0.2f, true);
        RegisterTestScreen("ShopPopup", UiScreenType::ShopPopup, 0.2f, 0.2f, true);
        RegisterTestScreen("CheatScreen", UiScreenType::CheatScreen, 0, 0);
        GameObject* root = Instantiate(TemplateRef("UiManager"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use manager
        // without a null check.
        ASSERT_NE(root, nullptr);
        manager = root->GetComponent<UiManager>();
        ASSERT_NE(manager, nullptr);
    }

    void Show(UiScreenType type, SceneShowType show, UiTransitionType transition = UiTransitionType::None,
              UiControlCallbacksInfo callbacks = {}) {
        manager->ShowScreen(type, show, nullptr, callbacks, transition, false);
    }
    // Returns null when no such screen is active, so a test that dereferences the result must know
    // that the screen is open.
    BaseScreen* Live(UiScreenType type) {
        BaseScreen* s = nullptr;
        manager->TryGetActiveScreen(type, s);
        return s;
    }
    // Keeps the manager's own order and skips empty references and screens already marked for
    // destruction, so a screen counts as closed before its object is gone.
    std::vector<UiScreenType> LiveTypes() {
        std::vector<UiScreenType> out;
        for (const auto& r : manager->ActiveScreens())
            if (r && !r->GetGameObject()->IsDestroying()) out.push_back(r->ScreenType());
        return out;
    }
    // Gives -1 for a screen that is not live, which can't be mistaken for the orders from 1 up
    // that the tests expect.
    int SortingOrder(UiScreenType type) {
        BaseScreen* s = Live(type);
        return s ? s->GetComponent<Canvas>()->sortingOrder : -1;
    }

    // Members are destroyed in reverse order, so the sink also outlives the engine.
    MemoryTraceSink trace;  // before the engine: sees every event of the run
    Engine engine;
    MemoryLogSink log;
    UiManager* manager = nullptr;
};

// The trace lines of one event name.
inline std::vector<std::string> TraceOf(const MemoryTraceSink& trace, const std::string& ev) {
    // The closing quote is part of the search text, so "input" does not match an event whose name
    // merely starts with it.
    std::vector<std::string> out;
    for (const auto& l : trace.lines)
        if (l.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(l);
    return out;
}
