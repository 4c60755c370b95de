/*
 * Tests the registry that creates, names, finds and deletes pools, together with the plain pools
 * that own ordinary C++ objects. Component pools are kept under text identifiers in the order they
 * were registered, and plain pools under their item type. The map is built on first use, dropped
 * when the manager is disabled and rebuilt on the next use. Engine frames drive the pacing of
 * plain pools through the manager, while their Pop and Push work without an engine step.
 */
#include "PoolFixture.h"
#include "platform/scene/Scene.h"
#include "pool/AssetPool.h"
#include "pool/PoolManager.h"
#include "pool/TemplatePool.h"

namespace pooltest {

// A plain pooled object that counts its pool calls.
struct Spark : public IPoolable {
    int pushed = 0;
    int popped = 0;
    void OnBeforePush() override { ++pushed; }
    void OnAfterPop() override { ++popped; }
};
// Chip has no pool hooks; its ToString supplies the item text for the debug lines, as in "Pop
// chip".
struct Chip {
    std::string ToString() const { return "chip"; }
};

namespace {

class PoolManagerTest : public PoolTest {};

// Reading PoolsMap also builds the map if that has not happened yet, so calling this can change
// what IsInitialized returns.
std::vector<std::string> Identifiers(PoolManager* m) {
    std::vector<std::string> ids;
    for (const auto& e : m->PoolsMap()) ids.push_back(e.identifier);
    return ids;
}

TEST_F(PoolManagerTest, UniqueIdentifiersAppendTheFirstFreeCounter) {
    PoolManager* m = PoolManager::Instance();
    m->CreateTemplatePool("X1", std::nullopt, {"Ball"});
    // The bare name is tried first and is free here, so the existing "X1" does not matter. Once
    // "X" is taken too, the counter finds 1 in use and stops at 2.
    EXPECT_EQ(m->GetUniqueIdentifier("X"), "X") << "only X1 registered";
    m->CreateTemplatePool("X", std::nullopt, {"Ball"});
    EXPECT_EQ(m->GetUniqueIdentifier("X"), "X2") << "X and X1 registered";
    EXPECT_EQ(m->GetUniqueIdentifier("Y"), "Y");
}

TEST_F(PoolManagerTest, ManagerMadeOnFirstUseCreatesPoolsWithTheDefaults) {
    PoolManager* m = PoolManager::Instance();
    EXPECT_EQ(log.Count(LogLevel::Warning, "Create singleton : PoolManager"), 1);
    EXPECT_EQ(m->GetGameObject()->GetTransform()->Parent()->GetGameObject()->Name(), "AutoSingletons");
    // Given templates, the lookup creates the pool when none has this identifier. The later lookup
    // without templates finds the same pool, so the count stays at 1.
    TemplatePool* pool = m->GetTemplatePool("Balls", {"Ball"});
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetGameObject(), m->GetGameObject());
    EXPECT_EQ(pool->Identifier(), "Balls");
    const PoolSettings& s = pool->Settings();
    EXPECT_FALSE(s.Prewarm());
    EXPECT_TRUE(s.AutoCreate());
    EXPECT_TRUE(s.AutoEnableDisable());
    EXPECT_EQ(s.MinItems(), 0);
    EXPECT_EQ(s.Threshold(), 0);
    EXPECT_EQ(s.Speed(), 1.0f);
    EXPECT_FALSE(s.Debug());
    EXPECT_EQ(m->GetTemplatePool("Balls"), pool) << "registered once";
    EXPECT_EQ(m->Count(), 1);

