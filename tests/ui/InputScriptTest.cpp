// Input scripts click UI objects by their path.
#include "devtools/PointerReplay.h"
#include "UiTestSupport.h"

// The script lists the click at 0.5 s before the press at 0.1 s, yet the click is expected at
// index 1: parsed events come out ordered by time, not by their place in the file.
TEST(InputScriptTest, ClickEntriesNameAnObjectPathAndPressIt) {
    Engine engine;
    MemoryLogSink log;
    std::vector<PointerEvent> events;
    ASSERT_TRUE(ParsePointerScript("script.json", R"([{"t": 0.5, "click": "Canvas/Buy"}, {"t": 0.1, "press": [1, 2]}])",
                                   events));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, PointerEvent::Kind::Click);
    EXPECT_EQ(events[1].path, "Canvas/Buy");
    std::vector<PointerEvent> bad;
    // A click must be a string path. A number makes the whole parse fail, and the logged error
    // gives the entry's index and the field, here '[0].click'.
    EXPECT_FALSE(ParsePointerScript("script.json", R"([{"t": 0, "click": 3}])", bad));
    EXPECT_EQ(log.Count(LogLevel::Error, "script.json: field '[0].click'"), 1);

    Screen::SetSize(720, 1280);
    GameObject* canvas = GameObject::Create("Canvas");
    UiKit::CanvasRoot(canvas);
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* buy =
        UiKit::Node("Buy", canvas->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 90});
    int clicks = 0;
    UiKit::Button(buy, "BUY", UiKit::Colors().primary)->onClick.AddListener([&] { ++clicks; });
    GameObject* host = GameObject::Create("Replay");
    auto* replay = host->AddComponent<PointerReplay>();
    replay->throughUi = true;
    std::vector<PointerEvent> script;
    ASSERT_TRUE(ParsePointerScript("script.json", R"([{"t": 0.2, "click": "Canvas/Buy"}])", script));
    replay->SetEvents(script);
    // The click is due at 0.2 s, so 0.5 s of engine time leaves room for the press to reach the
    // listener.
    engine.RunSeconds(0.5);
    EXPECT_EQ(clicks, 1);
}
