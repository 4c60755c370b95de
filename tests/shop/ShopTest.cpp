// Items, costs, purchases, the catalogue's lookups, equipped items and the skin in progress.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/storage/KeyValueStore.h"
#include "progress/StatisticsManager.h"
#include "shop/CoinsShopItem.h"
#include "shop/GemsShopItem.h"
#include "shop/PlayerSkinManager.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopManager.h"
#include "shop/ShopUiHooks.h"
#include "shop/preview/UiCannonSettings.h"
#include "content/GameplayLooks.h"
#include "platform/ads/RewardedVideo.h"

namespace {

// A skin as the shop screens see it: with the level an upgradable cost prices.
class LevelledSkin : public IShopItem, public IUpgradableShopItem {
public:
    // Keeps a plain pointer to the wrapped item and doesn't own it, so that item must outlive the
    // wrapper. Opening through the wrapper opens the wrapped item itself: a purchase of the
    // wrapper is later checked on skin9.
    LevelledSkin(ShopItemBase* item, int level) : item_(item), level_(level) {}
    bool IsOpen() const override { return item_->IsOpen(); }
    void Open(OpenItemMethodType m, Transform* t) override { item_->Open(m, t); }
    // Fixed at construction: opening the item doesn't raise it, so a test prices exactly the level
    // it passed in.
    int CurrentLevel() const override { return level_; }

private:
    ShopItemBase* item_;
    int level_;
};

// A cost of a type that has no shop.
class GemsCostForTest : public CostValue {
public:
    // A gems cost is handed straight to Buy and is never added to the shop, which is how the test
    // reaches the Error result.
    CostType CurrentCostType() const override { return CostType::Gems; }
    OpenItemMethodType OpenMethodType() const override { return OpenItemMethodType::HardMoney; }

protected:
    // Reading and writing do nothing, as the tests use this cost for its type alone.
    void DeserializeInternal(const std::string&) override {}
    std::string SerializeInternal() const override { return {}; }
};

// Builds a small catalogue for each test: skin "1" open by default, skins "7" and "9" locked, a
// consumable pack of 50 coins, and three costs. The raw pointers below are borrowed; the objects
// were handed over to the shop, so they are good only while it lives.
class Shop : public ::testing::Test {
protected:
    // The order matters: items and costs must exist before the groups can point at them, and the
    // groups must be filled before the manager becomes the shared instance and OnInstanceCreated
    // runs over them.
    void SetUp() override {
        auto manager = std::make_unique<ShopManager>();
        // Taken before the manager is moved into SetInstanceForTests below; after the move the
        // local unique_ptr is empty and this pointer is the way to reach the shop.
        shop = manager.get();
        defaultSkin = AddSkin("1", true);
        skin7 = AddSkin("7", false);
        skin9 = AddSkin("9", false);
        // The cast down is sound because the object was made as a CoinsShopItem in the same
        // expression. The typed pointer lets tests change fields such as coinsCount later.
        coinPack = static_cast<CoinsShopItem*>(shop->AddItem(std::make_unique<CoinsShopItem>()));
        coinPack->contentKey = "50";
        coinPack->consumable = true;
        coinPack->coinsCount = 50;
        auto cost = std::make_unique<CoinsCostValue>();
        cost->costKey = "300";
        cost->coinsValue = 300;
        coins300 = static_cast<CoinsCostValue*>(shop->AddCost(std::move(cost)));
        video = static_cast<RewardedVideoCostValue*>(shop->AddCost(std::make_unique<RewardedVideoCostValue>()));
        upgradable =
            static_cast<CoinsUpgradableCostValue*>(shop->AddCost(std::make_unique<CoinsUpgradableCostValue>()));
        // Only coins300 and the video cost are put into groups. The upgradable cost stays outside
        // them, so tests pass it to CanPurchase and Buy directly, and searches through the groups
        // don't meet it.
        ShopInfo& info = shop->MutableShopInfo();
        info.data.push_back({ItemType::PlayerSkin,
                             {{"Skins", ButtonsGroupType::Coins, {coins300, video}, {defaultSkin, skin7, skin9}}}});
        info.data.push_back({ItemType::Coins, {{"Coins", ButtonsGroupType::CoinsAndCoinsForAds, {video}, {coinPack}}}});
        StatisticsManager::Instance();
        ShopManager::SetInstanceForTests(std::move(manager));
        shop->OnInstanceCreated();
        stats = StatisticsManager::Instance();
    }

