// The widgets: progress bar speed and events, counters, the collect effect's shares, the
// pack credit, the animated button.
#include <numeric>

#include "platform/time/Time.h"
#include "progress/StatisticsManager.h"
#include "shop/ShopUiHooks.h"
#include "ui/AnimatedButton.h"
#include "ui/GUIManager.h"
#include "ui/UICollectEffect.h"
#include "ui/UIProgressBar.h"
#include "ui/UISharedObjects.h"
#include "ui/UIValueCounter.h"
#include "ui/UiTimer.h"
#include "UiTestSupport.h"

namespace {
// Every test gets its own engine, log sink and canvas, and the widgets it builds hang under that
// canvas. The 720 x 1280 screen matters to the button test, whose pointer positions are worked out
// from it.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(720, 1280);
        canvasObject = GameObject::Create("Canvas");
        UiKit::CanvasRoot(canvasObject);
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        // The name must equal the objectsTemplate set in Effect(), which is how the collect effect
        // refers to its coin.
        Templates::Register(
            "Coin", [](GameObject& root) { UiKit::Shape(&root, UiKit::Colors().coin, 0, Draw2DShape::Circle); });
    }
    Transform* Root() { return canvasObject->GetTransform(); }

    UIValueCounter* Counter() {
        GameObject* go = UiKit::Node("Coins", Root(), {0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 64});
        return UiKit::Counter(go, false, 0);
    }
    // The ranges are kept short enough for the 3 s the tests wait: at their upper ends, 30
    // creation gaps, one delay and one flight come to 1.5 + 0.1 + 0.8 = 2.4 s. Lengthen them and
    // those waits must grow too.
    UICollectEffect* Effect(UIValueCounter* counter) {
        GameObject* go = UiKit::Node("CollectEffect", Root());
        UICollectEffect* e = go->AddComponent<UICollectEffect>();
        e->counter = Ref<UIValueCounter>(counter);
        e->objectsTemplate = "Coin";
        e->velocity = {2, 4};
        e->velocityDamping = {3, 5};
        e->collectDuration = {0.5f, 0.8f};
        e->collectVelocityCurve = AnimationCurve::Linear(0, 0, 1, 1);
        e->collectDelay = {0, 0.1f};
        e->createNewGemDelay = {0.02f, 0.05f};
        return e;
    }

    Engine engine;
    MemoryLogSink log;
    GameObject* canvasObject = nullptr;
};

// The value each AddValue brought, in landing order (each AddValue raises onValueGrow once,
// just before it shows the new value).
std::vector<int> Portions(UIValueCounter* c, Engine& engine, double seconds) {
    // The listener captures by value, so a shared pointer is what lets it and this function use
    // the same vector.
    auto before = std::make_shared<std::vector<int>>();
    UiListenerHandle h = c->onValueGrow.AddListener([c, before] { before->push_back(c->prevValue); });
    engine.RunSeconds(seconds);
    c->onValueGrow.RemoveListener(h);
    std::vector<int> portions;
    // A portion is the next recorded value minus this one; the last has no successor and takes the
    // final prevValue instead. With 0, 12, ... 108 recorded and 125 at the end, the last portion
    // is 125 - 108 = 17.
    for (size_t i = 0; i < before->size(); ++i)
        portions.push_back((i + 1 < before->size() ? (*before)[i + 1] : c->prevValue) - (*before)[i]);
    return portions;
}
}  // namespace

