#include <gtest/gtest.h>

#include <random>

#include "platform/physics/bullet/ScaledHull.h"

namespace {

// A fragment's hull rescaled step after step must keep the box Bullet's own hull works out from
// its points, bit for bit: the box decides the broadphase, the inertia and the centre of mass.
TEST(ScaledHullTest, RescaledBoxIsBulletsOwn) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f), size(0.01f, 3.0f), margin(0.0f, 0.05f);
    for (int shape = 0; shape < 40; ++shape) {
        ScaledHull ours;
        btConvexHullShape bullets;
        const int points = 4 + shape % 29;  // fragments pass at most 32
        for (int i = 0; i < points; ++i) {
            const btVector3 p(coordinate(random), coordinate(random), coordinate(random));
            ours.addPoint(p, false);
            bullets.addPoint(p, false);
        }
        const float m = shape % 5 == 0 ? 0.0f : margin(random);
        ours.setMargin(m);
        bullets.setMargin(m);
        ours.KeepPointBox();
        for (int step = 0; step < 20; ++step) {
            const btVector3 scale(size(random), size(random), size(random));
            ours.setLocalScaling(scale);
            bullets.setLocalScaling(scale);
            const btTransform at(btQuaternion(btVector3(1, 2, 3).normalized(), 0.1f * float(step)),
                                 btVector3(float(step), 1, -2));
            btVector3 oursLo, oursHi, bulletsLo, bulletsHi;
            ours.getAabb(at, oursLo, oursHi);
            bullets.getAabb(at, bulletsLo, bulletsHi);
            for (int axis = 0; axis < 3; ++axis) {
                ASSERT_EQ(oursLo[axis], bulletsLo[axis]) << shape << " " << step << " " << axis;
                ASSERT_EQ(oursHi[axis], bulletsHi[axis]) << shape << " " << step << " " << axis;
            }
            btVector3 oursInertia, bulletsInertia;
            ours.calculateLocalInertia(2.0f, oursInertia);
            bullets.calculateLocalInertia(2.0f, bulletsInertia);
            ASSERT_EQ(oursInertia, bulletsInertia) << shape << " " << step;
        }
    }
}

}  // namespace