    // Needs the shop pointer to be set already. The key also names the stored flag: skin "7" is
    // kept under "7_is_open".
    PlayerSkinShopItem* AddSkin(const char* key, bool isDefault) {
        auto skin = std::make_unique<PlayerSkinShopItem>();
        skin->contentKey = key;
        skin->isDefault = isDefault;
        return static_cast<PlayerSkinShopItem*>(shop->AddItem(std::move(skin)));
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    Engine engine;
    MemoryLogSink log;
    ShopManager* shop = nullptr;
    StatisticsManager* stats = nullptr;
    PlayerSkinShopItem *defaultSkin = nullptr, *skin7 = nullptr, *skin9 = nullptr;
    CoinsShopItem* coinPack = nullptr;
    CoinsCostValue* coins300 = nullptr;
    RewardedVideoCostValue* video = nullptr;
    CoinsUpgradableCostValue* upgradable = nullptr;
};

// Three kinds of item behave differently on Open: a default one is open without a stored flag, an
// ordinary one stores its flag once, and a consumable one pays out each time and stores no flag.
TEST_F(Shop, OpenStatesFollowTheStoredFlag) {
    EXPECT_TRUE(defaultSkin->IsOpen());
    int opened = 0;
    // Counts over the whole test: 0 after the default skin, 1 after skin7 is opened twice, then 3
    // after the pack is opened twice.
    ContentItemBase::OnOpened().Subscribe([&](ContentItemBase*) { ++opened; });
    defaultSkin->Open(OpenItemMethodType::Free, nullptr);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(Storage::Current().HasKey("1_is_open"));

    EXPECT_FALSE(skin7->IsOpen());
    skin7->Open(OpenItemMethodType::Free, nullptr);
    skin7->Open(OpenItemMethodType::Free, nullptr);
    // The second Open on an owned skin changes nothing: the flag stays 1 and the event isn't
    // raised again.
    EXPECT_EQ(Storage::Current().GetInt("7_is_open", 0), 1);
    EXPECT_EQ(opened, 1);

    stats->CoinsCount() = 0;
    coinPack->Open(OpenItemMethodType::SoftMoney, nullptr);
    coinPack->Open(OpenItemMethodType::SoftMoney, nullptr);
    // Two openings of 50 from a balance of 0 give 100. A consumable item is never marked as owned,
    // so the second opening must pay like the first.
    EXPECT_EQ(stats->CoinsCount().Value(), 100);
    EXPECT_FALSE(Storage::Current().HasKey("50_is_open"));
    EXPECT_EQ(opened, 3);
}

// The pack credits its amount when the last coin lands, onto the balance as it is then: coins
// earned or spent during the flight are kept (fixing the result at opening would lose them).
TEST_F(Shop, APackIsStoredAtOnceAndShownWhenTheFlightLands) {
    std::function<void()> landing;
    int flown = 0;
    // Replaces the coin flight. The credit callback is kept instead of being run, so the test
    // decides when the coins land and can change the balance in between.
    ShopUiHooks::CollectPack() = [&](ItemType type, int amount, const Vector3* from, std::function<void()> credit) {
        EXPECT_EQ(type, ItemType::Coins);
        EXPECT_EQ(from, nullptr);
        flown = amount;
        landing = std::move(credit);
    };
    std::vector<int> shown;
    // The shown balance is a separate figure from the stored one; this records what the counters
    // would be told.
    DisposablePtr watch = stats->SubscribeShown(ItemType::Coins, [&](int v) { shown.push_back(v); });
    coinPack->coinsCount = 100;
    stats->CoinsCount() = 40;
    coinPack->Open(OpenItemMethodType::SoftMoney, nullptr);
    EXPECT_EQ(flown, 100);
    EXPECT_EQ(stats->CoinsCount().Value(), 140);  // stored with the purchase
    EXPECT_EQ(Storage::Current().GetInt("coins_count", 0), 140);
    EXPECT_EQ(stats->ShownBalance(ItemType::Coins), 40);  // the counters wait for the flight
    stats->AddCoins(10, "");
    // The 10 coins earned in flight appear at once, while the pack's 100 stay held back: 150
    // stored, 150 - 100 = 50 shown.
    EXPECT_EQ(stats->ShownBalance(ItemType::Coins), 50);
    ASSERT_TRUE(landing);
    // Landing releases the held 100 to the counters, 50 + 100 = 150. The stored balance already
    // includes them and must not grow again.
    landing();
    EXPECT_EQ(stats->CoinsCount().Value(), 150);  // once
    EXPECT_EQ(stats->ShownBalance(ItemType::Coins), 150);
    EXPECT_EQ(shown.back(), 150);
    EXPECT_EQ(Storage::Current().GetInt("coins_count", 0), 150);

    // A spend while a pack flies shows the whole balance at once; the landing adds nothing.
    coinPack->Open(OpenItemMethodType::SoftMoney, nullptr);
    // This second opening stores 250 and holds back 100. The hook has also replaced the landing
    // callback, so the later call belongs to this pack.
    EXPECT_EQ(stats->ShownBalance(ItemType::Coins), 150);
    stats->RemoveCoins(200, "");
    // 250 - 200 leaves 50 stored. If the pack's 100 were still held back, the counters would show
    // 50 - 100 = -50; the spend therefore ends the hold, and the landing has nothing left to
    // release.
    EXPECT_EQ(stats->ShownBalance(ItemType::Coins), 50);
    landing();
    EXPECT_EQ(stats->ShownBalance(ItemType::Coins), 50);
    EXPECT_EQ(stats->CoinsCount().Value(), 50);
    watch->Dispose();
}

TEST_F(Shop, GemPacksPayGems) {
    auto gems = std::make_unique<GemsShopItem>();
    gems->contentKey = "60";
    gems->consumable = true;
    gems->gemsCount = 10;
    ShopItemBase* pack = shop->AddItem(std::move(gems));
    // Starts from a non-zero balance so that adding is told apart from overwriting: 5 + 10 = 15.
    stats->GemsCount() = 5;
    pack->Open(OpenItemMethodType::SoftMoney, nullptr);
    EXPECT_EQ(stats->GemsCount().Value(), 15);
}

// Runs one skin through each outcome with a price of 300. With 450 coins the purchase leaves 150;
// with 100 coins an owned skin reports the missing funds, not the ownership. The video row shows
// that a coin balance, however large, doesn't pay a video cost.
TEST_F(Shop, PurchaseOutcomes) {
    struct Case {
        const char* name;
        int coins;
        bool alreadyOpen;
        bool video;
        PurchaseResultState expected;
        int coinsAfter;
    };
    // Affordability is tested before ownership.
    const Case cases[] = {
        {"ok", 450, false, false, PurchaseResultState::OK, 150},
        {"short", 250, false, false, PurchaseResultState::InsufficientFunds, 250},
        {"owned", 450, true, false, PurchaseResultState::AlreadyPurchased, 450},
        {"owned and short", 100, true, false, PurchaseResultState::InsufficientFunds, 100},
        {"video", 99999, false, true, PurchaseResultState::InsufficientFunds, 99999},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the flag stored by an earlier purchase has to be removed
        // or the next case would start with an owned skin.
        Storage::Current().DeleteKey("7_is_open");
        // Done before the listener below is attached, so this preparatory opening doesn't appear
        // in the recorded order.
        if (c.alreadyOpen) skin7->Open(OpenItemMethodType::Free, nullptr);
        stats->CoinsCount() = c.coins;
        std::vector<std::string> order;
        // -1 stands for a counter that was not run, since none of the balances used here is
        // negative. Failed purchases must leave it so.
        int counterFrom = -1, counterTo = -1;
        float counterTime = 0;
        ShopUiHooks::RunGameScreenCounter() = [&](ItemType, int from, int to, float duration) {
            counterFrom = from, counterTo = to, counterTime = duration;
        };
        // Reads the stored balance from inside the event. "open with balance 150" therefore proves
        // that the price was taken and saved before the item opened, not merely by the time Buy
        // returned.
        EventHandle h = ContentItemBase::OnOpened().Subscribe([&](ContentItemBase*) {
            order.push_back("open with balance " + std::to_string(Storage::Current().GetInt("coins_count", -1)));
        });
        PurchaseResult got;
        // The cast gives both branches a common type; pointers to two sibling classes can't be
        // mixed in a conditional expression.
        CostValue* cost = c.video ? static_cast<CostValue*>(video) : coins300;
        shop->Buy(skin7, cost, [&](const PurchaseResult& r) {
            got = r;
            order.push_back("callback");
        });
        // The listener refers to this pass's order vector, which dies at the end of the loop body,
        // so it must be detached before the next case opens anything.
        ContentItemBase::OnOpened().Unsubscribe(h);
        EXPECT_EQ(got.purchaseResultState, c.expected) << c.name;
        EXPECT_EQ(got.cost, cost) << c.name;
        // The result names the item and the cost on failure too, so a callback can tell which
        // purchase it answers.
        EXPECT_EQ(got.shopContentItem, skin7) << c.name;
        EXPECT_EQ(stats->CoinsCount().Value(), c.coinsAfter) << c.name;
        if (c.expected == PurchaseResultState::OK) {
            EXPECT_TRUE(skin7->IsOpen());
            EXPECT_EQ(order, (std::vector<std::string>{"open with balance 150", "callback"}));
            EXPECT_EQ(counterFrom, 450);
            EXPECT_EQ(counterTo, 150);
            EXPECT_FLOAT_EQ(counterTime, 0.3f);
        } else {
            EXPECT_EQ(order, std::vector<std::string>{"callback"}) << c.name;
            EXPECT_EQ(counterFrom, -1) << c.name;
        }
    }
    GemsCostForTest gems;
    PurchaseResult got;
    // A type the shop can't sell for still gets an answer: the callback runs with Error and the
    // cost it was given, and CanPurchase says no.
    shop->Buy(skin9, &gems, [&](const PurchaseResult& r) { got = r; });
    EXPECT_EQ(got.purchaseResultState, PurchaseResultState::Error);
    EXPECT_EQ(got.cost, &gems);
    EXPECT_FALSE(shop->CanPurchase(&gems, skin9));
    shop->Buy(skin9, &gems, nullptr);  // no callback: nothing happens
}

// A rewarded-video cost pays the item only when its placement completes; the purchase result
// comes when the placement ends.
TEST_F(Shop, AVideoCostPaysOnlyACompletedPlacement) {
    LocalRewardedVideo& local = RewardedVideo::UseLocal();
    int cards = 0;
    // Counts the placements shown instead of drawing them, which later proves that a refused
    // purchase showed none.
    local.presenter = [&](const std::string&, float) { ++cards; };
    // The cases are built around this countdown: 5.5 seconds passes it and pays, 1 second doesn't
    // and ends as Cancelled.
    local.countdownSeconds = 5;
    video->adRewardedPlace = "shop_coins";
    struct Case {
        const char* name;
        double watch;  // seconds before the card is closed
        bool ownedMeanwhile;
        PurchaseResultState expected;
        int coinsAfter;
    };
    const Case cases[] = {
        {"watched to the end", 5.5, false, PurchaseResultState::OK, 150},
        {"closed early", 1, false, PurchaseResultState::Cancelled, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stats->CoinsCount() = 100;
        std::vector<PurchaseResultState> got;
        EXPECT_TRUE(shop->CanPurchase(video, coinPack));
        // Results are collected in a list, not a single variable, so the comparison below also
        // fails if the callback runs twice. Nothing may arrive before the placement is closed.
        shop->Buy(coinPack, video, [&](const PurchaseResult& r) { got.push_back(r.purchaseResultState); });
        EXPECT_TRUE(got.empty());  // the placement is showing
        engine.RunSeconds(c.watch);
        local.Close();
        EXPECT_EQ(got, std::vector<PurchaseResultState>{c.expected});
        // The pack adds its 50 to 100 only in the completed case; a cancelled one leaves 100. The
        // pack is consumable, so the second case can buy it again.
        EXPECT_EQ(stats->CoinsCount().Value(), c.coinsAfter);  // no flight here: credited at once
    }
    // A skin sold for a video that the player owns by the end of it is not given twice.
    PurchaseResult last;
    shop->Buy(skin9, video, [&](const PurchaseResult& r) { last = r; });
    // Opens the skin while the placement is still running. Ownership has to be checked again at
    // its end, because the check made when Buy started is out of date by then.
    skin9->Open(OpenItemMethodType::Free, nullptr);
    engine.RunSeconds(5.5);
    local.Close();
    EXPECT_EQ(last.purchaseResultState, PurchaseResultState::AlreadyPurchased);
    // This time the skin is owned from the start, so the answer comes within the call, with no
    // waiting and no placement.
    shop->Buy(skin9, video, [&](const PurchaseResult& r) { last = r; });
    EXPECT_EQ(last.purchaseResultState, PurchaseResultState::AlreadyPurchased);
    // Two cases and the first try for skin9 showed one placement each; the second try added none.
    EXPECT_EQ(cards, 3);
    // Without placements the cost cannot be paid.
    RewardedVideo::UseNull();
    EXPECT_FALSE(shop->CanPurchase(video, coinPack));
    shop->Buy(coinPack, video, [&](const PurchaseResult& r) { last = r; });
    EXPECT_EQ(last.purchaseResultState, PurchaseResultState::InsufficientFunds);
    EXPECT_EQ(stats->CoinsCount().Value(), 100);
}

// Covers the edges of TrySpend with 12 gems: 13 is refused and nothing changes, exactly 12 is
// accepted and leaves 0. A negative price is refused, as it would add currency, and so is an item
// type without a balance, even at price 0.
TEST_F(Shop, TrySpendTakesThePriceAndGrantsOrDoesNeither) {
    stats->GemsCount() = 12;
    int granted = 0;
    EXPECT_FALSE(stats->TrySpend(ItemType::Gems, 13, [&] { ++granted; }));
    EXPECT_EQ(stats->GemsCount().Value(), 12);
    EXPECT_TRUE(stats->TrySpend(ItemType::Gems, 12, [&] {
        EXPECT_EQ(stats->GemsCount().Value(), 0);  // paid before the grant runs
        ++granted;
    }));
    // The refused calls must not run the grant, so the count stays at the one success.
    EXPECT_EQ(granted, 1);
    EXPECT_FALSE(stats->TrySpend(ItemType::Gems, -1, [&] { ++granted; }));
    EXPECT_FALSE(stats->TrySpend(ItemType::PlayerSkin, 0, [&] { ++granted; }));
    EXPECT_EQ(granted, 1);
}

TEST_F(Shop, UpgradableCostsNeedAnUpgradableItem) {
    stats->CoinsCount() = 100;
    // Gives skin9 a level without changing it. The wrapper lives on the stack, which is enough
    // because the whole purchase finishes inside Buy.
    LevelledSkin atLevel3(skin9, 3);
    EXPECT_FALSE(shop->CanPurchase(upgradable, skin9));  // a plain item has no level
    ASSERT_TRUE(shop->CanPurchase(upgradable, &atLevel3));
    int from = -1, to = -1;
    // An upgradable cost reports its balance change through the shared counter, where the plain
    // coin cost used the game screen's one. The hook gets the balance before and after: 100 and
    // 35.
    ShopUiHooks::RunSharedCounter() = [&](ItemType type, int f, int t, float) {
        EXPECT_EQ(type, ItemType::Coins);
        from = f, to = t;
    };
    PurchaseResult got;
    shop->Buy(&atLevel3, upgradable, [&](const PurchaseResult& r) { got = r; });
    EXPECT_EQ(got.purchaseResultState, PurchaseResultState::OK);
    EXPECT_EQ(stats->CoinsCount().Value(), 35);  // level 3 costs 65
    EXPECT_EQ(from, 100);
    EXPECT_EQ(to, 35);
    // The wrapper was bought, and its Open passed the call on to skin9.
    EXPECT_TRUE(skin9->IsOpen());
}

// The event tells when a cost becomes payable or stops being so, not each change of the balance.
// With a price of 300, 250 to 300 announces true, 310 is silent and 299 announces false.
TEST_F(Shop, CoinCostAnnouncesAbilityChangesOnly) {
    std::vector<bool> announced;
    CostValue::OnPurchaseAbilityChange().Subscribe([&](CostValue* c, bool can) {
        // The event is shared by all costs, so announcements from others are filtered out.
        if (c == coins300) announced.push_back(can);
    });
    stats->CoinsCount() = 250;
    // Releasing and initialising again makes the cost take 250 coins as its starting point;
    // starting up is not an announcement.
    coins300->Release();
    coins300->Initialize();
    EXPECT_TRUE(announced.empty());
    stats->CoinsCount() = 300;
    stats->CoinsCount() = 310;
    stats->CoinsCount() = 299;
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
    coins300->Release();
    // 1000 coins would make the cost payable again, so an unchanged count shows that Release ended
    // its watch on the balance.
    stats->CoinsCount() = 1000;
    EXPECT_EQ(announced.size(), 2u);
}

// Checks the default curve, then the edges with settings of its own. The default prices agree with
// 10 + 990 * level / 50 taken down to a multiple of 5: level 1 gives 29.8 and costs 25, level 3
// gives 69.4 and costs 65. Level 80 costs the same as level 50.
TEST(UpgradableCost, PricesAlongTheCurve) {
    Engine engine;
    CoinsUpgradableCostValue cost;
    const int levels[] = {0, 1, 2, 3, 5, 10, 25, 49, 50, 80};
    const int expected[] = {10, 25, 45, 65, 105, 205, 505, 980, 1000, 1000};
    for (size_t i = 0; i < std::size(levels); ++i) EXPECT_EQ(cost.GetCost(levels[i]), expected[i]) << levels[i];
    // The sweep holds for levels the table skips: a price is a multiple of the rounding step and
    // stays between the start and final costs.
    for (int level = 0; level <= 50; ++level) {
        int c = cost.GetCost(level);
        EXPECT_EQ(c % 5, 0) << level;
        EXPECT_GE(c, 10);
        EXPECT_LE(c, 1000);
    }

    // Without a rounding step the price goes to the nearest whole number: 29.8 becomes 30, and 2.5
    // becomes 2 because a half goes to the even side. Without a usable maximum level the curve is
    // read at its end, giving 1000. A curve value of 4 on a final cost of 2000000000 passes the
    // range of int, a value of -1 gives 10 - 990 = -980, and neither is payable.
    struct Case {
        const char* name;
        int maxLevel, startCost, finalCost, roundValue;
        AnimationCurve curve;
        int level;
        bool payable;
        int price;
    } cases[] = {
        {"no max level: t = 1", 0, 10, 1000, 5, AnimationCurve::Linear(0, 0, 1, 1), 7, true, 1000},
        {"negative max level", -3, 10, 1000, 5, AnimationCurve::Linear(0, 0, 1, 1), 7, true, 1000},
        {"no rounding step", 50, 10, 1000, 0, AnimationCurve::Linear(0, 0, 1, 1), 1, true, 30},
        {"half to even", 2, 0, 5, 0, AnimationCurve::Linear(0, 0, 1, 1), 1, true, 2},
        {"too large", 50, 10, 2000000000, 5, AnimationCurve::Linear(0, 0, 1, 4), 50, false, 0},
        {"negative", 50, 10, 1000, 5, AnimationCurve::Linear(0, 0, 1, -1), 50, false, 0},
        {"not finite", 50, 10, 1000, 5, AnimationCurve::Constant(0, 1, std::numeric_limits<float>::infinity()), 5,
         false, 0},
    };
    for (const Case& c : cases) {
        cost.maxLevel = c.maxLevel;
        cost.startCost = c.startCost;
        cost.finalCost = c.finalCost;
        cost.roundValue = c.roundValue;
        cost.growCostCurve = c.curve;
        // A value no case expects, so a payable case that forgot to write the price would be
        // noticed.
        int price = -7;
        EXPECT_EQ(cost.TryGetCost(c.level, price), c.payable) << c.name;
        if (c.payable) {
            EXPECT_EQ(price, c.price) << c.name;
        } else {
            // The two calls must agree: where TryGetCost returns false, GetCost answers with the
            // marker value instead of a price.
            EXPECT_EQ(cost.GetCost(c.level), UpgradableCostValue::UnpayableCost) << c.name;
        }
    }
}

// A key counts only together with its type. When it doesn't match, the lookup falls back to the
// default item of that type, then to a random one, and fails only when the type has no items at
// all.
TEST_F(Shop, LookupsByKeyAndType) {
    ShopItemBase* found = nullptr;
    EXPECT_TRUE(shop->TryGetCurrentOrDefaultShopItem("9", ItemType::PlayerSkin, found));
    EXPECT_EQ(found, skin9);
    EXPECT_TRUE(shop->TryGetCurrentOrDefaultShopItem("50", ItemType::PlayerSkin, found));  // a pack, not a skin
    EXPECT_EQ(found, defaultSkin);
    EXPECT_TRUE(shop->TryGetCurrentOrDefaultShopItem("", ItemType::PlayerSkin, found));
    EXPECT_EQ(found, defaultSkin);
    EXPECT_FALSE(shop->TryGetCurrentOrDefaultShopItem("1", ItemType::Gems, found));
    // A failed lookup clears the result, so the skin found by the call before isn't left behind.
    EXPECT_EQ(found, nullptr);

    // Without a default item: a random item of the type.
    defaultSkin->isDefault = false;
    std::set<ShopItemBase*> seen;
    // 60 draws among three skins: if they are equally likely, the chance of missing one of them is
    // about 3 * (2/3)^60, below one in a billion.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(shop->TryGetCurrentOrDefaultShopItem("", ItemType::PlayerSkin, found));
        seen.insert(found);
    }
    EXPECT_EQ(seen.size(), 3u);
    // Must be put back before the next check: this skin has no stored flag and is open only by
    // being the default, so otherwise it would be listed as locked.
    defaultSkin->isDefault = true;

    ShopManager::ItemList locked;
    EXPECT_TRUE(shop->TryGetAll(ItemType::PlayerSkin, false, locked));
    EXPECT_EQ(locked, (ShopManager::ItemList{skin7, skin9}));
    // A group's costs apply to each item in it, in the group's order, so skin7 can be bought with
    // either cost.
    EXPECT_EQ(shop->ShopItemsCostsSet().at(skin7), (std::vector<CostValue*>{coins300, video}));
}

// Needs a locked item and a cost that can be paid. 299 coins is one short of the price; with 5000
// coins but both skins owned there is nothing left to buy, and the default skin doesn't count.
TEST_F(Shop, CanPurchaseAnyItemLooksAtLockedNonDefaultItems) {
    stats->CoinsCount() = 5000;
    EXPECT_TRUE(shop->CanPurchaseAnyItem(ItemType::PlayerSkin));
    EXPECT_TRUE(shop->CanPurchaseAnyShopItem());
    stats->CoinsCount() = 299;
    EXPECT_FALSE(shop->CanPurchaseAnyItem(ItemType::PlayerSkin));
    stats->CoinsCount() = 5000;
    skin7->Open(OpenItemMethodType::Free, nullptr);
    skin9->Open(OpenItemMethodType::Free, nullptr);
    EXPECT_FALSE(shop->CanPurchaseAnyItem(ItemType::PlayerSkin));
    EXPECT_FALSE(shop->CanPurchaseAnyItem(ItemType::Coins));  // only a video cost
}

TEST_F(Shop, SerialisedFormsNestTextTwice) {
    // Numbers are easier to follow through the nested text below; the expected strings depend on
    // this key and this value.
    coins300->costKey = "123";
    coins300->coinsValue = 500;
    // The inner data is stored as a JSON string, not as an object, so its quotes are escaped. In
    // the costs list the whole text is nested once more, and the innermost quotes are escaped
    // twice.
    EXPECT_EQ(coins300->Serialize(), R"({"costKey":"123","serializedData":"{\"coinsValue\":500}"})");
    CostsInfosSerializable infos = CostsInfosSerializable::CreateData({coins300});
    EXPECT_EQ(
        infos.ToJson(),
        R"({"data":[{"costId":"123","serializedData":"{\"costKey\":\"123\",\"serializedData\":\"{\\\"coinsValue\\\":500}\"}"}]})");
    coins300->coinsValue = 1;
    // Entries are matched to costs by costId; the 1 set just above must be replaced by the 500
    // saved earlier.
    CostsInfosSerializable::SetValuesData(infos, {coins300});
    EXPECT_EQ(coins300->coinsValue, 500);

