#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

namespace {
std::vector<std::string> events;

class InitManager : public Component, public IInitializable {
public:
    // The count is taken before the new line is added, so it tells how many lines came earlier:
    // the first manager sees 0, the second 1.
    void Initialize() override { events.push_back("init " + Name() + " sees " + std::to_string(Count())); }
    static int Count() { return static_cast<int>(events.size()); }
};

class TickManager : public Component,
                    public IInitializable,
                    public IUpdatable,
                    public IFixedUpdatable,
                    public ILateUpdatable {
public:
    void Initialize() override { events.push_back("tick.init"); }
    void CustomUpdate(float dt) override { events.push_back("update " + std::to_string(dt > 0)); }
    // Writes 1 only for a step of exactly 0.02 s, so "fixed 1" checks the value passed as well as
    // the call.
    void CustomFixedUpdate(float dt) override { events.push_back("fixed " + std::to_string(dt == 0.02f)); }
    void CustomLateUpdate(float) override { events.push_back("late"); }
};

class PlainManager : public Component {};

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        Templates::Register("InitA", [](GameObject& o) { o.AddComponent<InitManager>(); });
        Templates::Register("InitB", [](GameObject& o) { o.AddComponent<InitManager>(); });
        Templates::Register("Tick", [](GameObject& o) { o.AddComponent<TickManager>(); });
        Templates::Register("Plain", [](GameObject& o) { o.AddComponent<PlainManager>(); });
    }
    // The two lists are filled between BeginBuild and EndBuild, after the component is added, so
    // that they are complete when the manager starts to create from them.
    GameManager* Start(std::vector<TemplateRef> pre, std::vector<TemplateRef> post) {
        Scene& scene = engine.GetScene();
        scene.BeginBuild();
        GameObject* root = scene.CreateObject("GameManager");
        GameManager* gm = root->AddComponent<GameManager>();
        gm->preLoadManagers = std::move(pre);
        gm->postLoadManagers = std::move(post);
        scene.EndBuild();
        return gm;
    }
    Engine engine;
    MemoryLogSink log;
    MemoryTraceSink trace;
};

TEST_F(GameManagerTest, CreatesPreThenPostManagersAndInitialisesEachAtOnce) {
    // The empty entry at index 1 costs one logged error and is skipped. The entries after it are
    // still created, which leaves four children out of five entries.
    GameManager* gm = Start({"InitA", "", "InitB"}, {"Tick", "Plain"});
    // Each Initialize ran before the next manager existed (it saw only the earlier lines).
    EXPECT_EQ(events, (std::vector<std::string>{"init InitA sees 0", "init InitB sees 1", "tick.init"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Manager prefab in GameManager by index 1 is empty!"));
    std::vector<std::string> created;
    for (const auto& line : trace.lines)
        if (line.find("manager_created") != std::string::npos) created.push_back(line.substr(line.find("\"name\":")));
    EXPECT_EQ(created, (std::vector<std::string>{"\"name\":\"InitA\"}", "\"name\":\"InitB\"}", "\"name\":\"Tick\"}",
                                                 "\"name\":\"Plain\"}"}));
    EXPECT_EQ(gm->GetTransform()->ChildCount(), 4);
    EXPECT_NE(gm->GetTransform()->Find("Plain"), nullptr);
    // Tick is the one manager here that implements IUpdatable; the others are created but not
    // listed for updates.
    EXPECT_EQ(gm->UpdatableManagers().size(), 1u);
}

TEST_F(GameManagerTest, DispatchesFramesStepsAndLateFramesInOrder) {
    Start({}, {"Tick"});
    // Drops the "tick.init" line, so the list holds just the one frame that follows. A frame of
    // 0.02 s makes room for exactly one fixed step.
    events.clear();
    engine.Step(0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"fixed 1", "update 1", "late"}));
}

TEST_F(GameManagerTest, PointConversionsUseTheGameCamera) {
    GameManager* gm = Start({}, {});
    EXPECT_EQ(GameManager::WorldToScreenPoint({1, 2, 3}), Vector3(0)) << "no camera: no conversion";
    GameObject* camObj = GameObject::Create("Cam");
    gm->gameCamera = Ref<Camera>(camObj->AddComponent<Camera>());
    Vector3 world(1, 2, 10);
    Vector3 view = GameManager::WorldToViewPoint(world);
    // Checked as a round trip, world to view and back, so no projection numbers need to be written
    // down. The way through the screen is allowed ten times the error.
    EXPECT_TRUE(Vec::Approximately(GameManager::ViewportToWorldPoint(view), world, 1e-4f));
    Vector3 screen = GameManager::WorldToScreenPoint(world);
    EXPECT_TRUE(Vec::Approximately(GameManager::ScreenToWorldPoint(screen), world, 1e-3f));
}
}  // namespace
