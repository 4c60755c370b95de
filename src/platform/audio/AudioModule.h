#pragma once
// Plugs the sound service into the frame loop: at the end of every frame the voices' clock
// moves on by the frame's unscaled length, and the null backend mixes that much.
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"

class AudioModule : public EngineModule {
public:
    explicit AudioModule(Engine& engine);
    ~AudioModule() override;
    Audio& Sound() { return audio_; }
    void OnEndOfFrame() override;

private:
    Engine& engine_;
    Audio audio_;
};
