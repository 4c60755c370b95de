// Destroying a sliced object in a running game: fragment objects, their push, their timed
// disappearance and what is left when the level goes first.
#include <gtest/gtest.h>

#include "core/GameSettings.h"
#include "destruction/FragmentPool.h"
#include "destruction/MeshDestroy.h"
#include "destruction/ObjectDisappearance.h"
#include "destruction/PartMesh.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "SliceTestSupport.h"

namespace {

// A level with blocks to destroy, in an engine with real physics. Tests find the results by
// walking the level's children, so whatever has been moved out of the level, such as a pooled
// container, no longer shows up in the helpers.
class FragmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the physics settings or the Fx layer the checks below would mean little, so the
        // set-up stops here if either is missing.
        ASSERT_TRUE(Physics::LoadSettings());
        ASSERT_GE(Layers::NameToLayer("Fx"), 0);
        // A fixed seed makes the random cuts repeat from run to run, so a failure can be
        // reproduced.
        Random::Seed(7);
        level = GameObject::Create("Level");
        // The level stands off the origin, so a local position taken for a world one would show as
        // an error of 2 along z.
        level->GetTransform()->SetPosition(Vector3(0, 0, 2));
    }

    // A block as the game builds one: a root with the placement, the slicer on its renderer
    // child, whose mesh is a unit box.
    MeshDestroy* MakeBlock(const Vector3& position, float scale, std::shared_ptr<Mesh> mesh = slicetest::MakeBox()) {
        block = GameObject::Create("Block", level->GetTransform());
        block->GetTransform()->SetPosition(position);
        // The turn of 30 degrees lets the tests notice fragments that fail to take over the
        // block's rotation.
        block->GetTransform()->SetRotation(Quat::Euler(0, 30, 0));
        block->GetTransform()->SetLocalScale(scale);
        GameObject* view = GameObject::Create("View", block->GetTransform());
        view->AddComponent<MeshFilter>()->mesh = std::move(mesh);
        view->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        // The slicer sits on the child that has the mesh, while position, turn and scale belong to
        // the root. The parent reference is what links the two.
        auto* slicer = view->AddComponent<MeshDestroy>();
        slicer->parent = Ref<Transform>(block->GetTransform());
        return slicer;
    }

    // A flat square: too few distinct points for a hull.
    static std::shared_ptr<Mesh> FlatQuad() {
        auto quad = std::make_shared<Mesh>();
        quad->vertices = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
        quad->normals.assign(4, Vector3(0, 1, 0));
        quad->uv.assign(4, Vector2(0));
        quad->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
        return quad;
    }
    // Returns the first container among the level's children, or null when there is none. With
    // several containers in the level the later ones aren't seen, so tests that destroy repeatedly
    // remove the old one first or walk the children themselves.
    GameObject* Container() const {
        for (Transform* child : level->GetTransform()->Children())
            if (child->GetGameObject()->Name() == "ObjectDisappearance") return child->GetGameObject();
        return nullptr;
    }

    // Gives an empty list when there is no container. The pointers are plain ones: they don't
    // notice when a fragment is destroyed, so tests that outlive the fragments hold a Ref.
    std::vector<GameObject*> Fragments() const {
        std::vector<GameObject*> out;
        if (GameObject* c = Container())
            for (Transform* child : c->GetTransform()->Children()) out.push_back(child->GetGameObject());
        return out;
    }

    int SliceLines() const {
        int n = 0;
        for (const auto& line : trace.lines) n += line.find("\"ev\":\"slice\"") != std::string::npos;
        return n;
    }

    // The physics world is built from the engine, so the engine has to be declared before it.
    Engine engine;
    PhysicsWorld physics{engine};
    MemoryLogSink log;
    MemoryTraceSink trace;
    GameObject* level = nullptr;
    GameObject* block = nullptr;
};

}  // namespace

