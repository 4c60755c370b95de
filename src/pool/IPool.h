#pragma once
// A named pool of reusable items that paces its own filling and trimming.
#include <string>

#include "pool/PoolSettings.h"

class IPool {
public:
    virtual ~IPool() = default;
    virtual const std::string& Identifier() const = 0;
    virtual void SetIdentifier(const std::string& value) = 0;
    virtual PoolSettings& Settings() = 0;
    virtual const PoolSettings& Settings() const = 0;
    // Destroys every pooled item.
    virtual void Clear() = 0;
    // Fills to minItems, then trims to threshold (the prewarm).
    virtual void Reset() = 0;
    // The per-frame step: at most one item per elapsed period toward the bounds.
    virtual void Step() = 0;
    // Items currently in the pool.
    virtual int Count() const = 0;
};
