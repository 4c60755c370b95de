#pragma once
// What a cannon ball can damage.
class ICanHit {
public:
    virtual ~ICanHit() = default;
    virtual void Hit(int damage) = 0;
};