TEST_F(FragmentTest, FragmentsArePhysicalPiecesOnTheFxLayerBesideTheDestroyedObject) {
    struct Case {
        float destroyScale;
        float expectedScale;
    };
    for (const Case& c : {Case{2, 0.75f}, Case{1, 1.5f}}) {
        SCOPED_TRACE(c.destroyScale);
        MeshDestroy* slicer = MakeBlock(Vector3(1, 0.75f, 5), 1.5f);
        // Taken before the destruction, to be compared by pointer later: the fragments must share
        // this very material and not hold a copy.
        const MaterialPtr own = slicer->GetComponent<MeshRenderer>()->GetMaterial();
        slicer->DestroyMesh(c.destroyScale);
        Destroy(block);

        GameObject* container = Container();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->Layer(), Layers::NameToLayer("Fx"));
        EXPECT_TRUE(Vec::Approximately(container->GetTransform()->Position(), Vector3(1, 0.75f, 5)));
        const auto fragments = Fragments();
        ASSERT_GE(fragments.size(), 2u);
        ASSERT_LE(fragments.size(), 16u);
        ASSERT_EQ(SliceLines(), 1);
        // The slice line has to be the newest trace line, and its count has to match the pieces
        // found in the level.
        EXPECT_NE(trace.lines.back().find("\"fragments\":" + std::to_string(fragments.size())), std::string::npos)
            << trace.lines.back();

        double volume = 0;
        for (GameObject* f : fragments) {
            EXPECT_EQ(f->Name(), "View");
            EXPECT_EQ(f->Layer(), Layers::NameToLayer("Fx"));
            const Transform* t = f->GetTransform();
            EXPECT_TRUE(Vec::Approximately(t->Position(), Vector3(1, 0.75f, 5), 1e-4f));
            EXPECT_LT(Quat::Angle(t->Rotation(), Quat::Euler(0, 30, 0)), 0.1f);
            EXPECT_TRUE(Vec::Approximately(t->LocalScale(), Vector3(c.expectedScale), 1e-5f));
            auto* renderer = f->GetComponent<MeshRenderer>();
            ASSERT_NE(renderer, nullptr);
            ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
            EXPECT_EQ(renderer->sharedMaterials[0], own);
            auto* filter = f->GetComponent<MeshFilter>();
            ASSERT_TRUE(filter && filter->mesh);
            EXPECT_EQ(filter->mesh->SubMeshCount(), 1);
            // Three vertices for each triangle, so no vertex is shared between triangles.
            EXPECT_EQ(filter->mesh->vertices.size(), size_t(filter->mesh->TriangleCount()) * 3);
            // Measured on the mesh, not in the world, so the fragment's scale doesn't enter and
            // both rounds must add up to the 1.0 of a unit box.
            volume += slicetest::Volume(slicetest::TrianglesOf(*filter->mesh));
            EXPECT_NE(f->GetComponent<Collider>(), nullptr);
            auto* body = f->GetComponent<Rigidbody>();
            ASSERT_NE(body, nullptr);
            EXPECT_FALSE(body->IsKinematic());
            EXPECT_TRUE(body->UseGravity());
            EXPECT_FLOAT_EQ(body->Mass(), 1);
        }
        EXPECT_NEAR(volume, 1.0, 1e-4);  // the pieces make up the whole box, in its own units

        // The block's removal leaves its fragments.
        engine.Step();
        EXPECT_EQ(Fragments().size(), fragments.size());
        // Clears the level and the trace for the next round. Otherwise Container would find the
        // old container and SliceLines would count 2.
        Destroy(Container());
        engine.Step();
        trace.lines.clear();
    }
}