    EXPECT_EQ(coinPack->Serialize(), R"({"contentKey":"50","serializedData":"{\"coinsCount\":50}"})");
    // Only the data is taken over. The key "x" is ignored: the catalogue text further down still
    // lists this pack as "50".
    coinPack->Deserialize(R"({"contentKey":"x","serializedData":"{\"coinsCount\":75}"})");
    EXPECT_EQ(coinPack->coinsCount, 75);
    // Text that can't be parsed and an entry without data both leave the item as it was, so the
    // count stays 75.
    coinPack->Deserialize("not json");
    coinPack->Deserialize(R"({"serializedData":""})");
    EXPECT_EQ(coinPack->coinsCount, 75);
    EXPECT_EQ(skin7->Serialize(), R"({"contentKey":"7","serializedData":""})");

    UpgradableCostValue& up = *upgradable;
    std::string text = up.Serialize();
    CoinsUpgradableCostValue copy;
    // Spoils the copy's settings first, so that equal prices afterwards can come only from the
    // text that was read.
    copy.maxLevel = 1;
    copy.growCostCurve = AnimationCurve();
    copy.Deserialize(text);
    for (int level : {0, 1, 25, 50}) EXPECT_EQ(copy.GetCost(level), up.GetCost(level));

    // The catalogue text holds keys and not the items themselves, so it can be read back only into
    // a shop that already has those items and costs.
    shop->SerializeShopInfo();
    EXPECT_EQ(
        shop->shopInfoSerializedString,
        R"({"data":[{"type":11,"costsGroups":[{"groupKey":"Skins","buttonsGroupType":0,"costsKeys":["123",")" +
            video->CostKey() +
            R"("],"itemsKeys":["1","7","9"]}]},{"type":1,"costsGroups":[{"groupKey":"Coins","buttonsGroupType":1,"costsKeys":[")" +
            video->CostKey() + R"("],"itemsKeys":["50"]}]}]})");
    // Emptied first, so what follows must come from the text. The comparison is by pointer:
    // reading back finds the existing items by key and makes no new ones.
    shop->MutableShopInfo().data.clear();
    shop->DeserializeShopInfo();
    ASSERT_EQ(shop->GetShopInfo().data.size(), 2u);
    EXPECT_EQ(shop->GetShopInfo().data[0].costsGroups[0].shopItems, (ShopManager::ItemList{defaultSkin, skin7, skin9}));
}

