// libFuzzer target for the input script reader (--input FILE: press, move, release, click).
// Any input is accepted or refused without a crash or a sanitizer report; a refusal logs why;
// an accepted script has finite, non-negative times in order and finite points.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "devtools/PointerReplay.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    MemoryLogSink log;
    std::vector<PointerEvent> events;
    if (!ParsePointerScript("fuzz.json", text, events)) {
        fuzz::Check(log.Count(LogLevel::Error) > 0, "a refused script logged no error");
        return 0;
    }
    fuzz::Check(log.Count(LogLevel::Error) == 0, "an accepted script logged an error");
    double last = 0;
    for (const PointerEvent& e : events) {
        fuzz::Check(std::isfinite(e.t) && e.t >= last, "event times not finite and in order");
        last = e.t;
        if (e.kind == PointerEvent::Kind::Click)
            fuzz::Check(!e.path.empty(), "a click without a path");
        else
            fuzz::Check(std::isfinite(e.position.x) && std::isfinite(e.position.y), "a point is not finite");
    }
    return 0;
}
