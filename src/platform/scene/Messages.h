#pragma once
// Named messages sent to the components of a scene object ("OnAfterPop", "OnBeforePush").
// A receiver is a class (or interface) registered with a handler for the message; components
// of other classes simply ignore it. There is no reflection: a class that wants a message
// registers the method once, usually on first use:
//
//   Messages::Register<Turret>("OnAfterPop", &Turret::OnAfterPop);
//   Messages::Send(turretObject, "OnAfterPop");
//
// Register a virtual method on the class that declares it: overrides are reached through the
// virtual call. A component matching several registered classes receives one call per match.
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "platform/scene/Component.h"

class GameObject;

class Messages {
public:
    using Receiver = std::function<bool(Component*)>;  // true when the component took it

    // Registers (or replaces) the handler of `message` for components of class T.
    template <class T>
    static void Register(std::string_view message, void (T::*method)()) {
        RegisterReceiver(message, std::type_index(typeid(T)), [method](Component* c) {
            T* target = dynamic_cast<T*>(c);
            if (!target) return false;
            (target->*method)();
            return true;
        });
    }
    template <class T>
    static bool Unregister(std::string_view message) {
        return UnregisterReceiver(message, std::type_index(typeid(T)));
    }
    template <class T>
    static bool IsRegistered(std::string_view message) {
        return IsRegisteredReceiver(message, std::type_index(typeid(T)));
    }

    // Calls the handlers of `message` on every live component of `target`, in component order.
    // Returns how many calls were made; no receiver is not an error. Allocates nothing.
    static int Send(GameObject* target, std::string_view message);
    // Number of classes registered for `message`.
    static int ReceiverCount(std::string_view message);

    static void RegisterReceiver(std::string_view message, std::type_index type, Receiver receiver);
    static bool UnregisterReceiver(std::string_view message, std::type_index type);
    static bool IsRegisteredReceiver(std::string_view message, std::type_index type);
};
