/*
 * Stops the game's time while the pause popup is up and gives it back on the way out. Show calls
 * Pause, which saves the time scale and sets it to zero; Hide, OnDestroy and the replay button
 * call Resume, which restores it. The paused_ flag makes repeated calls harmless, so these paths
 * may overlap.
 */
#include "screens/PauseScreen.h"

#include "analytics/AnalyticsManager.h"
#include "platform/core/Trace.h"
#include "platform/time/Time.h"
#include "platform/ui/Selectable.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"

namespace {
PauseScreen* holder = nullptr;  // the popup that holds the time, if any
}

bool PauseScreen::IsPaused() { return holder != nullptr; }

void PauseScreen::Initialize(void* settings, const UiControlCallbacksInfo& callbacks) {
    BasePopup::Initialize(settings, callbacks);
    // The game's time stands still behind the popup: its show and hide are timed in real time.
    isAnimatingIgnoreTimeScale = true;
    if (Button* b = resumeButton.Get()) b->onClick.AddListener([this] { ResumeButton_OnClick(); });
    if (Button* b = replayButton.Get()) b->onClick.AddListener([this] { ReplayButton_OnClick(); });
    StatisticsManager* stats = StatisticsManager::Instance();
    if (Toggle* t = soundToggle.Get()) {
        // Set before the listener is added, so that showing the stored value isn't written back as
        // a change.
        t->SetIsOn(stats->SoundEnabled().Value(), false);
        t->onValueChanged.AddListener([](bool on) { StatisticsManager::Instance()->SoundEnabled() = on; });
    }
    if (Toggle* t = vibrationToggle.Get()) {
        t->SetIsOn(stats->VibrationEnabled().Value(), false);
        t->onValueChanged.AddListener([](bool on) { StatisticsManager::Instance()->VibrationEnabled() = on; });
    }
}

void PauseScreen::Show(bool immediately, float delay) {
    Pause();
    BasePopup::Show(immediately, delay);
}

void PauseScreen::Hide(bool immediately, float delay) {
    // Time runs again as the hide begins, not when its animation ends.
    Resume();
    BasePopup::Hide(immediately, delay);
}

void PauseScreen::OnDestroy() {
    // Covers a popup destroyed without being hidden, which would otherwise leave the time scale at
    // zero.
    Resume();
    BasePopup::OnDestroy();
}

void PauseScreen::Pause() {
    // A second Show must stop here: it would save 0 as the scale to restore, and Resume would then
    // leave the game frozen.
    if (paused_) return;
    paused_ = true;
    holder = this;
    timeScaleBefore_ = Time::TimeScale();
    Time::SetTimeScale(0);
    if (Trace::Enabled()) TraceEvent("pause").Field("paused", true);
}

void PauseScreen::Resume() {
    if (!paused_) return;
    paused_ = false;
    // If another popup has become the holder since, its mark is left alone.
    if (holder == this) holder = nullptr;
    Time::SetTimeScale(timeScaleBefore_);
    if (Trace::Enabled()) TraceEvent("pause").Field("paused", false);
}

void PauseScreen::ResumeButton_OnClick() { Hide(); }

void PauseScreen::ReplayButton_OnClick() {
    LevelsManager* levels = LevelsManager::Instance();
    if (levels->IsLevelChangePending()) return;
    // Reported as the lose popup's replay: to all four services.
    int n = levels->PlayedLevelNumber() + 1;
    AnalyticsManager* analytics = AnalyticsManager::Instance();
    analytics->SendEvent(AnalyticKeys::LevelReplay, n);
    analytics->SendFBEvent(AnalyticKeys::LevelReplay, AnalyticsManager::ValueParams(n));
    analytics->SendGADesignEvent(AnalyticKeys::LevelReplay, static_cast<float>(n));
    AnalyticsManager::StandardCustomEvent(AnalyticKeys::LevelReplay, AnalyticsManager::ValueParams(n));
    Resume();  // the fade to the replayed level runs on the game's time
    levels->ReplayLevel();
    // Resume runs again inside Hide and returns at once, as paused_ is already false.
    Hide();
}
