/*
 * Runs one level on a real engine without a window and lets a test play it. SetUp fixes the screen
 * size, random seed, settings and templates, then builds the camera and the level host. A test may
 * change the settings or the arena data first; Start then registers that data as a template,
 * creates the level and steps a frame. Fire and Hold feed the finger, the engine is stepped, and
 * outcomes are read back from the trace and log sinks, which keep collecting for the whole test.
 */
#pragma once
// A headless level on the real engine: physics, tweens, the level host, the game camera as the
// main scene places it, and helpers to drag like a finger and read the trace.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/GameplayTemplates.h"
#include "content/LevelData.h"
#include "content/LevelTemplates.h"
#include "core/GameSettings.h"
#include "gameplay/Cannon.h"
#include "gameplay/Level.h"
#include "gameplay/LevelPlayer.h"
#include "gameplay/PointerDragInput.h"
#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

class GameplayTest : public ::testing::Test {
protected:
    // Declared first because the physics world is built from it; members are destroyed in reverse,
    // so the engine also goes last.
    Engine engine;
    PhysicsWorld physics{engine};
    MemoryLogSink log;
    MemoryTraceSink trace;
    // Plain pointers to components added in SetUp; the fixture doesn't delete them.
    LevelPlayer* player = nullptr;
    Camera* camera = nullptr;
    PointerDragInput finger;

    // The settings' code defaults, with the shipped templates.
    static std::unique_ptr<GameSettings> DefaultSettings() {
        auto s = std::make_unique<GameSettings>();
        s->cannonBall = TemplateRef("CannonBall");
        s->fireBall = TemplateRef("FireBall");
        s->trajectoryTemplate = TemplateRef("TrajectoryDot");
        s->announcerTemplate = TemplateRef("UiAnnouncer");
        s->scaleDuration = 0.15f;
        s->moveDuration = 0.5f;
        s->moveOffset = 1;
        s->fadeDelay = 0.3f;
        s->fadeDuration = 0.3f;
        return s;
    }

    void SetUp() override {
        Content::SetRoot(Content::DefaultRoot());
        Screen::SetSize(720, 1280);
        Random::Seed(7);
        // A fatal failure here makes googletest skip the test body.
        ASSERT_TRUE(Physics::LoadSettings());
        GameSettings::SetInstanceForTests(DefaultSettings());
        RegisterGameplayTemplates();
        GameObject* cam = GameObject::Create("Main Camera");
        camera = cam->AddComponent<Camera>();
        camera->isMain = true;
        cam->GetTransform()->SetPositionAndRotation(Vector3(0, 16, -9), Quat::Euler(62, 0, 0));
        GameObject* host = GameObject::Create("LevelsManager");
        player = host->AddComponent<LevelPlayer>();
    }

    GameSettings* Settings() { return GameSettings::Instance(); }

    // An arena like the shipped levels': side walls, a back wall, an open near end.
    static LevelData Arena() {
        LevelData d;
        d.name = "Test";
        d.isNonStop = false;
        d.speed = 1;
        d.cannonSpawn = Vector3(0, 0, -5.5f);
        // The side walls' inner faces are at x -4.5 and 4.5 and run from z -7 to 14, where the
        // back wall begins. The 9-wide zones fill the gap exactly: the death line covers z -4.5 to
        // -4 and the pre-death zone z -4 to -1.
        d.walls = {{Vector3(-4.75f, 0, 3.5f), Vector3(0.5f, 2, 21), 0},
                   {Vector3(4.75f, 0, 3.5f), Vector3(0.5f, 2, 21), 0},
                   {Vector3(0, 0, 14.25f), Vector3(10, 2, 0.5f), 0}};
        d.deathLine = {Vector3(0, 0, -4.25f), Vector3(9, 2, 0.5f), 0};
        d.preDeathZone = {Vector3(0, 0, -2.5f), Vector3(9, 2, 3), 0};
        d.arena = {Vector3(0, 0, 3.5f), Vector3(10, 4, 22), 0};
        return d;
    }
    static LevelBlock Block(CubeType type, int health, float x, float z) { return {type, health, Vector3(x, 0, z), 0}; }

    Level* Start(const LevelData& data) {
        std::string name = RegisterLevelTemplate(data);
        Level* level = player->CreateLevel(TemplateRef(name));
        // One frame passes before the test gets the level.
        engine.Step();
        return level;
    }

    Cannon* CannonOf(Level* level) { return level ? level->cannon.Get() : nullptr; }

    // Press, drag past the threshold and release, one frame apart, aiming at `angle`.
    void Fire(Level* level, float angle) {
        // A level without a cannon fails here, but ASSERT leaves just this helper and the calling
        // test goes on.
        Cannon* cannon = CannonOf(level);
        ASSERT_NE(cannon, nullptr);
        Vector3 a = cannon->ScreenPointForAngle(angle, 360), b = cannon->ScreenPointForAngle(angle, 420);
        finger.Press(Vector2(a.x, a.y));
        engine.Step();
        finger.Move(Vector2(b.x, b.y));
        engine.Step();
        finger.Release(Vector2(b.x, b.y));
    }
    // Leaves the finger down, with no frame stepped between press and move; the caller has to
    // release it.
    void Hold(Level* level, float angle) {
        Cannon* cannon = CannonOf(level);
        ASSERT_NE(cannon, nullptr);
        Vector3 a = cannon->ScreenPointForAngle(angle, 360), b = cannon->ScreenPointForAngle(angle, 420);
        finger.Press(Vector2(a.x, a.y));
        finger.Move(Vector2(b.x, b.y));
    }

    bool RunUntilIdle(Level* level, double seconds = 30) {
        // Step once before asking, so that a drag just released gets a frame to make the level
        // busy. The level must outlive the wait, as the condition reads it again and again.
        engine.Step();
        return engine.RunUntil([level] { return !level->IsBusy(); }, seconds);
    }

    // Every trace event named `ev`, parsed.
    std::vector<Json> Events(const std::string& ev) const {
        // Parsed afresh from the sink on each call, so clearing trace.lines resets the counts.
        // Lines that aren't JSON objects are skipped, and one without "ev" reads as an empty name.
        std::vector<Json> out;
        for (const std::string& line : trace.lines) {
            Json j;
            if (ParseJson(line, j) && j.is_object() && j.value("ev", "") == ev) out.push_back(j);
        }
        return out;
    }
    int Count(const std::string& ev) const { return static_cast<int>(Events(ev).size()); }
};
