/*
 * Tests pools whose items are copies of scene templates. Pop and Push take effect at once, while
 * filling and trimming happen during engine frames, one item per period. The speed setting is the
 * length of a period in seconds, and the first period begins at a random offset after the pool was
 * made. Timed tests therefore read that start from the pool's pacing and compare it with the times
 * at which Watch saw the count change. Destroyed objects are only marked until the next step, so
 * several tests check an item both before and after one.
 */
#include <cmath>

#include "PoolFixture.h"
#include "platform/scene/Scene.h"
#include "pool/ObjectCreator.h"
#include "pool/PoolExtension.h"
#include "pool/PoolManager.h"
#include "pool/TemplatePool.h"

namespace pooltest {
namespace {

class TemplatePoolTest : public PoolTest {
protected:
    TemplatePool* MakePool(const PoolSettings& settings, std::vector<TemplateRef> templates = {"Ball"}) {
        return PoolManager::Instance()->CreateTemplatePool("Balls", settings, templates);
    }
    // The ball is made without a pool, so pushing it also tests that a pool takes in objects it
    // did not create.
    GameObject* NewBall() { return Instantiate(TemplateRef("Ball")); }
};

TEST_F(TemplatePoolTest, PopFromEmptyPoolFollowsAutoCreate) {
    PoolSettings off;
    off.SetAutoCreate(false);
    TemplatePool* strict = PoolManager::Instance()->CreateTemplatePool("Strict", off, {"Ball"});
    EXPECT_EQ(strict->Pop(nullptr), nullptr);

    TemplatePool* pool = MakePool(PoolSettings());
    GameObject* anchor = GameObject::Create("Anchor");
    anchor->GetTransform()->SetPosition(Vector3(10, 0, 0));
    GameObject* ball = pool->Pop(anchor->GetTransform());
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->Name(), "Ball");
    EXPECT_TRUE(ball->ActiveInHierarchy());
    EXPECT_FALSE(ball->HideInHierarchy());
    EXPECT_EQ(ball->GetTransform()->Parent(), anchor->GetTransform());
    // The template's own world placement is kept, whatever the pool's and the anchor's.
    EXPECT_EQ(ball->GetTransform()->Position(), Vector3(1, 2, 3));
    EXPECT_EQ(ball->GetComponent<TemplatePoolableObject>()->Pool(), pool) << "its own poolable is reused";
    std::vector<TemplatePoolableObject*> poolables;
    ball->GetComponents(poolables);
    // The template already has a BallPoolable, which counts as a poolable through its base class,
    // so no second one may be added.
    EXPECT_EQ(poolables.size(), 1u);
    EXPECT_EQ(pool->Count(), 0);
}

TEST_F(TemplatePoolTest, PoolWithoutTemplatesCreatesNothing) {
    PoolSettings s;
    s.SetMinItems(2);
    s.SetPrewarm(true);
    TemplatePool* pool = MakePool(s, {});
    // Prewarming wants two items and can make none. Filling has to give up on a failed creation; a
    // loop that ran until the minimum was reached would not end.
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->Pop(nullptr), nullptr);
    engine.RunSeconds(3);
    EXPECT_EQ(pool->Count(), 0);
}

TEST_F(TemplatePoolTest, PushThenPopReturnsTheSameObjectWithMessagesInOrder) {
    TemplatePool* pool = MakePool(PoolSettings());
    GameObject* ball = pool->Pop(nullptr);
    // Clearing drops what the first pop recorded, so the list holds just one push and one pop.
    Received().clear();
    pool->Push(ball);
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_FALSE(ball->ActiveSelf());
    EXPECT_TRUE(ball->HideInHierarchy());
    EXPECT_EQ(ball->GetTransform()->Parent(), pool->GetTransform());
    EXPECT_EQ(pool->Pop(nullptr), ball);
    EXPECT_TRUE(ball->ActiveSelf());
    EXPECT_EQ(ball->GetTransform()->Parent(), nullptr);
    // Within each step the recorder comes before the poolable, which is the order in which the
    // template adds them.
    std::vector<std::string> expected = {"Ball:OnBeforePush", "BallPoolable:OnBeforePush", "Ball:OnAfterPop",
                                         "BallPoolable:OnAfterPop"};
    EXPECT_EQ(Received(), expected);
}

TEST_F(TemplatePoolTest, PushingAPooledItemAgainDoesNothing) {
    TemplatePool* pool = MakePool(PoolSettings());
    GameObject* ball = NewBall();
    pool->Push(ball);
    Received().clear();
    pool->Push(ball);
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_TRUE(Received().empty()) << "no second OnBeforePush";
    GameObject* first = pool->Pop(nullptr);
    // The first pop emptied the pool, so this one has to create a ball. Had the second push stored
    // the object twice, both pops would return it.
    GameObject* second = pool->Pop(nullptr);
    EXPECT_EQ(first, ball);
    EXPECT_NE(second, ball) << "one object is never handed to two users";
}