// Runs whole frames and so allows for contacts between pieces, with wide margins. The test after
// this one checks the exact speed after a single step.
TEST_F(FragmentTest, OnePushForOneStepSendsEachFragmentAwayFromTheMiddle) {
    // No gravity, so only the push (and the pieces' contacts where they touch at their cuts)
    // moves them.
    Physics::SetGravity(Vector3(0));
    MeshDestroy* slicer = MakeBlock(Vector3(0, 3, 5), 1);
    slicer->explodeForce = 50;
    slicer->DestroyMesh(1);
    const auto fragments = Fragments();
    ASSERT_GE(fragments.size(), 2u);
    std::vector<Vector3> speeds;
    engine.RunFrames(3);
    // First reading shortly after the push, the second 30 frames later. If the force went on
    // acting, the second would be far greater.
    for (GameObject* f : fragments) speeds.push_back(f->GetComponent<Rigidbody>()->Velocity());
    engine.RunFrames(30);
    for (size_t i = 0; i < fragments.size(); ++i) {
        SCOPED_TRACE(i);
        auto* body = fragments[i]->GetComponent<Rigidbody>();
        // The box centre of the piece's mesh: its offset from the block's middle, mesh axes.
        const Vector3 offset = fragments[i]->GetComponent<MeshFilter>()->mesh->GetBounds().center;
        // Force x step / mass: 50 x 0.02 / 1 per unit of offset.
        const Vector3 expected = offset * 50.0f * Time::FixedDeltaTime();
        // A cosine above 0.9 means less than about 26 degrees between the real and the expected
        // direction.
        EXPECT_GT(glm::dot(Vec::Normalized(speeds[i]), Vec::Normalized(expected)), 0.9f);
        // At force 50 and a step of 0.02 s, a piece centred 0.25 from the middle should move at
        // 0.25 per second, give or take 0.06. The constant 0.01 keeps the margin from vanishing
        // for pieces close to the middle.
        EXPECT_NEAR(Vec::Magnitude(speeds[i]), Vec::Magnitude(expected), 0.2f * Vec::Magnitude(expected) + 0.01f);
        // Pushed for one step only: no further speed-up afterwards.
        EXPECT_LT(Vec::Magnitude(body->Velocity()), Vec::Magnitude(speeds[i]) * 1.1f + 0.01f);
    }
}

// With force 200 and a step of 0.02 s the push gives 4 per unit of offset. Gravity adds -9.81 x
// 0.02 = -0.196 after one step and twice that after two, while the push stays the same.
TEST_F(FragmentTest, AfterThePushStepAFragmentMovesAtThePushPlusOneStepOfGravity) {
    // Force x step / mass per unit of offset, and gravity's pull over that same step: nothing
    // else (no drag, no contact between the pieces) changes the speed.
    for (float gravity : {0.0f, -9.81f}) {
        SCOPED_TRACE(gravity);
        Physics::SetGravity(Vector3(0, gravity, 0));
        MeshDestroy* slicer = MakeBlock(Vector3(0, 3, 5), 1);
        slicer->explodeForce = 200;
        slicer->DestroyMesh(2);
        const auto fragments = Fragments();
        ASSERT_GE(fragments.size(), 2u);
        const float step = Time::FixedDeltaTime();
        // Steps the physics directly instead of running frames, so exactly one step passes between
        // the destruction and the reading.
        physics.Simulate(step);
        for (size_t i = 0; i < fragments.size(); ++i) {
            SCOPED_TRACE(i);
            // The offset is read from the fragment's mesh as it stands; the block's turn and the
            // fragment's scale don't enter the expected speed.
            const Vector3 offset = fragments[i]->GetComponent<MeshFilter>()->mesh->GetBounds().center;
            const Vector3 expected = offset * 200.0f * step + Vector3(0, gravity * step, 0);
            const Vector3 speed = fragments[i]->GetComponent<Rigidbody>()->Velocity();
            // The allowed error is a thousandth of the expected speed, plus a tiny constant for
            // pieces that hardly move.
            EXPECT_LT(Vec::Magnitude(speed - expected), 1e-3f * Vec::Magnitude(expected) + 1e-5f)
                << speed.x << " " << speed.y << " " << speed.z << " vs " << expected.x << " " << expected.y << " "
                << expected.z;
        }
        physics.Simulate(step);  // pushed for one step only
        for (GameObject* f : fragments) {
            const Vector3 offset = f->GetComponent<MeshFilter>()->mesh->GetBounds().center;
            const Vector3 expected = offset * 200.0f * step + Vector3(0, 2 * gravity * step, 0);
            EXPECT_LT(Vec::Magnitude(f->GetComponent<Rigidbody>()->Velocity() - expected),
                      1e-3f * Vec::Magnitude(expected) + 1e-5f);
        }
        // The block has to go as well: the next round places another one at the same spot.
        Destroy(Container());
        Destroy(block);
        engine.Step();
    }
}

