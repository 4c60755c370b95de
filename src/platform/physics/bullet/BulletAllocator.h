#pragma once
// Bullet's heap: size classes with free lists, so a warmed-up world that adds and removes bodies
// (pooled balls going in and out of play) reuses its blocks instead of calling malloc.
namespace BulletAllocator {
// Installs the allocator once, before the first Bullet object exists.
void Install();
// Blocks taken from malloc so far (for tests and benchmarks).
long SystemAllocations();
}  // namespace BulletAllocator