TEST_F(TemplatePoolTest, AbsentOrDestroyedItemsAreNotPushed) {
    TemplatePool* pool = MakePool(PoolSettings());
    pool->Push(nullptr);
    GameObject* ball = NewBall();
    // No step runs before the push, so the ball still exists and is only marked; the pool has to
    // look at the mark and not just at null.
    Destroy(ball);
    pool->Push(ball);
    EXPECT_EQ(pool->Count(), 0);
}

TEST_F(TemplatePoolTest, DestroyedPooledItemIsSkippedByPop) {
    PoolSettings s;
    s.SetAutoCreate(false);
    TemplatePool* pool = MakePool(s);
    GameObject* a = NewBall();
    GameObject* b = NewBall();
    pool->Push(a);
    pool->Push(b);
    Destroy(a);
    // The step ends the object for good while its entry stays in the pool. Pop drops that entry,
    // goes on to b and returns it.
    engine.Step();
    EXPECT_EQ(pool->Count(), 2) << "the dead entry stays until popped or trimmed";
    EXPECT_EQ(pool->Pop(nullptr), b);
    pool->Push(NewBall());
    // This time no step follows, so the item is merely marked. Pop must treat it as dead too, and
    // with auto-create off nothing is left to return.
    Destroy(pool->ItemAt(0));
    EXPECT_EQ(pool->Pop(nullptr), nullptr) << "a dead entry is never handed out";
    EXPECT_EQ(pool->Count(), 0);
}

// Trimming: one item per period from the front, the first boundary one period after the random
// start offset.
TEST_F(TemplatePoolTest, TrimsOneItemPerSecondOldestFirst) {
    PoolSettings s;
    s.SetThreshold(2);
    TemplatePool* pool = MakePool(s);
    double init = Now();
    // The pacing starts at a random point within the first period, and the difference to now is
    // that offset.
    double offset = pool->Pacing().LastTime() - init;
    EXPECT_GE(offset, 0.0);
    EXPECT_LE(offset, 1.0);
    std::vector<Ref<GameObject>> balls;
    for (int i = 0; i < 5; ++i) {
        balls.push_back(Ref<GameObject>(NewBall()));
        pool->Push(balls.back().Get());
    }
    // Five items with a threshold of 2 give three trims, at offset + 1, + 2 and + 3 s. With an
    // offset of at most 1 the last comes by 4 s, and the rest of the 6 s shows that trimming stops
    // there.
    auto changes = Watch([&] { return pool->Count(); }, 6);
    ASSERT_EQ(changes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(changes[i].second, 4 - i);
        // A boundary is noticed in the first frame after it, so the observed time may lag by about
        // one frame.
        EXPECT_NEAR(changes[i].first - init, offset + 1 + i, kFrame * 1.01) << "boundary " << i;
    }
    EXPECT_GE(changes[0].first - init, 1.0);
    EXPECT_LE(changes[0].first - init, 2.0 + kFrame);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(balls[i]) << "oldest first: " << i;
    EXPECT_TRUE(balls[3] && balls[4]);
    // The three oldest are gone, so the fourth pushed ball is now at the front, where Pop takes
    // it.
    EXPECT_EQ(pool->Pop(nullptr), balls[3].Get());
}

