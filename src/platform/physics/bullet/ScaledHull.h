#pragma once
// A convex hull that knows the box of its points: rescaling it (a fragment shrinking away, once per
// step) scales that box instead of searching the points six times, as Bullet's hull does. The
// same numbers: for a positive scale the farthest point along an axis is the same point, and
// Bullet's box is that point scaled, widened by the margin.
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

class ScaledHull : public btConvexHullShape {
public:
    // After the points are in.
    void KeepPointBox() {
        const int n = getNumPoints();
        if (n == 0) return;
        const btVector3* p = getUnscaledPoints();
        lo_ = hi_ = p[0];
        for (int i = 1; i < n; ++i) {
            lo_.setMin(p[i]);
            hi_.setMax(p[i]);
        }
        kept_ = true;
    }

    void setLocalScaling(const btVector3& scaling) override {
        if (!kept_ || !(scaling.x() > 0 && scaling.y() > 0 && scaling.z() > 0)) {
            btConvexHullShape::setLocalScaling(scaling);
            return;
        }
        m_localScaling = scaling;
        const btScalar m = getMargin();
        const btVector3 lo = lo_ * scaling, hi = hi_ * scaling;
        setCachedLocalAabb(btVector3(lo.x() - m, lo.y() - m, lo.z() - m),
                           btVector3(hi.x() + m, hi.y() + m, hi.z() + m));
    }

private:
    btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
    bool kept_ = false;
};
