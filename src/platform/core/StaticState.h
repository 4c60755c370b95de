#pragma once
// Class-wide state (singleton registrations, loaded settings) that a new engine run must start
// without. Each holder registers a reset once; the engine runs them all when it starts.
#include <functional>

class StaticState {
public:
    static void OnReset(std::function<void()> reset);
    static void ResetAll();
};
