#pragma once
// A headless UI: an engine, a 720×1280 screen-space canvas (one unit = one pixel, origin of the
// canvas at the screen's centre) and an event system; helpers for widgets and pointer input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(720, 1280);
        canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvas = canvasObject->AddComponent<Canvas>();
        GameObject* es = GameObject::Create("EventSystem");
        eventSystem = es->AddComponent<EventSystem>();
    }

    // A node of `size` with an image (unless `image` is false), centred at `centre`: screen
    // pixels on the canvas, or the parent's own space when a parent is given.
    GameObject* Box(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr,
                    bool image = true) {
        GameObject* go = GameObject::Create(name, parent ? parent : canvasObject->GetTransform());
        RectTransform* rt = go->AddComponent<RectTransform>();
        // Canvas space has its origin at the screen's centre.
        rt->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, parent ? centre : centre - Vector2(360, 640), size);
        if (image) go->AddComponent<Image>();
        return go;
    }
    Button* MakeButton(const std::string& name, Vector2 centre, Vector2 size, int* clicks) {
        GameObject* go = Box(name, centre, size);
        Button* b = go->AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Press(Vector2 p) {
        PointerInput::Press(p);
        engine.Step();
    }
    void Move(Vector2 p) {
        PointerInput::Move(p);
        engine.Step();
    }
    void Release(Vector2 p) {
        PointerInput::Release(p);
        engine.Step();
    }

    Engine engine;
    MemoryLogSink log;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* eventSystem = nullptr;
};

// Records every pointer notification a component receives, as short words.
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IPointerExitHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
public:
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
    void OnBeginDrag(PointerEventData& e) override {
        events.push_back("begin");
        beginAt = e.position;
    }
    void OnDrag(PointerEventData&) override { events.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
    std::string Joined() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }
    std::vector<std::string> events;
    Vector2 beginAt{0, 0};
};
