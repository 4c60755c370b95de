// Pointer input: the topmost target, clicks, the drag threshold, the input switch, one finger,
// clicks by object path.
#include "platform/core/Trace.h"
#include "UiFixture.h"

using InputTest = UiFixture;

TEST_F(InputTest, ReleaseOverThePressedButtonClicksIt) {
    int clicks = 0;
    Button* b = MakeButton("Play", {360, 640}, {200, 100}, &clicks);
    Press({360, 640});
    EXPECT_TRUE(b->IsPressed());
    // The release may be at another point than the press, as long as it is still over the button.
    Release({370, 650});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->IsPressed());

    // Off the button before the release: no click, and the button is no longer pressed.
    Press({360, 640});
    // The button covers y from 590 to 690, so 900 is well outside. IsPressed needs the pointer
    // over the button, while IsPointerDown stays true for as long as the press is held.
    Move({360, 900});
    EXPECT_FALSE(b->IsPressed());
    EXPECT_TRUE(b->IsPointerDown());
    Release({360, 900});
    EXPECT_EQ(clicks, 1);

    b->SetInteractable(false);
    Press({360, 640});
    Release({360, 640});
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, ClickListenersAddRemoveAndRemoveAllKeepAuthoredOnes) {
    int runtime = 0, authored = 0;
    Button* b = MakeButton("B", {360, 640}, {200, 100}, nullptr);
    UiListenerHandle h = b->onClick.AddListener([&] { ++runtime; });
    b->onClick.AddPersistentListener([&] { ++authored; });
    // Three presses follow, each with a different set of listeners: both, then only the persistent
    // one, then again only that one. The second runtime listener is added and removed without a
    // press between, so runtime stays at 1 while authored reaches 3.
    b->Press();
    b->onClick.RemoveListener(h);
    b->Press();
    b->onClick.AddListener([&] { ++runtime; });
    b->onClick.RemoveAllListeners();
    b->Press();
    EXPECT_EQ(runtime, 1);
    EXPECT_EQ(authored, 3);
}

TEST_F(InputTest, TopmostTargetInSortingOrderGetsThePointer) {
    int low = 0, high = 0;
    MakeButton("Low", {360, 640}, {200, 200}, &low);
    GameObject* popupObject = GameObject::Create("Popup");
    popupObject->AddComponent<RectTransform>();
    popupObject->AddComponent<Canvas>()->sortingOrder = 2;
    GameObject* overlay = Box("High", {0, 0}, {100, 100}, popupObject->GetTransform());
    overlay->AddComponent<Button>()->onClick.AddListener([&] { ++high; });
    Press({360, 640});
    Release({360, 640});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    // Outside the popup's button the lower canvas is hit.
    Press({360 + 80, 640});
    Release({360 + 80, 640});
    EXPECT_EQ(low, 1);
    // A group that does not block raycasts lets the pointer through.
    popupObject->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Press({360, 640});
    Release({360, 640});
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 1);
}

TEST_F(InputTest, DragBeginsOnlyPastTheThreshold) {
    GameObject* area = Box("Area", {360, 640}, {720, 1280});
    auto* rec = area->AddComponent<PointerRecorder>();
    eventSystem->pixelDragThreshold = 10;
    Press({100, 100});
    // Six pixels from the press is under the threshold of 10, so nothing is sent. The next move is
    // 12 pixels away and sends both begin and drag in one frame.
    Move({106, 100});
    EXPECT_EQ(rec->Joined(), "down");
    Move({112, 100});
    Move({150, 120});
    Release({150, 120});
    // Once a drag has begun the release gives no click. On a normal release "up" comes before
    // "end".
    EXPECT_EQ(rec->Joined(), "down begin drag drag up end exit");
    // The drag begins at the point where the threshold was crossed, not where the finger went
    // down.
    EXPECT_EQ(rec->beginAt, Vector2(112, 100));
}

TEST_F(InputTest, DraggingAParentTakesThePressFromTheButtonInside) {
    GameObject* list = Box("List", {360, 640}, {600, 600});
    auto* rec = list->AddComponent<PointerRecorder>();
    rec->events.clear();
    int clicks = 0;
    GameObject* cell = Box("Cell", {0, 0}, {200, 200}, list->GetTransform());
    Button* b = cell->AddComponent<Button>();
    b->onClick.AddListener([&] { ++clicks; });
    Press({360, 640});
    EXPECT_TRUE(b->IsPressed());
    Move({340, 640});
    EXPECT_FALSE(b->IsPointerDown());  // the drag took it
    Move({300, 640});
    // The release at x = 300 is still over the cell, which spans 260 to 460, so it is the drag
    // that prevents the click.
    Release({300, 640});
    EXPECT_EQ(clicks, 0);
    // The recorder gets no "down" or "up" because the press belonged to the button inside; only
    // the drag went to the parent.
    EXPECT_EQ(rec->Joined(), "begin drag drag end exit");
}

