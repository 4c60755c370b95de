/*
 * Turns a JSON script into a time-sorted list of pointer events and plays it back against the
 * unscaled clock. Loading reads and checks the whole text first, and one faulty entry refuses the
 * script. Each Update then delivers the events that have come due, either to the UI or to the
 * component's own drag input, while clicks by object path go to the UI in both modes.
 */
#include "devtools/PointerReplay.h"

#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Log.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"

bool ParsePointerScript(const std::string& source, std::string_view text, std::vector<PointerEvent>& out) {
    Json json;
    std::string error;
    if (!ParseJson(text, json, &error)) {
        Log::Error(source + ": not valid JSON: " + error);
        return false;
    }
    JsonReader reader(source);
    if (!json.is_array()) {
        reader.Error("(root)", "must be a list of pointer events");
        return false;
    }
    std::vector<PointerEvent> events;
    for (size_t i = 0; i < json.size(); ++i) {
        const Json& e = json[i];
        std::string path = "[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            reader.Error(path, "must be an object");
            continue;
        }
        PointerEvent ev;
        auto t = e.find("t");
        if (t == e.end() || !t->is_number() || !std::isfinite(t->get<double>()) || t->get<double>() < 0) {
            reader.Error(path + ".t", "must be a number of seconds, 0 or more");
            continue;
        }
        ev.t = t->get<double>();
        // In the order of PointerEvent::Kind, since the index is cast to the kind below; a
        // reordered enum would swap the events.
        const char* names[] = {"press", "move", "release"};
        int found = 0;
        if (auto click = e.find("click"); click != e.end()) {
            ++found;
            ev.kind = PointerEvent::Kind::Click;
            if (click->is_string() && !click->get<std::string>().empty())
                ev.path = click->get<std::string>();
            else
                reader.Error(path + ".click",
                             "must be the path of a UI object, e.g. \"Screens/GameScreen/ShopButton\"");
        }
        for (int k = 0; k < 3; ++k) {
            auto it = e.find(names[k]);
            if (it == e.end()) continue;
            ++found;
            ev.kind = static_cast<PointerEvent::Kind>(k);
            Vector3 p(0.0f);
            bool ok =
                it->is_array() && it->size() == 2 && JsonReader::IsFloat((*it)[0]) && JsonReader::IsFloat((*it)[1]);
            if (ok) {
                p = Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), 0);
                ok = std::isfinite(p.x) && std::isfinite(p.y);
            }
            if (!ok) reader.Error(path + "." + names[k], "must be a point [x, y] in pixels");
            ev.position = Vector2(p.x, p.y);
        }
        // Counts the keys present, valid or not: an entry with both "press" and "click" gives 2
        // and one with neither gives 0, and both are refused.
        if (found != 1) {
            reader.Error(path, "must have exactly one of \"press\", \"move\", \"release\" or \"click\"");
            continue;
        }
        // An entry with a bad point or click path still gets here, but its logged error makes the
        // whole script fail after the loop.
        events.push_back(ev);
    }
    if (reader.Errors() > 0) return false;
    // Stable, so that a press and a release with the same time keep their order in the file.
    std::stable_sort(events.begin(), events.end(),
                     [](const PointerEvent& a, const PointerEvent& b) { return a.t < b.t; });
    // Written only on success; a refused script leaves the caller's list as it was.
    out = std::move(events);
    return true;
}

bool LoadPointerScript(const std::string& path, std::vector<PointerEvent>& out) {
    std::string text, error;
    if (!ReadFileText(path, text, &error)) {
        Log::Error(path + ": cannot read the input file: " + error);
        return false;
    }
    return ParsePointerScript(path, text, out);
}

// The events must be sorted by time, because Update stops at the first one not yet due. Their
// times count on the application's clock, not from this call, so those already past all go out in
// the next Update.
void PointerReplay::SetEvents(std::vector<PointerEvent> events) {
    events_ = std::move(events);
    next_ = 0;
}

void PointerReplay::Update() {
    // The small margin keeps rounding from delaying an event by a frame: one at 0.5 still goes out
    // when the clock reads 0.4999995.
    double now = Time::UnscaledTime() + 1e-6;
    // Several events can fall due in one frame: with frames at 0.10 and 0.20, those at 0.12 and
    // 0.15 both go out at 0.20, in order.
    while (next_ < events_.size() && events_[next_].t <= now) {
        const PointerEvent& e = events_[next_++];
        if (e.kind == PointerEvent::Kind::Click) {  // always a UI click, by object path
            PointerInput::Click(e.path);
            continue;
        }
        if (throughUi) {
            switch (e.kind) {
                case PointerEvent::Kind::Press:
                    PointerInput::Press(e.position);
                    break;
                case PointerEvent::Kind::Move:
                    PointerInput::Move(e.position);
                    break;
                case PointerEvent::Kind::Release:
                    PointerInput::Release(e.position);
                    break;
                case PointerEvent::Kind::Click:
                    break;
            }
            continue;
        }
        switch (e.kind) {
            case PointerEvent::Kind::Press:
                input_.Press(e.position);
                break;
            case PointerEvent::Kind::Move:
                input_.Move(e.position);
                break;
            case PointerEvent::Kind::Release:
                input_.Release(e.position);
                break;
            case PointerEvent::Kind::Click:
                break;
        }
    }
}

bool StartUiPointerReplay(const std::string& inputFile) {
    std::vector<PointerEvent> input;
    // Loaded before the object is made, so a refused file leaves nothing behind in the scene.
    if (!LoadPointerScript(inputFile, input)) return false;
    GameObject* object = GameObject::Create("PointerReplay");
    object->SetDontDestroyOnLoad(true);
    auto* replay = object->AddComponent<PointerReplay>();
    replay->throughUi = true;
    replay->SetEvents(std::move(input));
    return true;
}