// The expected volume is the cube of the size, 1 in the first round and 8 in the second, and the
// margin grows with it. Cutting leaves the source mesh whole, which is why the same slicer can be
// used again.
TEST_F(FragmentTest, AMeshChangedSinceItsLastDestructionIsCutAsItIsNow) {
    // The same mesh object destroyed twice, grown in between: the second time its fragments
    // make up the grown mesh, not the one cut before.
    auto mesh = slicetest::MakeBox();
    MeshDestroy* slicer = MakeBlock(Vector3(0, 1, 5), 1, mesh);
    for (double size : {1.0, 2.0}) {
        SCOPED_TRACE(size);
        if (size != 1.0) {
            for (Vector3& v : mesh->vertices) v *= float(size);
            // The vertices were changed in place and the mesh object is still the same, so this
            // call is what marks the earlier cut as out of date. Code that edits vertices directly
            // needs it too.
            mesh->MarkChanged();
        }
        slicer->DestroyMesh(1);
        ASSERT_NE(Container(), nullptr);
        double volume = 0;
        for (GameObject* f : Fragments())
            volume += slicetest::Volume(slicetest::TrianglesOf(*f->GetComponent<MeshFilter>()->mesh));
        EXPECT_NEAR(volume, size * size * size, 1e-4 * size * size * size);
        Destroy(Container());
        engine.Step();
    }
}

TEST_F(FragmentTest, ExplodeForceFallsBackToTheSettingsAndKeepsItsOwn) {
    MeshDestroy* slicer = MakeBlock(Vector3(0), 1);
    EXPECT_FLOAT_EQ(slicer->ExplodeForce(), GameSettings::Instance()->ExplodeForce());
    // Read after the getter on purpose: by then the field itself holds the value from the
    // settings. A value set by hand, like the 12 below, is returned as it is.
    EXPECT_FLOAT_EQ(slicer->explodeForce, GameSettings::Instance()->ExplodeForce());
    slicer->explodeForce = 12;
    EXPECT_FLOAT_EQ(slicer->ExplodeForce(), 12);
}

// Follows one fragment along the clock: full size at 1.95 s, shrinking at 2.05 s, gone at 2.15 s.
// After that the container must be empty, switched off and ready for the next block.
TEST_F(FragmentTest, ShrinkStartsAfterTheDelayInRealTimeAndTheContainerGoesRightAfter) {
    auto settings = std::make_unique<GameSettings>();
    settings->meshDisappearenceDelay = 2;
    settings->meshDisappearenceDuration = 0.1f;
    GameSettings::SetInstanceForTests(std::move(settings));
    // Game time stands still for the whole test, so the delay and the shrink can only finish if
    // they run on real time.
    Time::SetTimeScale(0);
    MakeBlock(Vector3(0, 1, 5), 1)->DestroyMesh(2);
    // A Ref becomes empty when its object is destroyed, so the checks after the shrink can ask
    // whether the object still exists. A plain pointer would be left dangling.
    Ref<GameObject> container(Container());
    Ref<GameObject> fragment(Fragments().at(0));
    EXPECT_TRUE(Tweens::IsTweening(ObjectDisappearance::DelayCallId));

    engine.RunSeconds(1.95);
    ASSERT_TRUE(fragment);
    // Block scale 1 divided by the argument 2, still untouched shortly before the delay of 2 s
    // ends.
    EXPECT_FLOAT_EQ(fragment->GetTransform()->LocalScale().x, 0.5f);
    engine.RunSeconds(0.1);  // 2.05 s: half way through the shrink
    ASSERT_TRUE(fragment);
    // Bounds instead of an exact value, so the test doesn't depend on the shape of the shrink's
    // curve.
    EXPECT_LT(fragment->GetTransform()->LocalScale().x, 0.45f);
    EXPECT_GT(fragment->GetTransform()->LocalScale().x, 0.0f);
    engine.RunSeconds(0.1);
    // Gone from the level: the container switched off and empty in its pool, the fragment
    // destroyed or switched off and waiting in the fragment pool.
    ASSERT_TRUE(container);
    EXPECT_FALSE(container->ActiveInHierarchy());
    EXPECT_FALSE(container->GetTransform()->IsChildOf(level->GetTransform()));
    EXPECT_EQ(container->GetTransform()->ChildCount(), 0);
    EXPECT_TRUE(container->GetComponent<ObjectDisappearance>()->disappearObjects.empty());
    EXPECT_EQ(Container(), nullptr);
    // Both outcomes are accepted, destroyed or pooled, as long as the fragment is neither active
    // nor inside the level.
    EXPECT_TRUE(!fragment || !fragment->ActiveInHierarchy());
    EXPECT_TRUE(!fragment || !fragment->GetTransform()->IsChildOf(level->GetTransform()));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // The next destruction takes the same container, placed afresh at its block.
    MakeBlock(Vector3(3, 1, 5), 1)->DestroyMesh(2);
    EXPECT_EQ(Container(), container.Get());
    EXPECT_LT(glm::distance(container->GetTransform()->Position(), Vector3(3, 1, 5)), 1e-4f);
    // A quaternion and its negative describe the same rotation, hence the absolute value. The
    // container stays unturned even though the block is turned by 30 degrees.
    EXPECT_GT(std::abs(glm::dot(container->GetTransform()->Rotation(), Quat::Identity)), 0.9999f);
    // The list was empty after the last use and now holds the new fragments only, with none left
    // over from the first block.
    EXPECT_EQ(container->GetComponent<ObjectDisappearance>()->disappearObjects.size(), Fragments().size());
}

