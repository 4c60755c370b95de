/*
 * Registers with the engine on construction and unregisters on destruction, so the engine must
 * outlive the module.
 */
#include "platform/audio/AudioModule.h"

#include "platform/time/Time.h"

AudioModule::AudioModule(Engine& engine) : engine_(engine) { engine_.AddModule(this); }

AudioModule::~AudioModule() { engine_.RemoveModule(this); }

void AudioModule::OnEndOfFrame() { audio_.Advance(Time::UnscaledDeltaTime()); }
