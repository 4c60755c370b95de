#pragma once
// What pooled items may implement. Scene objects receive these as the named messages
// "OnBeforePush" and "OnAfterPop", so any component can take part (see Messages.h); a
// component implementing IPoolable receives them through these virtuals.
#include <string_view>

class GameObject;

class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void OnBeforePush() = 0;
    virtual void OnAfterPop() = 0;
};

// A component that knows its pool and can go back to it.
class IPoolableComponent : public IPoolable {
public:
    virtual void ReturnToPool() = 0;
};

template <class TPool>
class IConcretePoolableComponent : public IPoolableComponent {
public:
    virtual void Initialize(TPool* pool) = 0;
};

namespace PoolMessages {
inline constexpr std::string_view BeforePush = "OnBeforePush";
inline constexpr std::string_view AfterPop = "OnAfterPop";
// Sends one of the two messages to every component of `item`.
void Send(GameObject* item, std::string_view message);
}  // namespace PoolMessages