    m->SetAutoCreatePools(false);
    // With automatic creation off, a lookup that finds nothing returns null and leaves the
    // registry as it was.
    EXPECT_EQ(m->GetTemplatePool("Other", {"Ball"}), nullptr);
    EXPECT_EQ(m->GetAssetPool("Other"), nullptr);
    EXPECT_EQ(m->Count(), 1);
}

TEST_F(PoolManagerTest, IdentifierOfTheOtherKindIsAnErrorNotAPool) {
    PoolManager* m = PoolManager::Instance();
    TemplatePool* balls = m->CreateTemplatePool("Balls", std::nullopt, {"Ball"});
    AssetPool* crates = m->CreateAssetPool("Crates", std::nullopt, {AssetReference("Crate")});
    ASSERT_NE(balls, nullptr);
    ASSERT_NE(crates, nullptr);
    EXPECT_EQ(m->GetAssetPool("Balls"), nullptr);
    EXPECT_EQ(m->CreateAssetPool("Balls", std::nullopt, {}), nullptr);
    EXPECT_EQ(m->GetTemplatePool("Crates"), nullptr);
    EXPECT_EQ(m->CreateTemplatePool("Crates", std::nullopt, {}), nullptr);
    // Two lookups and two creations each met an identifier held by the other kind, and each wrote
    // one error: 2 + 2 = 4.
    EXPECT_EQ(log.Count(LogLevel::Error, "is not a"), 4);
    EXPECT_EQ(m->Count(), 2) << "nothing was created in their place";
    EXPECT_EQ(m->GetAssetPool("Crates"), crates);
}

TEST_F(PoolManagerTest, InitializeRegistersPoolComponentsOfActiveObjectsUniquely) {
    GameObject* root = GameObject::Create("Pools");
    auto addPool = [&](const char* child, const char* id, bool active) {
        GameObject* o = GameObject::Create(child, root->GetTransform());
        o->SetActive(active);
        TemplatePool* p = o->AddComponent<TemplatePool>();
        p->SetIdentifier(id);
        return p;
    };
    TemplatePool* a = addPool("A", "X", true);
    TemplatePool* b = addPool("B", "X", true);
    TemplatePool* c = addPool("C", "Y", false);
    // The manager is added after the pools, so both pools named "X" are already in place when it
    // first gathers them.
    PoolManager* m = root->AddComponent<PoolManager>();
    EXPECT_FALSE(m->IsInitialized());
    // A keeps "X" as the first one found, B gets the first free counter, and C is left out because
    // its object is inactive.
    EXPECT_EQ(Identifiers(m), (std::vector<std::string>{"X", "X1"}));
    EXPECT_TRUE(m->IsInitialized());
    EXPECT_EQ(a->Identifier(), "X");
    EXPECT_EQ(b->Identifier(), "X1");

    // Disabling drops the map; the next use rebuilds it from what is there then.
    m->SetEnabled(false);
    EXPECT_FALSE(m->IsInitialized());
    c->GetGameObject()->SetActive(true);
    m->SetEnabled(true);
    // B already carries "X1" from the first pass, so the rebuild finds no clash and C joins at the
    // end, now that its object is active.
    EXPECT_EQ(Identifiers(m), (std::vector<std::string>{"X", "X1", "Y"}));
    IPool* found = nullptr;
    EXPECT_TRUE(m->TryGetPool("Y", found));
    EXPECT_EQ(found, c);
    // A failed lookup also writes null, so the pool found before cannot be mistaken for the
    // result.
    EXPECT_FALSE(m->TryGetPool("Z", found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(PoolManagerTest, IdentifierWriteIsMadeUniqueOnlyTheFirstTime) {
    PoolManager* m = PoolManager::Instance();
    m->CreateTemplatePool("X", std::nullopt, {"Ball"});
    // Adding the component directly leaves it without an identifier of its own, so the next line
    // is its first write.
    TemplatePool* fresh = m->GetGameObject()->AddComponent<TemplatePool>();
    fresh->SetIdentifier("X");
    EXPECT_EQ(fresh->Identifier(), "X1");
    // Two pools now share the name "X". Whoever renames a pool after its first write has to keep
    // the names distinct.
    fresh->SetIdentifier("X");
    EXPECT_EQ(fresh->Identifier(), "X") << "a later write is stored unchanged";
}

TEST_F(PoolManagerTest, FindAndDeletePoolsByPrefix) {
    PoolManager* m = PoolManager::Instance();
    m->CreateTemplatePool("Fx/Spark", std::nullopt, {"Ball"});
    TemplatePool* smoke = m->CreateTemplatePool("Fx/Smoke", std::nullopt, {"Ball"});
    m->CreateTemplatePool("Balls", std::nullopt, {"Ball"});
    // The item goes out of the pool and back in, so that the deleted pool holds something whose
    // fate the Ref can show.
    Ref<GameObject> pooled(smoke->Pop(nullptr));
    smoke->Push(pooled.Get());
    auto found = m->FindPools("Fx/");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->Identifier(), "Fx/Spark");
    EXPECT_EQ(found[1]->Identifier(), "Fx/Smoke");
    m->DeletePools("Fx/");
    EXPECT_EQ(Identifiers(m), std::vector<std::string>{"Balls"});
    // The identifiers leave the map at once, but the pool components and their items go with the
    // next step.
    engine.Step();
    std::vector<TemplatePool*> left;
    m->GetGameObject()->GetComponents(left);
    EXPECT_EQ(left.size(), 1u);
    EXPECT_FALSE(pooled) << "a deleted pool takes its pooled items along";
    EXPECT_NE(m->GetTemplatePool("Fx/Spark"), nullptr) << "a deleted identifier can be created again";
}

TEST_F(PoolManagerTest, PlainPoolsAreKeptByTypeAndSteppedEachFrame) {
    PoolManager* m = PoolManager::Instance();
    PoolSettings s;
    s.SetMinItems(2);
    Pool<Spark>* sparks = m->CreatePool<Spark>(s);
    EXPECT_EQ(m->GetPool<Spark>(), sparks);
    // The identifier of a plain pool is the qualified name of its item type.
    EXPECT_EQ(sparks->Identifier(), "pooltest::Spark");
    EXPECT_EQ(m->Count(), 1);
    // The random start takes up to one second and the two fills one second each, so both items are
    // there after 3 s at the latest.
    engine.RunSeconds(3.1);
    EXPECT_EQ(sparks->Count(), 2);
    Pool<Chip>* chips = m->GetPool<Chip>();
    ASSERT_NE(chips, nullptr);
    m->DeletePool(sparks);
    EXPECT_EQ(m->Count(), 1);
    EXPECT_EQ(m->TypePoolsMap().count(std::type_index(typeid(Spark))), 0u);
    // Plain items above the threshold are freed one per period by the manager's step.
    for (int i = 0; i < 2; ++i) chips->Push(std::make_unique<Chip>());
    engine.RunSeconds(1);  // the manager's list follows the registry
    // Whether a trim falls into this first second depends on the random start, so only an upper
    // bound holds here. After 3.1 s in all, both periods have passed and the count is certain.
    EXPECT_LE(chips->Count(), 2);
    engine.RunSeconds(2.1);
    EXPECT_EQ(chips->Count(), 0);
    m->SetAutoCreatePools(false);
    EXPECT_EQ(m->GetPool<Spark>(), nullptr);
}

TEST_F(PoolManagerTest, PlainPoolHandsOutAndTakesBackOwnedItems) {
    Pool<Spark> pool;
    auto spark = pool.Pop();
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->popped, 1);
    // Push takes over the ownership, so the raw pointer is kept to look at the item while the pool
    // holds it and to recognise it when it comes back.
    Spark* raw = spark.get();
    pool.Push(std::move(spark));
    EXPECT_EQ(raw->pushed, 1);
    EXPECT_EQ(pool.Count(), 1);
    auto again = pool.Pop();
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->popped, 2);
    // The one item is still held by the caller, so a count of 0 shows that the null was not
    // stored.
    pool.Push(nullptr);
    EXPECT_EQ(pool.Count(), 0);

    PoolSettings s;
    // Auto-create governs only what Pop does on an empty pool. Prewarming still makes the two
    // items, and the third pop then gets null.
    s.SetAutoCreate(false);
    s.SetPrewarm(true);
    s.SetMinItems(2);
    s.SetDebug(true);
    Pool<Chip> chips(s);
    EXPECT_EQ(chips.Count(), 2);
    EXPECT_NE(chips.Pop(), nullptr);
    EXPECT_NE(chips.Pop(), nullptr);
    EXPECT_EQ(chips.Pop(), nullptr);
    // The count in this line is already 2, so it is written after the filling and not before it.
    EXPECT_TRUE(log.Contains("[pooltest::Chip] (2 items) Prewarm/Reset"));
    EXPECT_TRUE(log.Contains("[pooltest::Chip] (1 items) Pop chip"));
}

}  // namespace
}  // namespace pooltest
