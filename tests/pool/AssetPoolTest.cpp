/*
 * Runs pools whose items are made from assets that load in the background. A pop returns a
 * callback object, and a listener on it gets the item in the same call or after a later engine
 * step, so the tests count deliveries before and after stepping. Two sets of books must agree: the
 * pool's spawned count per reference, and the loader's holds and instances. Destroyed objects
 * leave these books with the step that follows, which is why the checks on releases come after
 * one.
 */
#include "PoolFixture.h"
#include "platform/assets/AssetLoader.h"
#include "platform/scene/Scene.h"
#include "pool/AssetInstanceContainer.h"
#include "pool/AssetPool.h"
#include "pool/AssetPoolableObject.h"
#include "pool/NotifyOnDestroy.h"
#include "pool/PoolExtension.h"
#include "pool/PoolManager.h"

namespace pooltest {
namespace {

class AssetPoolTest : public PoolTest {
protected:
    // The default reference names the "Crate" template that the fixture registers, so its load can
    // succeed without further setup in the test.
    AssetPool* MakePool(const PoolSettings& settings, std::vector<AssetReference> refs = {AssetReference("Crate")}) {
        return PoolManager::Instance()->CreateAssetPool("Crates", settings, refs);
    }
    // Listens to a pop; `got` holds what was delivered and how often.
    struct Delivery {
        int calls = 0;
        GameObject* item = nullptr;
    };
    // The listener keeps a reference to d, so d has to stay in scope for as long as an engine step
    // may still deliver to it.
    void Listen(const std::shared_ptr<AssetPoolCallback>& cb, Delivery& d) {
        cb->AddListener([&d](GameObject* item) {
            ++d.calls;
            d.item = item;
        });
    }
};

TEST_F(AssetPoolTest, AutoCreatedItemArrivesOnALaterFrame) {
    AssetPool* pool = MakePool(PoolSettings());
    GameObject* parent = GameObject::Create("Parent");
    Delivery d;
    Listen(pool->Pop(parent->GetTransform()), d);
    EXPECT_EQ(d.calls, 0) << "the asset is still loading";
    // The load has already begun inside Pop: the hold is there although the item is not.
    EXPECT_EQ(AssetLoader::HoldCount("Crate"), 1);
    engine.Step();
    ASSERT_EQ(d.calls, 1);
    ASSERT_NE(d.item, nullptr);
    EXPECT_EQ(d.item->Name(), "Crate");
    EXPECT_TRUE(d.item->ActiveInHierarchy());
    EXPECT_EQ(d.item->GetTransform()->Parent(), parent->GetTransform());
    // The delivered object carries two links: its poolable leads back to the pool for the later
    // return, and NotifyOnDestroy names the reference it was made from.
    EXPECT_EQ(d.item->GetComponent<AssetPoolableObject>()->Pool(), pool);
    ASSERT_NE(d.item->GetComponent<NotifyOnDestroy>(), nullptr);
    EXPECT_EQ(d.item->GetComponent<NotifyOnDestroy>()->SourceAsset(), AssetReference("Crate"));
    EXPECT_EQ(pool->SpawnedCount(AssetReference("Crate")), 1);
    EXPECT_TRUE(AssetLoader::IsTrackedInstance(d.item));

    // Back in the pool, the same object is delivered at once, even to a listener added later.
    PoolExtension::ReturnToPoolOrDestroy(d.item);
    EXPECT_EQ(pool->Count(), 1);
    GameObject* first = d.item;
    Delivery again;
    auto cb = pool->Pop(nullptr);
    Listen(cb, again);
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(again.item, first);
    // A second load of a loaded asset reuses its handle and spawns in the same call.
    Delivery third;
    Listen(pool->Pop(nullptr), third);
    EXPECT_EQ(third.calls, 1);
    // The pool was empty again after the second pop, so the third one had to make a new crate.
    // Both crates share one handle: the spawned count goes from 1 to 2 while the hold count stays
    // at 1.
    EXPECT_EQ(AssetLoader::HoldCount("Crate"), 1);
    EXPECT_EQ(pool->SpawnedCount(AssetReference("Crate")), 2);
}

TEST_F(AssetPoolTest, EmptyPoolWithoutAutoCreateNeverDelivers) {
    PoolSettings s;
    s.SetAutoCreate(false);
    AssetPool* pool = MakePool(s);
    Delivery d;
    Listen(pool->Pop(nullptr), d);
    // A load would be done after one step, so three frames are enough to show that the callback
    // stays silent. This differs from a pool that may create but has no references, which reports
    // a null item.
    engine.RunFrames(3);
    EXPECT_EQ(d.calls, 0);
    EXPECT_EQ(AssetLoader::HandleCount(), 0) << "nothing was loaded";
}

TEST_F(AssetPoolTest, NoItemCanBeMadeWithoutReferencesOrFromAMissingAsset) {
    // With std::nullopt the pool gets default settings, where auto-create is on. The pop may
    // therefore try to create, finds no reference to choose from and reports null without waiting
    // for a step.
    AssetPool* empty = PoolManager::Instance()->CreateAssetPool("Empty", std::nullopt, {});
    Delivery none;
    Listen(empty->Pop(nullptr), none);
    EXPECT_EQ(none.calls, 1) << "told at once that none came";
    EXPECT_EQ(none.item, nullptr);

    AssetPool* missing = PoolManager::Instance()->CreateAssetPool("Missing", std::nullopt, {AssetReference("Nope")});
    Delivery failed;
    Listen(missing->Pop(nullptr), failed);
    // The reference itself is well formed; that no asset stands behind it comes out in the load,
    // so a step has to run before the null item is checked.
    engine.Step();
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.item, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Nope\" is not in the packaged content"), 1);
    EXPECT_FALSE(missing->Assets().HasLoadHandle(AssetReference("Nope"))) << "a failed load is not kept";
    EXPECT_EQ(AssetLoader::HandleCount(), 0);
}

