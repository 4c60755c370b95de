/*
 * Delivers a pool message to an item, first binding both message names to the IPoolable virtuals.
 */
#include "pool/IPoolable.h"

#include "platform/scene/Messages.h"

namespace PoolMessages {

void Send(GameObject* item, std::string_view message) {
    // Runs once, on the first send.
    static const bool registered = [] {
        Messages::Register<IPoolable>(BeforePush, &IPoolable::OnBeforePush);
        Messages::Register<IPoolable>(AfterPop, &IPoolable::OnAfterPop);
        return true;
    }();
    (void)registered;
    Messages::Send(item, message);
}

}  // namespace PoolMessages
