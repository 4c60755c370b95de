/*
 * Keeps the registered resets for the life of the process and runs them in registration order,
 * without removing them.
 */
#include "platform/core/StaticState.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

void StaticState::OnReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void StaticState::ResetAll() {
    auto& resets = Resets();
    for (size_t i = 0; i < resets.size(); ++i) resets[i]();
}
