#include "platform/tween/Ease.h"

namespace {
const char* const kNames[] = {"Unset",     "Linear",    "InSine",      "OutSine",    "InOutSine",
                              "InQuad",    "OutQuad",   "InOutQuad",   "InCubic",    "OutCubic",
                              "InOutCubic", "InQuart",  "OutQuart",    "InOutQuart", "InQuint",
                              "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",    "InOutExpo",
                              "InCirc",    "OutCirc",   "InOutCirc",   "InElastic",  "OutElastic",
                              "InOutElastic", "InBack", "OutBack",     "InOutBack",  "InBounce",
                              "OutBounce", "InOutBounce"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(Ease::Count));
}  // namespace

bool EaseFromName(const std::string& name, Ease& out) {
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i)
        if (name == kNames[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

const char* EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < static_cast<int>(Ease::Count) ? kNames[i] : "Unset";
}
