#pragma once
// Picking from lists. "Nothing" is the element type's empty value (T{}; an empty reference
// for object types).
#include <vector>

#include "platform/core/Random.h"

namespace ArrayExtention {

template <class T>
T RandomObject(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[Random::Range(0, static_cast<int>(list.size()))];
}

template <class T>
T FirstObject(const std::vector<T>& list) {
    return list.empty() ? T{} : list.front();
}

template <class T>
bool IndexExist(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size());
}

}  // namespace ArrayExtention
