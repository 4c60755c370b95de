/*
 * Turns elapsed game time into whole fill or trim periods and formats the pools' debug lines.
 * Start sets the clock; each Advance then adds the time since the last call and carries the
 * remainder over.
 */
#include "pool/PoolPacing.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/time/Time.h"
#include "pool/PoolSettings.h"

double PoolPacing::Now() { return Time::TimeSinceStart(); }

void PoolPacing::Start(const PoolSettings& settings) {
    // Puts lastTime_ ahead of now: with speed 2 and an offset of 1.5, the first period completes
    // 3.5 seconds after the start.
    lastTime_ = Now() + Random::Range(0.0f, settings.Speed());
    deltaTime_ = 0;
}

int PoolPacing::Advance(const PoolSettings& settings) {
    double now = Now();
    deltaTime_ += now - lastTime_;
    lastTime_ = now;
    double speed = settings.Speed();
    if (!(speed > 0)) {
        // Dropped so that raising the speed later does not release a burst of stored periods.
        deltaTime_ = 0;
        return 0;
    }
    // Before the random offset has passed the elapsed time is negative: no period yet.
    double periods = std::trunc(deltaTime_ / speed);
    // With speed 2, 5 stored seconds give 2 periods and leave 1 second for later.
    if (periods <= 0) return 0;
    // Each period consumes its length in seconds (not one second), whatever the speed.
    deltaTime_ -= periods * speed;
    // Capped because converting a double beyond the int range is undefined.
    return periods >= INT_MAX ? INT_MAX : static_cast<int>(periods);
}

namespace PoolLog {

std::string Format(const std::string& identifier, int count, std::string_view message, std::string_view item) {
    std::string line;
    line.reserve(identifier.size() + message.size() + item.size() + 24);
    line += '[';
    line += identifier;
    line += "] (";
    line += std::to_string(count);
    line += " items) ";
    line += message;
    line += item;
    return line;
}

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates with malloc; freeing null after a failure does nothing.
    std::free(demangled);
    return name;
}

void Write(const PoolSettings& settings, const std::string& identifier, int count, std::string_view message,
           std::string_view item) {
    if (!settings.Debug()) return;
    Log::Info(Format(identifier, count, message, item));
}

}  // namespace PoolLog
