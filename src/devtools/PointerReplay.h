#pragma once
// Replays recorded pointer input (--input FILE): a JSON list of
//   {"t": seconds, "press" | "move" | "release": [x, y]}
// in screen pixels (origin bottom-left), or {"t": seconds, "click": "Path/To/Button"}, a click
// on the UI object with that path; each is delivered in the first frame at or after its time.
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/PointerDragInput.h"
#include "platform/scene/Component.h"

struct PointerEvent {
    enum class Kind { Press, Move, Release, Click };
    double t = 0;
    Kind kind = Kind::Press;
    Vector2 position{0, 0};
    std::string path;  // Click: the object's path from the scene root
};

// Parses a pointer script; false (every fault logged with the source and the entry) when it
// cannot be used. The events come out sorted by time (stable).
bool ParsePointerScript(const std::string& source, std::string_view text, std::vector<PointerEvent>& out);
bool LoadPointerScript(const std::string& path, std::vector<PointerEvent>& out);

class PointerReplay : public Component {
public:
    // true: the events go to the UI (the game screen's pointer handlers raise the drag events);
    // false: they are turned into the drag events here.
    bool throughUi = false;

    void SetEvents(std::vector<PointerEvent> events);
    void Update() override;
    bool Finished() const { return next_ >= events_.size(); }

private:
    std::vector<PointerEvent> events_;
    size_t next_ = 0;
    PointerDragInput input_;
};

// A replay of `inputFile` through the UI, as the window's pointer events (--input FILE with
// the screens); false when the file is refused.
bool StartUiPointerReplay(const std::string& inputFile);