TEST_F(AssetPoolTest, PrewarmRequestsOnlyTheMissingItemsAndNeverWaits) {
    PoolSettings s;
    s.SetPrewarm(true);
    s.SetMinItems(3);
    AssetPool* pool = MakePool(s);
    EXPECT_EQ(pool->Count(), 0) << "no waiting inside the frame";
    EXPECT_EQ(pool->PendingCount(), 3);
    // Each reset asks for minItems less the stored and the pending items, here 3 - 0 - 3 = 0. If
    // pending items were left out, the two resets would raise the requests to 9.
    pool->Reset();
    pool->Reset();
    EXPECT_EQ(pool->PendingCount(), 3) << "items still loading count as present";
    EXPECT_EQ(AssetLoader::PendingCount(), 1) << "one load serves the three";
    engine.Step();
    EXPECT_EQ(pool->Count(), 3);
    EXPECT_EQ(pool->PendingCount(), 0);
    EXPECT_EQ(pool->SpawnedCount(AssetReference("Crate")), 3);
    for (int i = 0; i < 3; ++i) {
        GameObject* item = pool->ItemAt(i);
        ASSERT_NE(item, nullptr);
        // Once loaded, the items are put into the stored state: inactive, hidden and parented to
        // the pool.
        EXPECT_FALSE(item->ActiveSelf());
        EXPECT_TRUE(item->HideInHierarchy());
        EXPECT_EQ(item->GetTransform()->Parent(), pool->GetTransform());
    }
    // Three seconds span several pacing periods of one second. Raising minItems to 3 also raised
    // the threshold to 3, so a count of 3 calls for neither filling nor trimming.
    engine.RunSeconds(3);
    EXPECT_EQ(pool->Count(), 3) << "at the bounds nothing more happens";
    EXPECT_EQ(pool->SpawnedCount(AssetReference("Crate")), 3);
}

TEST_F(AssetPoolTest, FillsToMinItems) {
    PoolSettings s;
    s.SetMinItems(2);
    s.SetSpeed(0.01f);  // many periods per frame
    AssetPool* pool = MakePool(s);
    // Five frames of 1/60 s last about 0.083 s, or some eight periods of 0.01 s, while two items
    // are wanted. The count must stop at 2 even when a period ends while an earlier item is still
    // loading.
    engine.RunFrames(5);
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(pool->SpawnedCount(AssetReference("Crate")), 2);
}

TEST_F(AssetPoolTest, ReleasingTheLastInstanceReleasesTheLoad) {
    AssetPool* pool = MakePool(PoolSettings());
    Delivery a, b;
    // Both pops come before the step, so they wait for the same load and are both served when it
    // completes.
    Listen(pool->Pop(nullptr), a);
    Listen(pool->Pop(nullptr), b);
    engine.Step();
    ASSERT_NE(a.item, nullptr);
    ASSERT_NE(b.item, nullptr);
    EXPECT_EQ(pool->SpawnedCount(AssetReference("Crate")), 2);
    EXPECT_EQ(AssetLoader::InstanceCount(), 2);
    Destroy(a.item);
    engine.Step();
    EXPECT_EQ(pool->SpawnedCount(AssetReference("Crate")), 1);
    // One crate is still alive, so the load must be kept; it may go only when the spawned count
    // reaches zero.
    EXPECT_EQ(log.Count(LogLevel::Info, "Removed all "), 0);
    EXPECT_TRUE(pool->Assets().HasLoadHandle(AssetReference("Crate")));
    Destroy(b.item);
    engine.Step();
    EXPECT_EQ(log.Count(LogLevel::Info, "Removed all Crate"), 1) << "written without debug lines";
    EXPECT_FALSE(pool->Assets().HasLoadHandle(AssetReference("Crate")));
    EXPECT_EQ(AssetLoader::HoldCount("Crate"), 0);
    EXPECT_EQ(AssetLoader::InstanceCount(), 0);
    // A later pop loads again.
    Delivery c;
    Listen(pool->Pop(nullptr), c);
    engine.Step();
    EXPECT_NE(c.item, nullptr);
    EXPECT_EQ(AssetLoader::HoldCount("Crate"), 1);
}

