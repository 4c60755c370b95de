#include "gameplay/CannonBallPool.h"

CannonBallPool::~CannonBallPool() {
    // Balls that outlive the pool must not call back into it.
    for (auto& s : subscriptions_)
        if (CannonBall* ball = s.first.Get()) ball->ReturnToPool.Unsubscribe(s.second);
}

void CannonBallPool::OnCreated(CannonBall* ball) {
    EventHandle h = ball->ReturnToPool.Subscribe([this](CannonBall* b) { CannonBall_Return(b); });
    subscriptions_.push_back({Ref<CannonBall>(ball), h});
}