// Collecting items reports a key that isn't a number, or one already taken, with the same message.
// It keeps the reported key as it was, and gives a number only to an item without one.
TEST_F(Shop, AuthoringReportsBadKeysAndFillsEmptyOnes) {
    skin9->contentKey = "abc";
    coinPack->contentKey = "7";  // taken by skin7
    ShopItemBase* fresh = shop->AddItem(std::make_unique<PlayerSkinShopItem>());
    shop->CollectAllShopItems();
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot parse ID [abc]"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot parse ID [7]"), 1);
    EXPECT_EQ(skin9->contentKey, "abc");
    // Checked with ASSERT because std::stoi throws on empty text.
    ASSERT_FALSE(fresh->ContentKey().empty());
    int id = std::stoi(fresh->ContentKey());
    EXPECT_GE(id, 0);
    EXPECT_LT(id, 100000);
    // Every cost had a key except the video and the upgradable ones.
    shop->CollectAllCostValues();
    EXPECT_FALSE(video->CostKey().empty());
    EXPECT_NE(video->CostKey(), upgradable->CostKey());
}

// Takes all ids but one, so the generator has a single right answer, 77777. Handing it out also
// takes it, and the next request returns -1.
TEST(ShopIds, GeneratorsFindTheLastFreeIdAndReportExhaustion) {
    Engine engine;
    // The ids are kept in static state, so earlier users must be cleared away before the loop can
    // claim each id.
    UniqueIDCreater::Clear();
    for (int i = 0; i < UniqueIDCreater::Range; ++i)
        if (i != 77777) {
            ASSERT_TRUE(UniqueIDCreater::AddID(i));
        }
    // AddID refuses a number that is already taken; after Clear the same number is accepted.
    EXPECT_FALSE(UniqueIDCreater::AddID(5));
    EXPECT_EQ(UniqueIDCreater::GetNewID(), 77777);
    EXPECT_EQ(UniqueIDCreater::GetNewID(), -1);
    UniqueIDCreater::Clear();
    EXPECT_TRUE(UniqueIDCreater::AddID(5));

    IDRandomizer randomizer;
    randomizer.AddID(3);
    randomizer.AddID(3);
    EXPECT_EQ(randomizer.PreparedIds().size(), 1u);
    // Unlike GetNewID above, this only proposes an id: the caller has to add it, or a later call
    // may propose it again.
    int free = randomizer.GetFreeID();
    EXPECT_NE(free, 3);
    EXPECT_EQ(randomizer.PreparedIds().size(), 1u);  // not taken
    randomizer.RemoveID(3);
    EXPECT_TRUE(randomizer.PreparedIds().empty());
}

