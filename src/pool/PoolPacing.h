#pragma once
// The clock by which pools pace their filling and trimming, and their diagnostic lines.
#include <string>
#include <string_view>
#include <typeinfo>

class PoolSettings;

class PoolPacing {
public:
    // Scaled game seconds since the run began.
    static double Now();

    // Starts the clock with a random offset of up to one period, so pools created together do
    // not act in the same frame.
    void Start(const PoolSettings& settings);
    // Advances the clock and returns the whole periods elapsed since the last boundary; each
    // consumes `speed` seconds. 0 when the speed is 0 (which also drops the elapsed time).
    int Advance(const PoolSettings& settings);

    double LastTime() const { return lastTime_; }
    double DeltaTime() const { return deltaTime_; }

private:
    double lastTime_ = 0;
    double deltaTime_ = 0;
};

namespace PoolLog {
// Writes "[identifier] (count items) message" + item as an information line, only when the
// settings ask for debug lines (nothing is formatted otherwise).
void Write(const PoolSettings& settings, const std::string& identifier, int count, std::string_view message,
           std::string_view item = {});
std::string Format(const std::string& identifier, int count, std::string_view message, std::string_view item = {});
// The full (namespace-qualified) name of a type, e.g. "effects::Spark".
std::string FullTypeName(const std::type_info& type);
}  // namespace PoolLog
