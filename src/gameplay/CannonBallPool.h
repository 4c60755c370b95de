#pragma once
// The level's pool of one ball kind. Every ball it makes returns itself to it.
#include "gameplay/CannonBall.h"
#include "gameplay/ExtendetPool.h"

class CannonBallPool : public ExtendetPool<CannonBall> {
public:
    using ExtendetPool<CannonBall>::ExtendetPool;
    ~CannonBallPool() override;

    void CannonBall_Return(CannonBall* ball) { Return(ball); }

protected:
    void OnCreated(CannonBall* ball) override;

private:
    std::vector<std::pair<Ref<CannonBall>, EventHandle>> subscriptions_;
};