// There is one entry per item type. Equipping "9" after "7" replaces the entry, while a pack of
// another type is appended after it. Since saved data has this form, a change to field names or
// type numbers would make old saves unreadable.
TEST_F(Shop, EquippedItemsHaveAnExactStoredForm) {
    ShopEquippedItems& equipped = stats->CurrentShopEquippedItems();
    std::vector<std::string> events;
    // The listener reads storage at the moment of the event, which proves that the change was
    // already saved when it was announced.
    ShopEquippedItems::OnItemEquipped().Subscribe([&](ItemType type, const std::string& key) {
        events.push_back(std::to_string(static_cast<int>(type)) + ":" + key + " stored " +
                         Storage::Current().GetString("shop_equipped_items_key", ""));
    });
    equipped.EquipItem(ItemType::PlayerSkin, "7");
    EXPECT_EQ(Storage::Current().GetString("shop_equipped_items_key", ""),
              R"({"equippedShopItems":[{"itemType":11,"itemKey":"7"}]})");
    equipped.EquipItem(ItemType::PlayerSkin, "9");
    equipped.EquipItem(ItemType::PlayerSkin, "9");  // already equipped: no event
    equipped.EquipItem(ItemType::Coins, "50");
    EXPECT_EQ(Storage::Current().GetString("shop_equipped_items_key", ""),
              R"({"equippedShopItems":[{"itemType":11,"itemKey":"9"},{"itemType":1,"itemKey":"50"}]})");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], R"(11:9 stored {"equippedShopItems":[{"itemType":11,"itemKey":"9"}]})");
    std::string key;
    EXPECT_TRUE(equipped.TryGetEquippedItem(ItemType::PlayerSkin, key));
    EXPECT_EQ(key, "9");
    // A type with nothing equipped still answers true with an empty key, so callers must look at
    // the key and not only at the result.
    EXPECT_TRUE(equipped.TryGetEquippedItem(ItemType::Gems, key));
    EXPECT_EQ(key, "");
    // Reading the saved text back gives the same list as the one in memory.
    EXPECT_EQ(ShopEquippedItems::LoadData().EquippedShopItems(), equipped.EquippedShopItems());
}

