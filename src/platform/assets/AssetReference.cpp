#include "platform/assets/AssetReference.h"

#include "platform/assets/Content.h"

bool AssetReference::RuntimeKeyIsValid() const {
    if (key.empty()) return false;
    // No remote catalogues, no drive letters, no escapes from the content root.
    if (key.find(':') != std::string::npos) return false;
    if (key.find('\0') != std::string::npos) return false;
    return Content::IsSafeRelative(key);
}