TEST_F(WidgetTest, ProgressBarFillsAtOneSpeedAndReportsInOrder) {
    GameObject* go = UiKit::Node("Bar", Root(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
    UIProgressBar* bar = UiKit::ProgressBar(go, UiKit::Colors().primary);
    EXPECT_FLOAT_EQ(bar->ProgressBarFill(), 0.1f);  // the creation value
    std::vector<std::string> order;
    bar->OnFillEnd.Subscribe([&](UIProgressBar*) { order.push_back("OnFillEnd"); });
    bar->onFillEndEvent.AddPersistentListener([&](UIProgressBar*) { order.push_back("onFillEndEvent"); });
    bar->OnFillMaxEnd.Subscribe([&](UIProgressBar*) { order.push_back("OnFillMaxEnd"); });
    EXPECT_FLOAT_EQ(bar->FillSpeed(), 0.8f);
    // From 0.1 to 0.9 is 0.8 of the range, so at a speed of 0.8 per second the fill takes 1 s.
    bar->UpdateFill(1, false);  // clamped to 0.9
    double start = Time::TimeSinceStart();
    engine.RunSeconds(0.5);
    // One frame of 1/60 s moves the fill by about 0.013, so the tolerance of 0.02 forgives being
    // one frame off.
    EXPECT_NEAR(bar->ProgressBarFill(), 0.1f + 0.8f * 0.5f, 0.02f);
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(engine.RunUntil([&] { return !bar->isFilling; }, 2));
    EXPECT_NEAR(Time::TimeSinceStart() - start, 1.0, 1.5 / 60);
    EXPECT_NEAR(bar->ProgressBarImage()->fillAmount, 0.9f, 1e-5f);
    EXPECT_EQ(order, std::vector<std::string>({"OnFillEnd", "onFillEndEvent", "OnFillMaxEnd"}));

    // A short fill moves at the same speed: 0.2 of the range takes 0.25 s.
    order.clear();
    bar->UpdateFill(0.7f, false);
    ASSERT_TRUE(engine.RunUntil([&] { return !bar->isFilling; }, 2));
    // The start time is not taken again, so this is the sum of both fills, 1 + 0.25 s.
    // OnFillMaxEnd is absent below because 0.7 is short of the 0.9 maximum.
    EXPECT_NEAR(Time::TimeSinceStart() - start, 1.25, 2.0 / 60);
    EXPECT_EQ(order, std::vector<std::string>({"OnFillEnd", "onFillEndEvent"}));

    // At once: the authored event only; a small factor is clamped, not rescaled.
    order.clear();
    // Reverting affects only the picture: the stored fill is 0.1 while the image shows 1 - 0.1 =
    // 0.9. ActualFill reads 0 because 0.1 is the bottom of the clamped range.
    bar->isRevertFill = true;
    bar->UpdateFill(0.05f, true);
    EXPECT_FLOAT_EQ(bar->ProgressBarFill(), 0.1f);
    EXPECT_FLOAT_EQ(bar->ProgressBarImage()->fillAmount, 0.9f);
    EXPECT_EQ(order, std::vector<std::string>({"onFillEndEvent"}));
    EXPECT_NEAR(bar->ActualFill(), 0, 1e-6f);
}

TEST_F(WidgetTest, CounterGrowsOnEqualValuesAndCountsAlongItsCurve) {
    UIValueCounter* c = Counter();
    int grow = 0, recede = 0;
    c->onValueGrow.AddListener([&] { ++grow; });
    c->onValueRecession.AddListener([&] { ++recede; });
    // Three calls, 0 to 5, 5 to 5 and 5 to 3: the first two count as growth, the equal one
    // included, and the last as recession.
    c->SetValue(5);
    c->SetValue(5);
    c->SetValue(3);
    EXPECT_EQ(grow, 2);
    EXPECT_EQ(recede, 1);
    // Zero and negative amounts are ignored, so both the value and the label stay at 3.
    c->AddValue(0);
    c->AddValue(-4);
    EXPECT_EQ(c->prevValue, 3);
    EXPECT_EQ(c->ValueLabel()->text, "3");
    bool done = false;
    c->SetValue(100, 0, 0.3f, 0.1f, [&] { done = true; });
    // The recession is raised by the call itself, before any frame has run, and once for the whole
    // count down.
    EXPECT_EQ(recede, 2);
    // The 0.3 and 0.1 s passed above add up to 0.4 s: at 0.25 s the value must lie strictly
    // between the ends, and at 0.45 s the count must be over.
    engine.RunSeconds(0.25);
    EXPECT_GT(c->prevValue, 0);
    EXPECT_LT(c->prevValue, 100);
    engine.RunSeconds(0.2);
    EXPECT_TRUE(done);
    EXPECT_EQ(c->ValueLabel()->text, "0");
}

TEST_F(WidgetTest, CollectEffectAddsItsValueInSharesThatSumExactly) {
    struct Case {
        int count, value;
        std::vector<int> portions;  // AddValue ignores 0, so a zero share shows no change
    };
    // Each coin brings value / count in whole numbers and the last adds the remainder: 125 / 10
    // gives nine shares of 12 and one of 17. For 2 / 3 the share is 0, so only the last coin
    // changes the counter, by 2.
    const Case cases[] = {
        {10, 125, {12, 12, 12, 12, 12, 12, 12, 12, 12, 17}},
        {3, 2, {2}},
        {40, 40, std::vector<int>(30, 1)},  // capped at 30 coins; the last brings the rest
    };
    for (const Case& c : cases) {
        // A new counter for each case starts at 0, which the comparison of prevValue with the
        // case's value depends on.
        UIValueCounter* counter = Counter();
        UICollectEffect* effect = Effect(counter);
        bool finished = false;
        effect->Collect(c.count, c.value, {0, 0, 0}, [&] { finished = true; });
        // The listener is attached only after Collect has returned, so the comparison relies on
        // coins landing in later frames, not inside the call.
        std::vector<int> portions = Portions(counter, engine, 3.0);
        std::vector<int> expected = c.portions;
        // The table holds thirty ones; 29 coins bring 1 each, which leaves 40 - 29 = 11 for the
        // last.
        if (c.count == 40) expected.back() = 11;
        EXPECT_EQ(portions, expected) << c.count << " for " << c.value;
        EXPECT_EQ(counter->prevValue, c.value);
        EXPECT_TRUE(finished);
        EXPECT_EQ(effect->FlyingCount(), 0);
        Destroy(counter->GetGameObject());
        Destroy(effect->GetGameObject());
        engine.Step();
    }
}

TEST_F(WidgetTest, CollectOfNothingFinishesAtOnceAndCoinsThatNeverArriveStillLand) {
    UIValueCounter* counter = Counter();
    UICollectEffect* effect = Effect(counter);
    int finished = 0;
    // With no coins the callback runs inside the call and the value of 50 is dropped: the counter
    // still reads 0 half a second later.
    effect->Collect(0, 50, {0, 0, 0}, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    engine.RunSeconds(0.5);
    EXPECT_EQ(counter->prevValue, 0);
    // A curve that never pulls: the flight ends at 65% of its duration.
    effect->collectVelocityCurve = AnimationCurve::Constant(0, 1, 0);
    // No starting speed, no delay and equal ends for the duration take chance out of the flight,
    // so it must end at 0.65 x 1 s.
    effect->velocity = {0, 0};
    effect->collectDelay = {0, 0};
    effect->collectDuration = {1, 1};
    effect->Collect(1, 7, {0, 0, 0}, [&] { ++finished; });
    double start = Time::TimeSinceStart();
    ASSERT_TRUE(engine.RunUntil([&] { return finished == 2; }, 2));
    EXPECT_NEAR(Time::TimeSinceStart() - start, 0.65, 2.5 / 60);
    EXPECT_EQ(counter->prevValue, 7);
}

TEST_F(WidgetTest, PackIsCreditedOnceWhateverHappensToTheEffect) {
    // No GUIManager at all: credited at once.
    int credited = 0;
    GUIManager::CollectPack(ItemType::Coins, 100, nullptr, [&] { ++credited; });
    EXPECT_EQ(credited, 1);

    GameObject* gui = GameObject::Create("GUIManager");
    GUIManager* manager = gui->AddComponent<GUIManager>();
    GUIScreenManager* screens = gui->AddComponent<GUIScreenManager>();
    manager->screenManager = Ref<GUIScreenManager>(screens);
    UIValueCounter* counter = Counter();
    UISharedObjects* shared = canvasObject->AddComponent<UISharedObjects>();
    shared->coinsCounter = Ref<UIValueCounter>(counter);
    screens->uiSharedObjects = Ref<UISharedObjects>(shared);
    UICollectEffect* effect = Effect(counter);
    screens->coinsCollectEffect = Ref<UICollectEffect>(effect);
    // The references above have to be set before this step, and the starting value read after it,
    // or the later comparisons would use the wrong base.
    engine.Step();  // the shared counters start from the player's balance
    int start = counter->prevValue;

    // The flight lands: credited when the last coin arrives, not before. The pack is stored
    // when bought and held back from the counters until then; once landed the counter shows
    // the balance.
    StatisticsManager* stats = StatisticsManager::Instance();
    // Holding back comes before adding, so the shown balance never jumps ahead of the coins. The
    // callback releases the same 100, after which the shown balance is start + 100.
    stats->HoldBack(ItemType::Coins, 100);
    stats->AddCoins(100, "");
    GUIManager::CollectPack(ItemType::Coins, 100, nullptr, [&] {
        ++credited;
        stats->ReleaseHeld(ItemType::Coins, 100);
    });
    EXPECT_EQ(credited, 1);
    engine.RunSeconds(0.2);
    EXPECT_LT(counter->prevValue, start + 100);
    engine.RunSeconds(3);
    EXPECT_EQ(credited, 2);
    EXPECT_EQ(counter->prevValue, start + 100);
    EXPECT_EQ(stats->ShownBalance(ItemType::Coins), start + 100);

    // The screen goes away mid-flight: credited at once, and only once.
    GUIManager::CollectPack(ItemType::Coins, 100, nullptr, [&] { ++credited; });
    engine.RunSeconds(0.2);
    EXPECT_EQ(credited, 2);
    // Destroying the effect runs the callback before the call returns, as no step comes before the
    // check. The 3 s after it would expose a second credit.
    Destroy(effect->GetGameObject());
    EXPECT_EQ(credited, 3);
    engine.RunSeconds(3);
    EXPECT_EQ(credited, 3);
    // Gems without an effect: at once.
    GUIManager::CollectPack(ItemType::Gems, 5, nullptr, [&] { ++credited; });
    EXPECT_EQ(credited, 4);
    EXPECT_TRUE(GUIManager::RunCounter(ItemType::Coins, 100, 40, 0.3f));
    // The count from 100 to 40 takes 0.3 s, so 0.4 s leaves some slack.
    engine.RunSeconds(0.4);
    EXPECT_EQ(counter->prevValue, 40);
    // The shop's hooks go through the GUIManager now.
    ShopUiHooks::SharedCounter(ItemType::Coins, 40, 90, 0.1f);
    engine.RunSeconds(0.2);
    EXPECT_EQ(counter->prevValue, 90);
}

TEST_F(WidgetTest, AnimatedButtonScalesAndSwapsItsPictureOnPress) {
    GameObject* go = UiKit::Node("Buy", Root(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    AnimatedButton* b = UiKit::Button(go, "BUY", UiKit::Colors().primary);
    GameObject* pic = UiKit::Node("Picture", go->GetTransform());
    Image* image = pic->AddComponent<Image>();
    auto normal = std::make_shared<Sprite>();
    auto pressed = std::make_shared<Sprite>();
    b->spriteAnimation = true;
    b->targetImage = Ref<Image>(image);
    b->normalSprite = normal;
    b->pressedSprite = pressed;
    // With the time scale at 0, an animation on scaled time would stand still and the 0.8 scale
    // below would not be reached.
    Time::SetTimeScale(0);  // the press runs on real time
    // The centre of the 720 x 1280 screen, where the button sits. It reaches 50 units above and
    // below its centre, so the later move to y 1000, 360 away, is well outside.
    PointerInput::Press({360, 640});
    engine.Step();
    EXPECT_EQ(image->sprite, pressed);
    EXPECT_TRUE(b->isButtonPressed);
    engine.RunSeconds(0.12);
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 0.8f, 1e-4f);
    // Off the button: released without a click.
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    PointerInput::Move({360, 1000});
    engine.Step();
    EXPECT_FALSE(b->isButtonPressed);
    EXPECT_EQ(image->sprite, normal);
    engine.RunSeconds(0.12);
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 1.0f, 1e-4f);
    PointerInput::Release({360, 1000});
    engine.Step();
    EXPECT_EQ(clicks, 0);
    // The time scale is static and would carry over into later tests. The checks above are all
    // EXPECT, so a failed one still reaches this line.
    Time::SetTimeScale(1);
}

TEST_F(WidgetTest, TimerFadesInRunsOutAndFadesOut) {
    GameObject* go = UiKit::Node("Timer", Root(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {96, 96});
    UiTimer* timer = UiKit::Timer(go, UiKit::Colors().warning);
    // The checks fall 0.25, 0.65 and 0.85 s after Show: fully visible, then run out, then faded
    // away.
    timer->Show();
    engine.RunSeconds(0.25);
    EXPECT_NEAR(timer->canvasGroup->alpha, 1, 1e-4f);
    engine.RunSeconds(0.4);
    EXPECT_NEAR(timer->fillImage->fillAmount, 0, 1e-4f);
    engine.RunSeconds(0.2);
    EXPECT_NEAR(timer->canvasGroup->alpha, 0, 1e-4f);
}
