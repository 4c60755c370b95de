/*
 * Turns a runtime type name into a readable one without its scope, keeping the raw name when
 * demangling fails.
 */
#include "core/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>

std::string SimpleTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    size_t lt = name.find('<');
    // Searching back from '<' skips scopes inside template arguments: a::B<c::D> gives B<c::D>.
    size_t colon = name.rfind("::", lt);
    return colon == std::string::npos ? name : name.substr(colon + 2);
}
