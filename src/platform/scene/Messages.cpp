/*
 * Delivers named messages to the components of an object through a registry of receivers, keyed by
 * message name and then by component type. Registering fills the registry, and Send offers each
 * component to every receiver of the message, counting those that return true.
 */
#include "platform/scene/Messages.h"

#include <map>
#include <vector>

#include "platform/scene/GameObject.h"

namespace {
struct Entry {
    std::type_index type;
    Messages::Receiver receiver;
};
using Registry = std::map<std::string, std::vector<Entry>, std::less<>>;

// Registrations describe code, not the state of a run: they survive engine restarts.
Registry& Handlers() {
    static Registry registry;
    return registry;
}
}  // namespace

void Messages::RegisterReceiver(std::string_view message, std::type_index type, Receiver receiver) {
    // The map's transparent comparison lets a string_view be looked up without building a string;
    // one is made only when a new message is inserted.
    auto it = Handlers().find(message);
    if (it == Handlers().end()) it = Handlers().emplace(std::string(message), std::vector<Entry>()).first;
    for (Entry& e : it->second)
        if (e.type == type) {
            // Registering the same type again replaces its receiver in place, so a message is not
            // handled twice and the order stays.
            e.receiver = std::move(receiver);
            return;
        }
    it->second.push_back({type, std::move(receiver)});
}

bool Messages::UnregisterReceiver(std::string_view message, std::type_index type) {
    auto it = Handlers().find(message);
    if (it == Handlers().end()) return false;
    auto& list = it->second;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].type == type) {
            // The message keeps its map entry even when its list becomes empty, which is why Send
            // also checks for an empty list.
            list.erase(list.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

bool Messages::IsRegisteredReceiver(std::string_view message, std::type_index type) {
    auto it = Handlers().find(message);
    if (it == Handlers().end()) return false;
    for (const Entry& e : it->second)
        if (e.type == type) return true;
    return false;
}

int Messages::ReceiverCount(std::string_view message) {
    auto it = Handlers().find(message);
    return it == Handlers().end() ? 0 : static_cast<int>(it->second.size());
}

int Messages::Send(GameObject* target, std::string_view message) {
    if (!target) return 0;
    auto it = Handlers().find(message);
    if (it == Handlers().end() || it->second.empty()) return 0;
    const std::vector<Entry>& handlers = it->second;
    const auto& components = target->Components();
    // A handler may add components; those added during the send do not receive it. Like every
    // other call, a component whose destruction is pending (end of frame) still receives it.
    size_t count = components.size();
    int calls = 0;
    for (size_t i = 0; i < count && i < components.size(); ++i) {
        Component* c = components[i].get();
        for (size_t h = 0; h < handlers.size(); ++h)
            if (handlers[h].receiver(c)) ++calls;
    }
    return calls;
}
