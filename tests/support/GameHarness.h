#pragma once
// The whole game headless for a test: a fresh save directory, an engine with its physics world
// and particles, the recorded analytics, the main scene; and the lookups the whole-game tests
// share (the live level, an open screen, the fade, clicks by object path).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "content/MainScene.h"
#include "content/ManagerTemplates.h"
#include "devtools/CheatScreen.h"
#include "gameplay/Level.h"
#include "platform/analytics/AnalyticsServices.h"
#include "platform/analytics/memory/MemoryAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "ui/FadeTransition.h"
#include "ui/UiManager.h"

class GameHarness : public ::testing::Test {
protected:
    // A save directory of this test's own, empty.
    void SetUp() override {
        save = std::filesystem::temp_directory_path() /
               ("ricochet_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(save);
        std::filesystem::create_directories(save);
    }
    void TearDown() override {
        StopGame();
        std::filesystem::remove_all(save);
    }

    // Starts the game on the save directory (a screen of 720 × 1280 unless told); the loader
    // shows on the first frame.
    void StartGame(unsigned seed, int width = 720, int height = 1280) {
        Screen::SetSize(width, height);
        engine = std::make_unique<Engine>();
        trace = std::make_unique<MemoryTraceSink>();
        log = std::make_unique<MemoryLogSink>();
        physics = std::make_unique<PhysicsWorld>(*engine);
        particles = std::make_unique<ParticleModule>(*engine);
        Physics::LoadSettings();
        ASSERT_TRUE(Storage::OpenSaveDirectory(save.string()));
        analytics = &AnalyticsServices::UseRecorder();
        Random::Seed(seed);
        RegisterCheatScreen();
        RegisterManagerTemplates();
        ASSERT_TRUE(BuildMainScene());
    }
    // Quits and tears down in the application's order: the world and the particles leave the
    // engine first.
    void StopGame() {
        if (!engine) return;
        engine->SendQuit();
        particles.reset();
        physics.reset();
        engine.reset();
        log.reset();
        trace.reset();
        Screen::Reset();
    }

    bool Run(const std::function<bool()>& done, double seconds) { return engine->RunUntil(done, seconds); }

    Level* CurrentLevel() {
        LevelsManager* levels = LevelsManager::InstanceIfExist();
        return levels ? dynamic_cast<Level*>(levels->CurrentLevel()) : nullptr;
    }
    template <class T>
    T* Screen(UiScreenType type) {
        BaseScreen* s = nullptr;
        UiManager* ui = UiManager::InstanceIfExist();
        if (!ui || !ui->TryGetActiveScreen(type, s)) return nullptr;
        return dynamic_cast<T*>(s);
    }
    static bool InputEnabled() { return UiManager::Instance()->IsInputEnabled(); }
    // The fade's black image catches the pointer until it has faded out.
    static bool Fading() {
        FadeTransition* fade = UiManager::Instance()->fadeTransition.Get();
        return fade && fade->canvas && fade->canvas->Enabled();
    }
    StatisticsManager* Stats() { return StatisticsManager::Instance(); }

    // The path of an object from its scene root, as input scripts name it.
    static std::string PathOf(const GameObject* go) {
        std::string path = go->Name();
        for (Transform* t = go->GetTransform()->Parent(); t; t = t->Parent())
            path = t->GetGameObject()->Name() + "/" + path;
        return path;
    }
    // A click on the object by its path, then one frame; returns the click's result in the trace
    // ("clicked", "busy", ...), or "none".
    std::string Click(const GameObject* go) {
        std::string path = PathOf(go);
        size_t before = trace->lines.size();
        PointerInput::Click(path);
        engine->Step();
        for (size_t i = before; i < trace->lines.size(); ++i) {
            const std::string& line = trace->lines[i];
            if (line.find("\"click\"") == std::string::npos || line.find(path) == std::string::npos) continue;
            size_t at = line.find("\"result\":\"");
            if (at != std::string::npos) return line.substr(at + 10, line.find('"', at + 10) - at - 10);
        }
        return "none";
    }

    std::filesystem::path save;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<ParticleModule> particles;
    std::unique_ptr<MemoryTraceSink> trace;
    std::unique_ptr<MemoryLogSink> log;
    MemoryAnalytics* analytics = nullptr;
};
