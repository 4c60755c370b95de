#pragma once
// The simple (unqualified) name of a class, e.g. "GameSettings".
#include <string>
#include <typeinfo>

std::string SimpleTypeName(const std::type_info& type);

template <class T>
std::string TypeNameOf() {
    return SimpleTypeName(typeid(T));
}
