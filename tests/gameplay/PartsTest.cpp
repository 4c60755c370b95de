// The level's smaller parts: aiming, the trajectory, the combo counter, announcers, pools.
#include "GameplayFixture.h"

#include <cmath>

#include "gameplay/ComboSystem.h"
#include "gameplay/CubeObject.h"
#include "gameplay/ExtendetPool.h"
#include "gameplay/TrajectoryPool.h"
#include "gameplay/UiAnnouncer.h"
#include "gameplay/Wall.h"
#include "platform/physics/Collider.h"
#include "platform/render/TextMesh.h"

// The reference point is set up as the centre of a dial: the horizontal share of the unit vector
// from it to the finger moves the angle up to 20 degrees either side of 95. Distance therefore
// does not matter, only direction, and the result stays within 75 to 115.
TEST_F(GameplayTest, CannonTurnsWithinItsLimitsTowardTheFinger) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 5, -3.8f, 12)};
    Cannon* cannon = CannonOf(Start(d));
    ASSERT_NE(cannon, nullptr);
    Vector2 ref = cannon->cannonPositionOnUi;
    auto angleAt = [&](float dx, float dy) { return cannon->AngleFor(Vector3(ref.x + dx, ref.y + dy, 0)); };
    EXPECT_NEAR(angleAt(0, 300), 95, 1e-4);
    EXPECT_NEAR(angleAt(0, 0), 95, 1e-4);  // on the reference point: the middle, no NaN
    // A finger at (200, 200) has the unit direction (0.707, 0.707), so the angle is 95 + 20 *
    // 0.707, about 109.14.
    EXPECT_NEAR(angleAt(200, 200), 95 + 20 * std::sqrt(0.5f), 1e-3);
    // Almost level with the reference point the horizontal share is practically 1 or -1, which
    // gives the two limits.
    EXPECT_NEAR(angleAt(5000, 1), 115, 1e-2);
    EXPECT_NEAR(angleAt(-5000, 1), 75, 1e-2);
    // The reference point lies 200 pixels below the cannon on the screen.
    Vector3 onScreen = camera->WorldToScreenPoint(cannon->RootTransform()->Position());
    EXPECT_NEAR(ref.y, onScreen.y - 200, 1.0f);
    EXPECT_NEAR(ref.x, onScreen.x, 1.0f);

    cannon->UpdateRotation(Vector3(ref.x + 200, ref.y + 200, 0));
    // The cannon fires along its negative right axis. At 109.14 degrees that is about (0.328,
    // 0.945) in x and z, so a finger to the right of the reference point sends the shot to
    // positive x.
    Vector3 fire = -cannon->RootTransform()->Right();
    float expected = (95 + 20 * std::sqrt(0.5f)) * Mathf::Deg2Rad;
    EXPECT_NEAR(fire.x, -std::cos(expected), 1e-4);
    EXPECT_NEAR(fire.z, std::sin(expected), 1e-4);

    // A cannon's own limit replaces the shared one only when it is not zero: 60 is taken as the
    // minimum, while a maximum of 0 falls back to the 115 measured above.
    cannon->minAngle = 60;
    cannon->maxAngle = 0;
    EXPECT_FLOAT_EQ(cannon->MINAngle(), 60);
    EXPECT_FLOAT_EQ(cannon->MAXAngle(), 115);
}