TEST_F(Shop, SkinInProgressIsTheFirstLockedSkin) {
    // The first locked skin is "7", as the default skin "1" is already open.
    PlayerSkinManager* skins = PlayerSkinManager::Instance();
    engine.Step();  // before the first frame it picks one
    EXPECT_EQ(skins->CurrentSkinInProgress(), "7");
    EXPECT_EQ(skins->GetPlayerSkinShopItem(), skin7);

    // Won in the roulette before the chunk ends: the chunk's prize moves on to the next locked
    // skin at once, and handing it out leaves the player's own choice alone until then.
    skin7->Open(OpenItemMethodType::Free, nullptr);
    stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, "7");
    EXPECT_EQ(skins->GetPlayerSkinShopItem(), skin9);
    EXPECT_EQ(skins->CurrentSkinInProgress(), "9");
    skins->OpenAndEquipCurrentSkin();
    std::string key;
    // The prize replaces the player's own choice, "7", only now, when it is handed out.
    stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key);
    EXPECT_EQ(key, "9");
    EXPECT_TRUE(skin9->IsOpen());
    EXPECT_EQ(skins->CurrentSkinInProgress(), "9");  // none left: the last key stays

    // Every skin owned: no prize to show or hand out, and the equipped skin stays.
    stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, "7");
    EXPECT_EQ(skins->GetPlayerSkinShopItem(), nullptr);
    skins->OpenAndEquipCurrentSkin();
    stats->CurrentShopEquippedItems().TryGetEquippedItem(ItemType::PlayerSkin, key);
    EXPECT_EQ(key, "7");

    // An unknown key and a key of another type are accepted as the current one, yet give no skin,
    // so callers must be ready for null.
    skins->SetCurrentSkinInProgress("404");
    EXPECT_EQ(skins->GetPlayerSkinShopItem(), nullptr);
    skins->SetCurrentSkinInProgress("50");  // a pack
    EXPECT_EQ(skins->GetPlayerSkinShopItem(), nullptr);
}

