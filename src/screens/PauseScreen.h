#pragma once
// The pause popup, opened by the game screen's pause button during play: the game's time stands
// still while it is shown (time scale 0; its own animations run on real time). It resumes the
// level, replays it (reported as the lose popup's replay is), and switches sound and vibration.
#include "platform/ui/UiEvent.h"
#include "ui/BaseScreen.h"

class Toggle;

class PauseScreen : public BasePopup {
public:
    Ref<Button> resumeButton;
    Ref<Button> replayButton;
    Ref<Toggle> soundToggle;
    Ref<Toggle> vibrationToggle;

    void Initialize(void* settings, const UiControlCallbacksInfo& callbacks) override;
    using UiControl::Hide;
    using UiControl::Show;
    void Show(bool immediately, float delay) override;
    void Hide(bool immediately, float delay) override;
    void OnDestroy() override;

    void ResumeButton_OnClick();
    void ReplayButton_OnClick();
    // Whether a pause popup holds the game's time now.
    static bool IsPaused();

private:
    void Pause();
    void Resume();
    bool paused_ = false;
    float timeScaleBefore_ = 1;
};