TEST_F(GameplayTest, TrajectoryIsTenDotsThatBendOnceAtAWall) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 5, -3.8f, 12)};
    Level* level = Start(d);
    Cannon* cannon = CannonOf(level);
    // At 90 degrees the fire direction (-cos, sin) is exactly +z, so the dots can be checked
    // against plain multiples of Forward.
    Vector3 straight = cannon->ScreenPointForAngle(90);
    cannon->CreateTrajectory(straight);
    ASSERT_EQ(cannon->trajectoryObjects.size(), 10u);
    cannon->UpdateTrajectory(straight);
    Vector3 origin = cannon->trajectoryTransform->Position();
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(Vec::Distance(cannon->trajectoryObjects[i]->Position(), origin + Vec3::Forward * float(i + 1)), 0,
                    1e-3f)
            << i;

    // A wall across the line of fire 4.5 units ahead: the dots past it turn back toward the cannon.
    GameObject* wall = GameObject::Create("Wall");
    wall->SetLayer(GameplayLayers::Wall());
    wall->GetTransform()->SetPosition(origin + Vector3(0, 0, 4.5f));
    // Centred 4.5 ahead and 0.2 deep, the wall has its near face at 4.4, between the fourth dot at
    // 4 and where the fifth would be at 5.
    wall->AddComponent<BoxCollider>()->SetSize(Vector3(4, 2, 0.2f));
    wall->AddComponent<Wall>();
    engine.Step();
    cannon->UpdateTrajectory(straight);
    Vector3 fourth = cannon->trajectoryObjects[3]->Position();
    EXPECT_NEAR(fourth.z, origin.z + 4, 1e-3f);
    // The path turns at the last dot before the wall, not at the wall's face: the fifth dot lies
    // at 4 - 1 = 3 and the tenth at 4 - 6 = -2, still one unit apart.
    for (int i = 4; i < 10; ++i) {
        Vector3 p = cannon->trajectoryObjects[i]->Position();
        EXPECT_NEAR(p.z, fourth.z - float(i - 3), 1e-3f) << i;
        EXPECT_NEAR(p.y, fourth.y, 1e-4f);
    }
    cannon->ClearTrajectory(straight);
    EXPECT_TRUE(cannon->trajectoryObjects.empty());
    EXPECT_EQ(cannon->trajectoryPool->StoredCount(), 10);
    cannon->CreateTrajectory(straight);  // reuses the same dots
    EXPECT_EQ(cannon->trajectoryPool->CreatedCount(), 10);
}

TEST(Combo, RaisesBeforeStoringAndOnlyOnChange) {
    ComboSystem combo;
    std::vector<std::pair<int, int>> seen;
    int valueDuringEvent = -1;
    // The handler gets the old and the new value and also reads the combo itself, which shows
    // whether the event comes before or after the store.
    combo.OnValueChange.Subscribe([&](int a, int b) {
        seen.push_back({a, b});
        valueDuringEvent = combo.ComboValue();
    });
    combo.Add(0);
    EXPECT_TRUE(seen.empty());
    combo.Add(4);
    combo.Add(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(4, 5));
    // During the change from 4 to 5 the combo still reads 4, so a handler that needs the new value
    // must take its second argument.
    EXPECT_EQ(valueDuringEvent, 4);
    combo.Sub(2);
    EXPECT_EQ(combo.ComboValue(), 3);
    combo.Reset();
    EXPECT_EQ(seen.back(), std::make_pair(3, 0));
}

TEST_F(GameplayTest, AnnouncersSayWhatHappenedAndStartAfreshWhenReused) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 1, 0, 8), Block(CubeType::Small, 5, 3, 8)};
    Level* level = Start(d);
    UiAnnouncerPool* pool = level->announcerObjectPool.get();
    const int made = pool->CreatedCount();  // made with the level, ahead of play
    ASSERT_GE(made, 1);
    // An unchanged created count means the announcer came out of the prepared stock.
    level->CreateAnnouncer(UiAnnouncerType::Ammo, Vector3(1, 0, 2));
    EXPECT_EQ(pool->CreatedCount(), made);
    std::vector<UiAnnouncer*> shown;
    player->GetGameObject()->GetComponentsInChildren<UiAnnouncer>(shown);
    ASSERT_EQ(shown.size(), 1u);
    UiAnnouncer* announcer = shown[0];
    EXPECT_EQ(announcer->textLabel->Text(), "+Ammo");
    engine.RunSeconds(0.3);
    EXPECT_GT(announcer->GetTransform()->LocalScale().x, 0.5f);
    engine.RunSeconds(1.5);
    EXPECT_EQ(pool->StoredCount(), made);  // back in the pool after its animation
    EXPECT_LT(announcer->textLabel->Opacity(), 0.01f);

    // No frame runs between this call and the checks, so they see the state set at the start of
    // the animation. The previous showing ended nearly transparent, and opacity, scale, text and
    // position must all be set again.
    level->CreateAnnouncer(UiAnnouncerType::Coin, Vector3(0, 0, 5));
    EXPECT_EQ(pool->CreatedCount(), made);
    EXPECT_EQ(announcer->textLabel->Text(), "+1");
    EXPECT_FLOAT_EQ(announcer->textLabel->Opacity(), 1);
    EXPECT_FLOAT_EQ(announcer->GetTransform()->LocalScale().x, 0);
    EXPECT_NEAR(Vec::Distance(announcer->GetTransform()->Position(), Vector3(0, 0, 5)), 0, 1e-5f);
}