TEST_F(InputTest, SwitchingInputOffEndsAnOpenDragCleanly) {
    GameObject* area = Box("Area", {360, 640}, {720, 1280});
    auto* rec = area->AddComponent<PointerRecorder>();
    MemoryTraceSink trace;
    Press({100, 100});
    Move({200, 100});
    eventSystem->SetEnabled(false);
    // The closing notifications arrive inside SetEnabled, with no engine step. Here "end" comes
    // before "up", the reverse of a normal release.
    EXPECT_EQ(rec->Joined(), "down begin drag end up exit");
    EXPECT_FALSE(EventSystem::InputEnabled());
    // The rest of the gesture and new presses go nowhere while input is off.
    Move({300, 100});
    Release({300, 100});
    Press({100, 100});
    EXPECT_EQ(rec->Joined(), "down begin drag end up exit");
    // Back on: the finger is still down but nothing is pressed until the next press.
    eventSystem->SetEnabled(true);
    Move({150, 100});
    Release({150, 100});
    // Still the six events from before: switching input back on does not resume the old gesture.
    EXPECT_EQ(rec->events.size(), 6u);
    Press({100, 100});
    Release({100, 100});
    EXPECT_EQ(rec->Joined(), "down begin drag end up exit down up click exit");
}

TEST_F(InputTest, SecondFingerIsIgnoredWithMultiTouchOff) {
    int clicks = 0;
    MakeButton("A", {200, 640}, {100, 100}, &clicks);
    int other = 0;
    MakeButton("B", {500, 640}, {100, 100}, &other);
    PointerInput::SetMultiTouchEnabled(false);
    // The first argument is the finger. Both presses are queued before one step, so they are
    // handled in the same frame.
    PointerInput::Press(0, {200, 640});
    PointerInput::Press(1, {500, 640});
    engine.Step();
    PointerInput::Release(1, {500, 640});
    PointerInput::Release(0, {200, 640});
    engine.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 0);
    // With the switch on, a press and release of both fingers within a single frame still click
    // both buttons. The setting is global, so the test also leaves it on for those that follow.
    PointerInput::SetMultiTouchEnabled(true);
    PointerInput::Press(0, {200, 640});
    PointerInput::Press(1, {500, 640});
    PointerInput::Release(1, {500, 640});
    PointerInput::Release(0, {200, 640});
    engine.Step();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(other, 1);
}

TEST_F(InputTest, ClickByObjectPath) {
    int clicks = 0;
    Button* b = MakeButton("Shop", {360, 640}, {100, 100}, &clicks);
    // The sink exists before the first click, so its lines hold the outcome of all four.
    MemoryTraceSink trace;
    PointerInput::Click("Canvas/Shop");
    engine.Step();
    EXPECT_EQ(clicks, 1);
    PointerInput::Click("Canvas/Nothing");
    engine.Step();
    b->GetGameObject()->SetActive(false);
    PointerInput::Click("Canvas/Shop");
    engine.Step();
    // The button is made active again so that the last click fails because input is off, not
    // because the object is inactive.
    b->GetGameObject()->SetActive(true);
    eventSystem->SetEnabled(false);
    PointerInput::Click("Canvas/Shop");
    engine.Step();
    // Only the first of the four clicks reached the button; the others just leave their reason in
    // the trace.
    EXPECT_EQ(clicks, 1);
    std::string all;
    for (const auto& l : trace.lines) all += l + "\n";
    EXPECT_NE(all.find("\"result\":\"clicked\""), std::string::npos);
    EXPECT_NE(all.find("\"result\":\"missing\""), std::string::npos);
    EXPECT_NE(all.find("\"result\":\"inactive\""), std::string::npos);
    EXPECT_NE(all.find("\"result\":\"input_off\""), std::string::npos);
}

TEST_F(InputTest, TogglesFlipOnClick) {
    GameObject* go = Box("Sound", {360, 640}, {120, 60});
    Toggle* t = go->AddComponent<Toggle>();
    GameObject* check = Box("Check", {0, 0}, {40, 40}, go->GetTransform());
    t->graphic = Ref<Graphic>(check->GetComponent<Image>());
    std::vector<bool> changes;
    t->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Press({360, 640});
    Release({360, 640});
    EXPECT_TRUE(t->IsOn());
    EXPECT_TRUE(check->GetComponent<Image>()->Enabled());
    t->SetIsOn(false, false);  // quietly
    // The second argument of false skips the listeners, so only the click's true was recorded. The
    // check mark is still updated, as the next line shows.
    EXPECT_EQ(changes, std::vector<bool>({true}));
    EXPECT_FALSE(check->GetComponent<Image>()->Enabled());
}
