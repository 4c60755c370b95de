#pragma once
// Fragment objects kept for reuse, so that destroying a block costs no new scene objects,
// components, meshes or bodies once the first few destructions have warmed the pool up.
//
// A fragment carries a mesh renderer, a mesh filter with a mesh of its own, a collider (a hull
// with a point mesh of its own, or a box) and a dynamic rigid body. ObjectDisappearance hands its
// fragments back when they have shrunk away; fragments destroyed with their level are simply
// gone. Main thread only; a new engine run starts with an empty pool.
#include <cstddef>
#include <string>

class BoxCollider;
class GameObject;
class MeshCollider;
class MeshFilter;
class MeshRenderer;
class Rigidbody;
class Transform;

namespace FragmentPool {

// What a level's destructions take: the shipped rounded block breaks into 16 pieces of about
// 670 corners each (up to about 1,350; a turtle's up to about 2,000), and 100 to 150 pieces
// fly at once in the busiest levels. Every free piece holds room for the largest (about 74 KB):
// with less, each piece would grow its own room the first time a larger one lands in it and
// keep it, so that the pool's memory crept up level after level.
constexpr int WarmFragments = 160;
constexpr size_t WarmCorners = 2048;

// Hull margin of a fragment's collider, in the fragment's own units: small, so a fragment lies
// on the floor instead of floating on a rounded shell.
constexpr float HullMargin = 0.005f;
// At most this many hull points per fragment: up to it a piece keeps every corner (a block's
// pieces have about a dozen), above it the hull is built from its extreme points along fixed
// directions, which keeps its size and shape within a small fraction of the piece.
constexpr size_t MaxHullPoints = 32;

// The components of a pooled fragment, found without a search. The collider is one of the two
// (the other null); whoever swaps it keeps these up to date.
struct Parts {
    MeshRenderer* renderer = nullptr;
    MeshFilter* filter = nullptr;
    Rigidbody* body = nullptr;
    MeshCollider* hull = nullptr;
    BoxCollider* box = nullptr;
};

// An inactive fragment named `name` under `parent`: a returned one, or a new one, and its parts
// in `parts` when given. The caller sets it up and activates it.
GameObject* Rent(const std::string& name, Transform* parent, Parts** parts = nullptr);
// Takes a fragment back (switched off, out of its level) when it came from the pool and is
// not being destroyed; anything else is left alone. True when taken.
bool Return(GameObject* fragment);
// The components of a fragment made by the pool; null for any other object.
Parts* PartsOf(GameObject* fragment);
// Gives a fragment its hull collider (and the mesh of its points), as fragments use it.
MeshCollider* AddHull(Parts& parts);
// Fills the pool up to `count` fragments (at most what it keeps), each mesh with room for
// `corners` corners and each with its hull collider, so that the destructions of a level that
// has just started cost no new objects or memory, and gets the physics' debris threads going.
// Every free fragment is given exactly that room: those made during play, or grown by a larger
// piece, too. For the level's creation, behind its fade.
void Warm(int count = WarmFragments, size_t corners = WarmCorners);
// Fragments waiting to be rented.
int FreeCount();

}  // namespace FragmentPool
