// A shipped level drawn by the GL backend at the phone's resolution: the draw-call budget of a
// level, and the pictures for the docs (RICOCHET_WRITE_SCREENSHOTS=1 writes them to docs/).
#include <cstdlib>

#include "GlFixture.h"
#include "content/GameplayTemplates.h"
#include "content/LevelTemplates.h"
#include "content/Visuals.h"
#include "gameplay/Cannon.h"
#include "gameplay/Level.h"
#include "gameplay/LevelPlayer.h"
#include "gameplay/PointerDragInput.h"
#include "platform/assets/Content.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Draw2D.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/ParticleSystem.h"

// The modules here take the base fixture's engine, which C++ constructs before these members and
// destroys after them. Each test calls Open first, then StartLevel, and only then Fire and
// Picture, which need a level and a drawn frame.
class LevelLookTest : public GlFixture {
protected:
    PhysicsWorld physics{engine};
    ParticleModule particles{engine};
    LevelPlayer* player = nullptr;
    PointerDragInput finger;

    // Returns null when the physics settings do not load or the index is past the last level. It
    // cannot use ASSERT itself, since gtest allows that only in functions returning void, so
    // callers check the result.
    Level* StartLevel(int index) {
        Content::SetRoot(Content::DefaultRoot());
        // A fixed seed gives each run the same random sequence, so counts and pictures can be
        // compared between runs.
        Random::Seed(7);
        if (!Physics::LoadSettings()) return nullptr;
        RegisterGameplayTemplates();
        RegisterVisuals();
        std::vector<std::string> levels = RegisterContentLevels();
        if (index >= static_cast<int>(levels.size())) return nullptr;
        GameObject* cam = GameObject::Create("Main Camera");
        Camera* camera = cam->AddComponent<Camera>();
        camera->isMain = true;
        camera->backgroundColor = Color(0.11f, 0.14f, 0.2f, 1);
        // From 16 up, a pitch of 62 degrees meets the ground 16 / tan 62, about 8.5, ahead, so the
        // view centres near z = -0.5.
        cam->GetTransform()->SetPositionAndRotation(Vector3(0, 16, -9), Quat::Euler(62, 0, 0));
        player = GameObject::Create("LevelsManager")->AddComponent<LevelPlayer>();
        Level* level = player->CreateLevel(TemplateRef(levels[index]));
        engine.Step();
        return level;
    }

    // Drags along one aiming angle, between the points for 360 and 420. The steps between let a
    // frame see the press and then the move before the state changes again.
    void Fire(Level* level, float angle) {
        Cannon* cannon = level->cannon.Get();
        ASSERT_NE(cannon, nullptr);
        Vector3 a = cannon->ScreenPointForAngle(angle, 360), b = cannon->ScreenPointForAngle(angle, 420);
        finger.Press(Vector2(a.x, a.y));
        engine.Step();
        finger.Move(Vector2(b.x, b.y));
        engine.Step();
        // No step follows, so the release takes effect in the frames the caller runs next.
        finger.Release(Vector2(b.x, b.y));
    }

    void Picture(const char* name) {
        Bitmap img;
        ASSERT_TRUE(render->ReadPixels(img));
        EXPECT_GT(img.width, 0);
        const char* write = std::getenv("RICOCHET_WRITE_SCREENSHOTS");
        // Only the first character counts: unset, empty or "0" leaves the docs alone, but the
        // readback above is checked regardless.
        if (!write || *write != '1') return;
        std::string path = std::string("docs/") + name;
        EXPECT_TRUE(img.WritePng(path)) << path;
    }
};

TEST_F(LevelLookTest, LevelAtRestAndMidBurstStayWithinTheDrawBudget) {
    Open(720, 1280, true);
    Level* level = StartLevel(0);
    ASSERT_NE(level, nullptr);
    engine.RunSeconds(1.0);
    EXPECT_LE(render->LastStats().drawCalls, 40);
    Picture("screenshot_level.png");
    Fire(level, 100);
    engine.RunSeconds(1.1);
    EXPECT_LE(render->LastStats().drawCalls, 40);
    Picture("screenshot_burst.png");
}

TEST_F(LevelLookTest, TurtleWalking) {
    Open(720, 1280, true);
    Level* level = StartLevel(4);
    ASSERT_NE(level, nullptr);
    engine.RunSeconds(0.5);
    Fire(level, 80);
    // Waits for the shot to play out, with 20 as the limit so that a level which stays busy cannot
    // hang the test.
    engine.RunUntil([level] { return !level->IsBusy(); }, 20);
    engine.RunSeconds(0.3);  // the step toward the death line: turtles walk
    EXPECT_LE(render->LastStats().drawCalls, 40);
    Picture("screenshot_turtle.png");
}

// Headless runs build frames without the world-batched vertices; through a level's destruction
// they count what the GL backend draws, batch for batch and triangle for triangle.
TEST_F(LevelLookTest, HeadlessCountsEqualTheGlDrawsThroughADestruction) {
    Open(720, 1280, true);
    Level* level = StartLevel(2);  // splits: halves, fragments, sparks
    ASSERT_NE(level, nullptr);
    engine.RunSeconds(0.5);
    // The release is still pending here, so the loop's first step is the one that fires.
    Fire(level, 95);
    FrameBuilder counting;
    counting.geometry = false;
    RenderFrame frame;
    DrawList2D ui;
    int framesWithPieces = 0;
    for (int i = 0; i < 120; ++i) {
        engine.Step();
        // Samples frames 0, 6, up to 114: 20 comparisons over the 120 steps.
        if (i % 6 != 0) continue;
        Draw2D::Collect(ui);
        counting.Build(frame, Screen::Width(), Screen::Height(), &ui);
        const FrameStats counted = frame.CountStats();
        // Both counts describe the same moment, because nothing steps the engine between its own
        // draw and the build above.
        const FrameStats& drawn = render->LastStats();
        EXPECT_EQ(counted.drawCalls, drawn.drawCalls) << "frame " << i;
        EXPECT_EQ(counted.triangles, drawn.triangles) << "frame " << i;
        EXPECT_EQ(counted.meshBatches, drawn.meshBatches) << "frame " << i;
        EXPECT_EQ(counted.instances, drawn.instances) << "frame " << i;
        for (const MeshBatch& b : frame.meshBatches)
            if (b.mesh->name == "world batch" && b.trianglesPerInstance > 0) {
                // Triangles are counted although no vertices were written, which is what geometry
                // = false promises.
                EXPECT_TRUE(b.mesh->vertices.empty());
                ++framesWithPieces;
                break;
            }
    }
    // Guards against a hollow pass: at least 4 of the 20 sampled frames must have contained
    // world-batched pieces.
    EXPECT_GT(framesWithPieces, 3);
}