// A reused piece must show no trace of its earlier life: name, layer, scale, mesh, hull and speed
// are all checked against the second block, which differs from the first in place, size and force.
TEST_F(FragmentTest, PiecesThatHaveShrunkAwayAreReusedAsFreshFragments) {
    auto settings = std::make_unique<GameSettings>();
    settings->meshDisappearenceDelay = 0.5f;
    GameSettings::SetInstanceForTests(std::move(settings));
    Physics::SetGravity(Vector3(0));
    MakeBlock(Vector3(0, 1, 5), 1)->DestroyMesh(2);
    std::vector<Ref<GameObject>> first;
    for (GameObject* f : Fragments()) first.emplace_back(f);
    engine.RunSeconds(1);
    // Guards the rest of the test: the pieces count as free only once the shrink is over and the
    // container has left the level.
    ASSERT_EQ(Container(), nullptr);
    const int freeBefore = FragmentPool::FreeCount();
    EXPECT_EQ(freeBefore, int(first.size()));

    // The next block, elsewhere, bigger, turned otherwise: its pieces are the old objects, set
    // up as if new.
    MeshDestroy* slicer = MakeBlock(Vector3(-2, 4, 7), 2);
    slicer->explodeForce = 100;
    slicer->DestroyMesh(1);
    const auto fragments = Fragments();
    ASSERT_GE(fragments.size(), 2u);
    int reused = 0;
    for (GameObject* f : fragments)
        for (const auto& old : first) reused += old.Get() == f;
    // Free pieces are used up before new objects are made. With 6 free and 4 needed, 4 would be
    // reused and 2 stay in the pool; with 4 free and 6 needed, all 4 are reused and 2 are new.
    EXPECT_EQ(reused, std::min<int>(freeBefore, int(fragments.size())));
    EXPECT_EQ(FragmentPool::FreeCount(), freeBefore - reused);
    const float step = Time::FixedDeltaTime();
    physics.Simulate(step);
    double volume = 0;
    for (GameObject* f : fragments) {
        EXPECT_TRUE(f->ActiveInHierarchy());
        EXPECT_EQ(f->Layer(), Layers::NameToLayer("Fx"));
        EXPECT_EQ(f->Name(), "View");
        EXPECT_TRUE(Vec::Approximately(f->GetTransform()->LocalScale(), Vector3(2), 1e-5f));
        // The wide margin is for the one step already simulated, which has moved the pieces a
        // little from where they were placed.
        EXPECT_TRUE(Vec::Approximately(f->GetTransform()->Position(), Vector3(-2, 4, 7), 0.2f));
        const Mesh& mesh = *f->GetComponent<MeshFilter>()->mesh;
        EXPECT_EQ(mesh.vertices.size(), size_t(mesh.TriangleCount()) * 3);
        volume += slicetest::Volume(slicetest::TrianglesOf(mesh));
        auto* hull = f->GetComponent<MeshCollider>();
        ASSERT_NE(hull, nullptr);
        // The hull may have been switched off while the piece lay in the pool, so it must be on
        // again.
        EXPECT_TRUE(hull->Enabled());
        // The hull's points are the piece's own corners.
        for (const Vector3& p : hull->SharedMesh()->vertices)
            EXPECT_TRUE(mesh.GetBounds().Contains(p) || Vec::Approximately(mesh.GetBounds().ClosestPoint(p), p, 1e-5f));
        // Force 100 over 0.02 s gives 2 per unit of mesh offset. The block's scale of 2 isn't part
        // of it, just as it isn't part of the volume of 1.0 below.
        const Vector3 expected = mesh.GetBounds().center * 100.0f * step;
        EXPECT_LT(Vec::Magnitude(f->GetComponent<Rigidbody>()->Velocity() - expected),
                  1e-3f * Vec::Magnitude(expected) + 1e-5f);
    }
    EXPECT_NEAR(volume, 1.0, 1e-4);
}