// Each period consumes its own length: with two-second periods the items go two seconds apart.
TEST_F(TemplatePoolTest, PeriodsFollowTheSpeed) {
    PoolSettings s;
    s.SetSpeed(2);
    TemplatePool* pool = MakePool(s);
    double start = pool->Pacing().LastTime();
    // The random offset grows with the period, so here it may reach two seconds. The third trim
    // then comes at 2 + 3 * 2 = 8 s at the latest, within the nine watched.
    EXPECT_LE(start - Now(), 2.0);
    for (int i = 0; i < 3; ++i) pool->Push(NewBall());
    auto changes = Watch([&] { return pool->Count(); }, 9);
    ASSERT_EQ(changes.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(changes[i].first, start + 2 * (i + 1), kFrame * 1.01) << i;
}

TEST_F(TemplatePoolTest, SpeedZeroNeverChangesThePool) {
    PoolSettings s;
    s.SetSpeed(0);
    s.SetMinItems(1);
    TemplatePool* pool = MakePool(s);
    for (int i = 0; i < 3; ++i) pool->Push(NewBall());
    // Three items against a minimum of 5 would make a paced pool fill. At speed 0 no period ever
    // ends, so the count has to stay as it is.
    pool->Settings().SetMinItems(5);
    EXPECT_TRUE(Watch([&] { return pool->Count(); }, 5).empty());
}

TEST_F(TemplatePoolTest, FillsToMinItemsOnePerPeriod) {
    PoolSettings s;
    s.SetMinItems(3);
    s.SetThreshold(1);
    EXPECT_EQ(s.Threshold(), 3) << "never below minItems";
    TemplatePool* pool = MakePool(s);
    double start = pool->Pacing().LastTime();
    // Counting up from an empty pool, the third item arrives after at most 1 + 3 = 4 s, and the
    // remaining time shows that filling ends at the minimum.
    auto changes = Watch([&] { return pool->Count(); }, 7);
    ASSERT_EQ(changes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(changes[i].second, i + 1);
        EXPECT_NEAR(changes[i].first, start + 1 + i, kFrame * 1.01);
    }
    GameObject* item = pool->ItemAt(0);
    ASSERT_NE(item, nullptr);
    // Items made by the pacing are stored like pushed ones, inactive and hidden, and wait for a
    // pop.
    EXPECT_FALSE(item->ActiveSelf());
    EXPECT_TRUE(item->HideInHierarchy());
    EXPECT_EQ(item->Name(), "Ball");
}

TEST_F(TemplatePoolTest, PrewarmFillsAndTrimsAtOnceAndRefillsBeforeTheFirstFrame) {
    PoolSettings s;
    s.SetPrewarm(true);
    s.SetMinItems(2);
    TemplatePool* pool = MakePool(s);
    EXPECT_EQ(pool->Count(), 2);
    // This leaves one item. The next step brings the count back to 2, which pacing cannot have
    // done, as its first boundary is at least one second away.
    pool->Pop(nullptr);
    engine.Step();
    EXPECT_EQ(pool->Count(), 2) << "the second prewarm before the first frame refills";

    TemplatePool* big = PoolManager::Instance()->CreateTemplatePool("Big", s, {"Ball"});
    for (int i = 0; i < 4; ++i) big->Push(NewBall());
    // The pool holds 2 prewarmed and 4 pushed items. One reset removes four of them in a single
    // call, without regard to the pacing.
    big->Reset();
    EXPECT_EQ(big->Count(), 2) << "trimmed to the threshold";
}

TEST_F(TemplatePoolTest, ClearDestroysEveryItem) {
    TemplatePool* pool = MakePool(PoolSettings());
    Ref<GameObject> a(NewBall());
    pool->Push(a.Get());
    pool->Clear();
    // The entries are gone at once, but the object itself lives until the step below.
    EXPECT_EQ(pool->Count(), 0);
    engine.Step();
    EXPECT_FALSE(a);
}

TEST_F(TemplatePoolTest, DebugLinesUseThePoolFormat) {
    PoolSettings quiet;
    TemplatePool* silent = PoolManager::Instance()->CreateTemplatePool("Silent", quiet, {"Ball"});
    silent->Push(silent->Pop(nullptr));
    EXPECT_EQ(log.Count(LogLevel::Info, "[Silent]"), 0);

    PoolSettings s;
    s.SetDebug(true);
    TemplatePool* pool = MakePool(s);
    GameObject* ball = pool->Pop(nullptr);
    pool->Push(ball);
    // A null item is still logged, with an empty name, although nothing is stored.
    pool->Push(nullptr);
    pool->Clear();
    std::vector<std::string> lines;
    // Searching backwards from position 0 can match only at the start of the text, so this picks
    // the lines that carry the pool's prefix.
    for (auto& e : log.entries)
        if (e.level == LogLevel::Info && e.text.rfind("[Balls]", 0) == 0) lines.push_back(e.text);
    // Each line shows the count at the time it is written: a push is logged before the item is
    // added, hence 0 for the ball and 1 for the null that follows. The auto-created item is handed
    // straight out and does not count.
    std::vector<std::string> expected = {"[Balls] (0 items) Auto create item", "[Balls] (0 items) Pop Ball",
                                         "[Balls] (0 items) Push Ball", "[Balls] (1 items) Push ",
                                         "[Balls] (1 items) Clear"};
    EXPECT_EQ(lines, expected);
    // Clear has only marked the ball for destruction, so it can still be read as long as no step
    // runs.
    EXPECT_FALSE(ball->HideInHierarchy()) << "debugging pools keep their items visible";
}

TEST_F(TemplatePoolTest, TrimAndFillLinesAreWrittenBeforeEachItem) {
    PoolSettings s;
    s.SetDebug(true);
    s.SetMinItems(1);
    TemplatePool* pool = MakePool(s);
    // The start offset and one period take at most 2 s, so the single missing item has been added
    // by then.
    engine.RunSeconds(2.1);
    EXPECT_EQ(log.Count(LogLevel::Info, "[Balls] (0 items) Below MinItems: Adding item"), 1);
    pool->Push(NewBall());
    // The pacing is already running, so the next boundary lies within one second and no offset has
    // to be added.
    engine.RunSeconds(1.1);
    EXPECT_EQ(log.Count(LogLevel::Info, "[Balls] (2 items) Threshold exceeded: Deleting item"), 1);
    EXPECT_EQ(pool->Count(), 1);
}

TEST_F(TemplatePoolTest, ReturnToPoolOrDestroy) {
    TemplatePool* pool = MakePool(PoolSettings());
    GameObject* ball = pool->Pop(nullptr);
    PoolExtension::ReturnToPoolOrDestroy(ball);
    EXPECT_TRUE(pool->Contains(ball));

    // An object without a poolable has no pool to go back to, so it is destroyed instead. The mark
    // is visible at once and the object is gone after the step.
    Ref<GameObject> plain(GameObject::Create("Plain"));
    PoolExtension::ReturnToPoolOrDestroy(plain.Get());
    EXPECT_TRUE(plain->IsDestroying());
    engine.Step();
    EXPECT_FALSE(plain);
    PoolExtension::ReturnToPoolOrDestroy(nullptr);
}

TEST_F(TemplatePoolTest, ItemWhosePoolIsGoneIsDestroyedOnReturn) {
    TemplatePool* pool = MakePool(PoolSettings());
    Ref<GameObject> ball(pool->Pop(nullptr));
    // The ball was handed out and survives its pool. On its return the poolable has to notice that
    // the pool no longer exists, and it then destroys the ball with a warning.
    PoolManager::Instance()->DeletePool(pool);
    engine.Step();
    ball->GetComponent<TemplatePoolableObject>()->ReturnToPool();
    engine.Step();
    EXPECT_FALSE(ball);
    EXPECT_EQ(log.Count(LogLevel::Warning, "pool of Ball is gone"), 1);
}

TEST_F(TemplatePoolTest, ObjectCreatorUsesTheTemplatePoolOrInstantiates) {
    GameObject* anchor = GameObject::Create("Anchor");
    anchor->GetTransform()->SetPosition(Vector3(0, 5, 0));
    anchor->GetTransform()->SetLocalScale(2);
    // Of the two flags, the first chooses the pool over a plain instantiation, and the second
    // places the object at the parent's origin instead of keeping its world placement.
    GameObject* pooled = ObjectCreator::CreateObject("Ball", anchor->GetTransform(), true, false);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->GetTransform()->Parent(), anchor->GetTransform());
    EXPECT_EQ(pooled->GetTransform()->Position(), Vector3(1, 2, 3)) << "world placement kept";
    // The creator has registered the pool under the template's own name, with that template as its
    // only one.
    TemplatePool* pool = PoolManager::Instance()->GetTemplatePool("Ball");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Templates(), std::vector<TemplateRef>{TemplateRef("Ball")});
    PoolExtension::ReturnToPoolOrDestroy(pooled);
    GameObject* again = ObjectCreator::CreateObject("Ball", anchor->GetTransform(), true, true);
    EXPECT_EQ(again, pooled);
    EXPECT_EQ(again->GetTransform()->LocalPosition(), Vector3(0, 0, 0));
    // The anchor is scaled by 2, so a local scale of 1 shows that the object was reset relative to
    // its parent.
    EXPECT_EQ(again->GetTransform()->LocalScale(), Vector3(1, 1, 1));
    // A quaternion and its negative describe the same rotation, so the dot product with the
    // identity may be 1 or -1; the absolute value accepts both.
    EXPECT_NEAR(std::fabs(glm::dot(again->GetTransform()->Rotation(), Quat::Identity)), 1.0f, 1e-5f);

    BallPoolable* direct = ObjectCreator::CreateObject<BallPoolable>("Ball", anchor->GetTransform(), false, false);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->Pool(), nullptr) << "made without a pool";
    EXPECT_EQ(direct->GetTransform()->Parent(), anchor->GetTransform());
    EXPECT_NE(ObjectCreator::Create<Bystander>("Crate"), nullptr);
    // "Crate" has a bystander but no recorder. Asking for a component the template lacks gives
    // null.
    EXPECT_EQ(ObjectCreator::Create<MessageRecorder>("Crate"), nullptr);
}

}  // namespace
}  // namespace pooltest