// No test shop is installed here, so Instance builds the real catalogue. The log sink is made
// before it, so errors raised while loading are counted.
TEST(ShopCatalogue, TheAuthoredCatalogueLoadsWhole) {
    Engine engine;
    MemoryLogSink log;
    ShopManager* shop = ShopManager::Instance();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ShopManager::ItemList skins, packs;
    ASSERT_TRUE(shop->TryGetAll(ItemType::PlayerSkin, skins));
    EXPECT_GE(skins.size(), 18u);
    int defaults = 0;
    for (ShopItemBase* s : skins) {
        defaults += s->IsDefault() ? 1 : 0;
        EXPECT_FALSE(static_cast<PlayerSkinShopItem*>(s)->ItemTemplate().IsEmpty());
        EXPECT_FALSE(s->ShopItemName().empty());
    }
    // The fallback lookup relies on a default skin; with none, new players would get a random one.
    EXPECT_EQ(defaults, 1);
    EXPECT_TRUE(shop->TryGetAll(ItemType::Coins, packs));
    EXPECT_TRUE(shop->TryGetAll(ItemType::Gems, packs));
    bool upgradable = false;
    for (const auto& type : shop->GetShopInfo().data)
        for (const auto& group : type.costsGroups) {
            EXPECT_FALSE(group.shopItems.empty()) << group.groupKey;
            EXPECT_FALSE(group.costsValues.empty()) << group.groupKey;
            for (CostValue* c : group.costsValues)
                upgradable = upgradable || c->CurrentCostType() == CostType::CoinsUpgradable;
        }
    // At least one group must sell for an upgradable coin cost.
    EXPECT_TRUE(upgradable);

    // First launch: the skin in progress is the first locked skin of the catalogue.
    PlayerSkinManager::Instance();
    engine.Step();
    ShopManager::ItemList locked;
    ASSERT_TRUE(shop->TryGetAll(ItemType::PlayerSkin, false, locked));
    // The locked skins are listed in catalogue order, so the front one is what the manager should
    // have picked in its first frame.
    EXPECT_EQ(PlayerSkinManager::Instance()->CurrentSkinInProgress(), locked.front()->ContentKey());
    ShopItemBase* equipped = nullptr;
    ASSERT_TRUE(shop->TryGetCurrentOrDefaultShopItem("", ItemType::PlayerSkin, equipped));
    EXPECT_TRUE(equipped->IsDefault());
}