// Destroys the level once during the wait and once during the shrink. The test sets no timings of
// its own, so the two moments depend on the settings in force and have to move if the default
// delay or duration changes.
TEST_F(FragmentTest, ALevelTornDownDuringTheDelayOrTheShrinkLeavesNothingRunning) {
    for (double teardownAt : {0.5, 2.03}) {
        SCOPED_TRACE(teardownAt);
        MakeBlock(Vector3(0, 1, 5), 1)->DestroyMesh(2);
        ASSERT_NE(Container(), nullptr);
        engine.RunSeconds(teardownAt);
        Destroy(level);
        engine.Step();
        EXPECT_EQ(Tweens::ActiveCount(), 0);
        EXPECT_FALSE(Tweens::IsTweening(ObjectDisappearance::DelayCallId, true));
        // Runs well past the end of the whole disappearance, so that a callback still waiting
        // would fire now and have the chance to log an error.
        engine.RunSeconds(3);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        // Destroying the level removed the block and the fragments with it. MakeBlock needs a new
        // level to build the next round in.
        level = GameObject::Create("Level");
    }
}

// Two ways of having nothing to cut: an object with no mesh filter, and one whose mesh has no
// vertices. Either way DestroyMesh ends without a container, a trace line or a tween.
TEST_F(FragmentTest, NothingHappensWithoutAMeshToSlice) {
    GameObject* bare = GameObject::Create("Bare", level->GetTransform());
    bare->AddComponent<MeshDestroy>()->DestroyMesh(2);
    GameObject* empty = GameObject::Create("Empty", level->GetTransform());
    empty->AddComponent<MeshFilter>()->mesh = std::make_shared<Mesh>();
    empty->AddComponent<MeshDestroy>()->DestroyMesh(2);
    EXPECT_EQ(Container(), nullptr);
    EXPECT_EQ(SliceLines(), 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Pieces made ready with the level carry the hull collider they break with; a flat piece
// trades it for a box all the same.
TEST_F(FragmentTest, WarmedPiecesBreakWithTheHullsMadeReadyForThem) {
    // Rents all 24 warmed pieces just to note their hull colliders, gives them back, and then
    // checks that a real destruction uses those same colliders.
    FragmentPool::Warm(24);
    std::vector<MeshCollider*> ready;
    std::vector<GameObject*> rented;
    for (int i = 0; i < 24; ++i) {
        FragmentPool::Parts* parts = nullptr;
        rented.push_back(FragmentPool::Rent("Piece", level->GetTransform(), &parts));
        ASSERT_NE(parts->hull, nullptr);
        EXPECT_EQ(parts->box, nullptr);
        EXPECT_EQ(parts->hull->Margin(), FragmentPool::HullMargin);
        ready.push_back(parts->hull);
    }
    // The return itself happens inside the assertion. Every piece has to be back before the block
    // breaks, or the destruction would have to make new ones.
    for (GameObject* f : rented) ASSERT_TRUE(FragmentPool::Return(f));

    MakeBlock(Vector3(0, 1, 5), 1)->DestroyMesh(1);
    const auto pieces = Fragments();
    ASSERT_GE(pieces.size(), 2u);
    for (GameObject* f : pieces) {
        auto* hull = f->GetComponent<MeshCollider>();
        ASSERT_NE(hull, nullptr);
        // Compared by pointer: the collider must be the prepared one, not a new one of the same
        // kind. The next check makes sure it has been given points.
        EXPECT_NE(std::find(ready.begin(), ready.end(), hull), ready.end());
        EXPECT_FALSE(hull->SharedMesh()->vertices.empty());
    }
    std::vector<Vector3> at;
    for (GameObject* f : pieces) at.push_back(f->GetTransform()->Position());
    // A hull that wasn't properly taken up by the physics would leave its piece standing, so each
    // one has to have moved by more than 0.05 after 20 frames.
    engine.RunFrames(20);
    for (size_t i = 0; i < pieces.size(); ++i)  // simulated: pushed apart and falling
        EXPECT_GT(Vec::Distance(pieces[i]->GetTransform()->Position(), at[i]), 0.05f) << i;

    auto quad = FlatQuad();
    MakeBlock(Vector3(3, 1, 5), 1, quad)->DestroyMesh(1);
    int flat = 0;
    // The first block's container is still in the level and Container would return that one. So
    // all containers are walked and the pieces already known are left out.
    for (Transform* container : level->GetTransform()->Children())
        for (Transform* child : container->Children()) {
            GameObject* f = child->GetGameObject();
            if (container->GetGameObject()->Name() != "ObjectDisappearance" ||
                std::find(pieces.begin(), pieces.end(), f) != pieces.end())
                continue;
            ++flat;
            // A warmed piece comes with a hull, so for a flat one the hull must be gone and not
            // merely accompanied by the box.
            EXPECT_EQ(f->GetComponent<MeshCollider>(), nullptr);
            EXPECT_NE(f->GetComponent<BoxCollider>(), nullptr);
        }
    EXPECT_GE(flat, 1);
}

// The square has no height, so a box taken straight from its bounds would have a thickness of 0.
// The box must have some, and the numbers must stay finite through 30 simulated frames.
TEST_F(FragmentTest, FlatPiecesGetASmallBoxInsteadOfAHull) {
    auto quad = FlatQuad();
    MakeBlock(Vector3(0, 1, 5), 1, quad)->DestroyMesh(1);
    const auto fragments = Fragments();
    ASSERT_GE(fragments.size(), 1u);
    for (GameObject* f : fragments) {
        EXPECT_EQ(f->GetComponent<MeshCollider>(), nullptr);
        auto* box = f->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_GT(box->Size().y, 0.0f);
        EXPECT_TRUE(std::isfinite(box->Center().x));
    }
    engine.RunFrames(30);
    for (GameObject* f : fragments) EXPECT_TRUE(std::isfinite(f->GetTransform()->Position().y));
}

// The floor is 1 thick and centred at -0.5, so its top is at height 0. The pieces have half size
// around a centre at 0.5 and so start at about 0.25 or higher, then drop and settle.
TEST_F(FragmentTest, FragmentsComeToRestOnAWall) {
    auto settings = std::make_unique<GameSettings>();
    // Far longer than the 4 s simulated, so the fragments can't shrink or vanish before they are
    // measured.
    settings->meshDisappearenceDelay = 30;
    GameSettings::SetInstanceForTests(std::move(settings));
    GameObject* floor = GameObject::Create("Floor", level->GetTransform());
    floor->SetLayer("Wall");
    floor->GetTransform()->SetPosition(Vector3(0, -0.5f, 5));
    floor->AddComponent<BoxCollider>()->SetSize(Vector3(40, 1, 40));
    MeshDestroy* slicer = MakeBlock(Vector3(0, 0.5f, 5), 1);
    slicer->explodeForce = 100;
    slicer->DestroyMesh(2);
    const auto fragments = Fragments();
    engine.RunSeconds(4);
    for (GameObject* f : fragments) {
        // Starts above any real height, so the first vertex replaces it. The lowest corner is then
        // taken in world space, which works however the piece has come to lie.
        float lowest = 1e9f;
        for (const Vector3& v : f->GetComponent<MeshFilter>()->mesh->vertices)
            lowest = std::min(lowest, f->GetTransform()->TransformPoint(v).y);
        EXPECT_GT(lowest, -0.03f) << "sank into the floor";
        EXPECT_LT(lowest, 0.03f) << "floats above the floor";
        // A piece could pass the height check while still sliding or rolling, so its speed must
        // have nearly died away too.
        EXPECT_LT(Vec::Magnitude(f->GetComponent<Rigidbody>()->Velocity()), 0.2f);
    }
}