TEST_F(AssetPoolTest, TrimmedItemsGoThroughTheReleaseStep) {
    PoolSettings s;
    s.SetPrewarm(true);
    s.SetMinItems(2);
    AssetPool* pool = MakePool(s);
    engine.Step();
    ASSERT_EQ(pool->Count(), 2);
    // The minimum has to be lowered first. The threshold cannot go below it, so with minItems
    // still at 2 a threshold of 0 would be stored as 2 and nothing would be trimmed.
    pool->Settings().SetMinItems(0);
    pool->Settings().SetThreshold(0);
    // The first period starts up to one second after the pool was made, and two trims follow one
    // second apart, so the latest ends at 1 + 2 = 3 s. The extra 0.1 s leaves room for frame
    // steps.
    engine.RunSeconds(3.1);
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(log.Count(LogLevel::Info, "Removed all Crate"), 1);
    EXPECT_EQ(AssetLoader::HandleCount(), 0);
}

TEST_F(AssetPoolTest, DeletedPoolReleasesItsLoads) {
    PoolSettings s;
    s.SetPrewarm(true);
    s.SetMinItems(2);
    AssetPool* pool = MakePool(s);
    engine.Step();
    // A Ref turns false once its object is destroyed, so it can be tested after the step, when a
    // raw pointer would dangle. Item 1 is watched because the pop below takes the other one.
    Ref<GameObject> pooled(pool->ItemAt(1));
    Delivery out;
    Listen(pool->Pop(nullptr), out);
    ASSERT_NE(out.item, nullptr);
    Ref<GameObject> handedOut(out.item);
    PoolManager::Instance()->DeletePool(pool);
    engine.Step();
    EXPECT_TRUE(handedOut) << "items handed out stay";
    EXPECT_FALSE(pooled) << "pooled items go with their pool";
    // The handle is released although one crate made from it is still alive; the loader goes on
    // tracking that instance until it is destroyed.
    EXPECT_EQ(AssetLoader::HandleCount(), 0);
    Destroy(handedOut.Get());
    engine.Step();
    EXPECT_EQ(AssetLoader::InstanceCount(), 0) << "its instance is released without the pool";
}

TEST_F(AssetPoolTest, ContainerSpawnsRandomReferencesAndKeepsTheBooks) {
    Templates::Register("Barrel", [](GameObject&) {});
    {
        AssetInstanceContainer container;
        // With a single reference the random choice has one outcome, so the counts below are
        // certain.
        container.References() = {AssetReference("Barrel")};
        container.CreateAsset();
        container.CreateAsset();
        engine.Step();
        EXPECT_EQ(container.SpawnedCount(AssetReference("Barrel")), 2);
        EXPECT_EQ(AssetLoader::HoldCount("Barrel"), 1);
        std::vector<GameObject*> barrels;
        auto spawned = container.SpawnedAssets().find(AssetReference("Barrel"));
        ASSERT_NE(spawned, container.SpawnedAssets().end());
        // The pointers are copied out before the first Destroy, so the loop that destroys does not
        // walk a list from which destruction may remove entries.
        for (auto& r : spawned->second) barrels.push_back(r.Get());
        for (GameObject* b : barrels) Destroy(b);
        engine.Step();
        EXPECT_EQ(log.Count(LogLevel::Info, "Removed all Barrel"), 1);
        EXPECT_EQ(AssetLoader::HoldCount("Barrel"), 0);
        // After the hold count fell to 0, another create has to start a fresh load. It also leaves
        // a load in use for the container's end, which the check after this block needs.
        container.CreateAsset();
        engine.Step();
        EXPECT_EQ(AssetLoader::HoldCount("Barrel"), 1);
    }
    EXPECT_EQ(AssetLoader::HoldCount("Barrel"), 0) << "a container gone releases its loads";
    std::vector<GameObject*> roots;
    // The last barrel outlives its container and sits at the top of the scene. It is found by name
    // and destroyed so that the loader's instance count can return to zero.
    engine.GetScene().Roots(roots);
    for (GameObject* r : roots)
        if (r->Name() == "Barrel") Destroy(r);
    engine.Step();
    EXPECT_EQ(AssetLoader::InstanceCount(), 0);
}

}  // namespace
}  // namespace pooltest