TEST_F(GameplayTest, PoolStoresAnInstanceOnceAndClearsOnlyWhatItStores) {
    ExtendetPool<Transform> pool(TemplateRef("TrajectoryDot"), nullptr);
    Transform* a = pool.Rent();
    Transform* b = pool.Rent();
    ASSERT_TRUE(a && b && a != b);
    pool.Return(a);
    // The second return of the same instance must be ignored; stored twice, it could be handed to
    // two renters at once.
    pool.Return(a);
    EXPECT_EQ(pool.StoredCount(), 1);
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_EQ(pool.Rent(), a);
    EXPECT_TRUE(a->GetGameObject()->ActiveSelf());
    pool.Return(b);
    // Here b is stored and a is rented out, so Clear destroys b alone. DestroyAll also reaches the
    // rented a.
    pool.Clear();
    EXPECT_TRUE(b->GetGameObject()->IsDestroying());
    EXPECT_FALSE(a->GetGameObject()->IsDestroying());
    pool.DestroyAll();
    EXPECT_TRUE(a->GetGameObject()->IsDestroying());

    ExtendetPool<Transform> empty(TemplateRef(), nullptr);
    EXPECT_EQ(empty.Rent(), nullptr);
    // Renting twice from a pool without a template gives null both times but logs a single
    // warning.
    EXPECT_EQ(empty.Rent(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Template is empty"), 1);
}

TEST_F(GameplayTest, BlockPulsesWhiteAndSmallerOnEveryHitThatLeavesItStanding) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 5, 0, 8)};
    Level* level = Start(d);
    ASSERT_EQ(level->cubeObjects.size(), 1u);
    CubeObject* block = level->cubeObjects[0].Get();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(block->material);
    // Both rest values are read before the first hit, so a pulse that started from a half-finished
    // state and left the block smaller or paler would show up in the second round.
    const float rest = block->defaultScale;
    const Color color = block->defaultColor;
    for (int hit = 0; hit < 2; ++hit) {  // the first pulse and a replay of the kept one
        block->Hit(1);
        engine.RunSeconds(0.1);
        EXPECT_NEAR(block->GetTransform()->LocalScale().x, rest - Settings()->HitScaleDiff(), 0.01f) << hit;
        EXPECT_GT(block->material->GetColor().g, color.g + 0.1f) << hit;  // toward white
        // At 0.1 s the pulse is at its smallest; by 0.25 s it has ended and the block must be back
        // at its rest scale and colour.
        engine.RunSeconds(0.15);
        EXPECT_NEAR(block->GetTransform()->LocalScale().x, rest, 1e-4f) << hit;
        EXPECT_NEAR(block->material->GetColor().g, color.g, 1e-4f) << hit;
    }
    EXPECT_EQ(block->currenHealth, 3);
}

// A level's pools are filled when it is made and their instances go with it; the next level's
// fill must not leave the handles of the last level's instances behind (each kept its target's
// life token: the list grew by a level's worth at every level).
TEST_F(GameplayTest, APoolFilledAtEveryLevelForgetsTheInstancesThatWentWithTheLast) {
    Templates::Register("PoolTestItem", [](GameObject&) {});
    GameObject* holder = GameObject::Create("Holder");
    TrajectoryPool pool(TemplateRef("PoolTestItem"), holder->GetTransform());
    for (int level = 0; level < 50; ++level) {
        // Every instance was taken in the round before, so the stock is empty again and each round
        // makes ten new ones.
        pool.Prewarm(10 - pool.StoredCount());
        std::vector<Transform*> taken;
        for (int i = 0; i < 10; ++i) taken.push_back(pool.Rent());
        // The instances are destroyed without being returned, so the pool has to notice by itself
        // that they are gone.
        for (Transform* t : taken) Destroy(t->GetGameObject());
        engine.Step();
    }
    // Fifty rounds make 500 instances; a bound of 20 leaves room for two rounds' worth of handles.
    EXPECT_LE(pool.CreatedCount(), 20);
    EXPECT_EQ(pool.StoredCount(), 0);
}
