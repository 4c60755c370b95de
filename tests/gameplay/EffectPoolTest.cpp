// The sparks of a ball's contacts: played from the level's pool where the ball touched, handed
// back once over, capped, and gone with the level.
#include "GameplayFixture.h"

#include "gameplay/EffectPool.h"
#include "platform/render/ParticleSystem.h"

namespace {
std::vector<PooledEffect*> Sparks(GameObject* root) {
    std::vector<PooledEffect*> out;
    root->GetComponentsInChildren<PooledEffect>(out, true);
    return out;
}
}  // namespace

TEST_F(GameplayTest, ContactSparksAreReusedFromTheLevelsPoolAndLeaveWithIt) {
    ParticleModule particles(engine);
    Settings()->fxCollisionWithBlocks = TemplateRef("FxCollision");
    LevelData d = Arena();
    d.walls.push_back({Vector3(0, 0, -7.25f), Vector3(10, 2, 0.5f), 0});  // a closed box: 50 wall contacts
    d.deathLine = {Vector3(0, 0, -40), Vector3(1, 1, 1), 0};
    d.preDeathZone = {Vector3(0, 0, -40), Vector3(1, 1, 1), 0};
    d.blocks = {Block(CubeType::Small, 50, 0, -20)};
    Level* level = Start(d);
    ASSERT_NE(level->contactEffectPool, nullptr);
    Fire(level, 100);

    // The first spark bursts where the first ball touched.
    ASSERT_TRUE(engine.RunUntil([this] { return Count("contact") > 0; }, 10));
    Json first = Events("contact")[0];
    Vector3 point(first["point"][0].get<float>(), first["point"][1].get<float>(), first["point"][2].get<float>());
    bool found = false;
    for (PooledEffect* spark : Sparks(player->GetGameObject()))
        if (spark->GetGameObject()->ActiveSelf() && Vec::Distance(spark->GetTransform()->Position(), point) < 1e-4f) {
            found = true;
            EXPECT_TRUE(spark->GetComponent<ParticleSystem>()->IsAlive());
        }
    EXPECT_TRUE(found);

    ASSERT_TRUE(RunUntilIdle(level, 60));
    engine.RunSeconds(1);
    int contacts = Count("contact");
    EffectPool& pool = *level->contactEffectPool;
    EXPECT_GE(contacts, 50);
    EXPECT_GE(pool.CreatedCount(), 1);
    EXPECT_LE(pool.CreatedCount(), pool.maxInstances);
    EXPECT_LT(pool.CreatedCount(), contacts);  // reused, not made per contact
    // Every instance ever made is back in the pool, none removed by its template's clean-up
    // (the blocks' destroy effects come from a pool of the same kind).
    std::vector<PooledEffect*> made = Sparks(player->GetGameObject());
    const int destroyEffects = level->destroyEffectPool ? level->destroyEffectPool->CreatedCount() : 0;
    EXPECT_EQ(static_cast<int>(made.size()), pool.CreatedCount() + destroyEffects);
    EXPECT_EQ(pool.StoredCount(), pool.CreatedCount());
    for (PooledEffect* spark : made) EXPECT_FALSE(spark->GetGameObject()->ActiveSelf());

    std::vector<Ref<PooledEffect>> refs(made.begin(), made.end());
    player->DestroyLevel();
    engine.Step();
    for (const Ref<PooledEffect>& r : refs) EXPECT_FALSE(r);
}

TEST_F(GameplayTest, EffectPoolAtItsLimitStartsTheLongestRunningEffectOver) {
    ParticleModule particles(engine);
    EffectPool pool(TemplateRef("FxCollision"), nullptr);
    pool.maxInstances = 2;
    PooledEffect* a = pool.Play(Vector3(1, 0, 0));
    ASSERT_NE(a, nullptr);
    engine.Step();
    PooledEffect* b = pool.Play(Vector3(2, 0, 0));
    engine.Step();
    PooledEffect* c = pool.Play(Vector3(3, 0, 0));
    EXPECT_NE(a, b);
    EXPECT_EQ(c, a);
    EXPECT_EQ(pool.CreatedCount(), 2);
    EXPECT_EQ(a->GetTransform()->Position(), Vector3(3, 0, 0));
    EXPECT_TRUE(a->GetComponent<ParticleSystem>()->IsEmitting());

    // Both go back once their particles are over, and are played again from there.
    engine.RunSeconds(1.5);
    EXPECT_EQ(pool.StoredCount(), 2);
    PooledEffect* again = pool.Play(Vector3(4, 0, 0));
    EXPECT_TRUE(again == a || again == b);
    EXPECT_EQ(pool.CreatedCount(), 2);
    EXPECT_TRUE(again->GetGameObject()->ActiveSelf());

    Ref<PooledEffect> ra(a), rb(b);
    pool.DestroyAll();
    engine.Step();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
}