// The shelf: full pages of nine skins, each skin its own look (a cannon template, a picture
// for the win screen) and no two alike; the chunk prizes walk the catalogue.
TEST(ShopCatalogue, EverySkinHasItsOwnLookAndTheChunkPrizesFollowTheCatalogue) {
    Engine engine;
    MemoryLogSink log;
    ShopManager* shop = ShopManager::Instance();
    for (const auto& type : shop->GetShopInfo().data) {
        if (type.type != ItemType::PlayerSkin) continue;
        for (const auto& group : type.costsGroups) EXPECT_EQ(group.shopItems.size(), 9u) << group.groupKey;
    }
    ShopManager::ItemList skins;
    ASSERT_TRUE(shop->TryGetAll(ItemType::PlayerSkin, skins));
    // Sets drop duplicates, so comparing their sizes with the number of skins at the end finds two
    // that share a template or a look.
    std::set<std::string> templates, looks;
    for (ShopItemBase* item : skins) {
        auto* skin = static_cast<PlayerSkinShopItem*>(item);
        SCOPED_TRACE(skin->ShopItemName());
        templates.insert(skin->ItemTemplate().name);
        const CannonLook& look = GameplayLooks::Instance()->CannonByName(skin->ItemTemplate().name);
        // The name is compared as well, because a lookup that answered with some other look would
        // otherwise go unnoticed.
        EXPECT_EQ(look.name, skin->ItemTemplate().name);
        char color[64];
        // Colours are compared to two decimals, so 0.501 and 0.502 count as the same: looks must
        // differ by more than a rounding error.
        std::snprintf(color, sizeof color, "%.2f %.2f %.2f", look.color.r, look.color.g, look.color.b);
        looks.insert(look.base + "/" + look.barrel + "/" + look.finish + "/" + color);
        EXPECT_NE(UiCannonSettings::Get(skin->uiCannonSettings), nullptr);
    }
    EXPECT_EQ(templates.size(), skins.size());
    EXPECT_EQ(looks.size(), skins.size());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "UiCannon"), 0);

    // Twelve chunks, twelve prizes: the locked skins in catalogue order, each handed out once.
    ShopManager::ItemList locked;
    // Taken once, before any prize is given. The loop uses this fixed list, since asking again
    // after each prize would return a shorter one.
    ASSERT_TRUE(shop->TryGetAll(ItemType::PlayerSkin, false, locked));
    ASSERT_GE(locked.size(), 12u);
    PlayerSkinManager* prizes = PlayerSkinManager::Instance();
    engine.Step();
    for (int chunk = 0; chunk < 12; ++chunk) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(prizes->CurrentSkinInProgress(), locked[static_cast<size_t>(chunk)]->ContentKey());
        EXPECT_FALSE(locked[static_cast<size_t>(chunk)]->IsOpen());
        // Handing out a prize also moves the skin in progress on: after locked[0] is opened, the
        // next pass expects locked[1] without another engine step.
        prizes->OpenAndEquipCurrentSkin();
        EXPECT_TRUE(locked[static_cast<size_t>(chunk)]->IsOpen());
    }
}

}  // namespace
