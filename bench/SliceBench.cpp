// Slicing a destroyed object: the block mesh (12 triangles), the turtle mesh (a 12 x 8 sphere),
// the rounded block the shipped levels show (300 triangles) and generated spheres of about 1k,
// 2k, 4k and 16k triangles, with a fixed random seed.
//   BM_Slice:        the four cutting passes alone (mesh work).
//   BM_DestroyMesh:  what a hit pays: slicing, the fragment objects with their renderers, hull
//                    colliders and bodies, the push and the delayed disappearance.
//                    The fragments come from the fragment pool: each iteration's pieces are
//                    handed back (outside the timing) as the end of their shrink does in play.
//   BM_DestroyMeshAndStep: the same plus the physics step that brings the new bodies (their
//                    convex hulls) into the world.
//   Counters: pieceTriangles is the triangles of the 16 pieces together (cuts and caps grow a
//   12-triangle block to about 760); allocs is the heap allocations per destruction.
// Goals: <= 30 us per block for DestroyMesh, <= 0.5 ms for 2,000 triangles, linear growth
// (the complexity fit at the end of each family).
// Where it stands (min of 5 repetitions, pinned to one core, on the shared development machine,
// whose figures wander by 10% and more; the figures from before a cut triangle's work moved
// into lanes come from the same runs, the two builds taking turns): DestroyMesh 28.5-30 us per
// block (was 34-36 us; Slice 23-24 us, was 28-31 us; 15 allocations), 102-104 us for the
// rounded block (was 133-145 us; Slice 98-104 us, was 125-138 us), 263-277 us for 2,000
// triangles (was 348-382 us; Slice 290-323 us, was 363-387 us; the fragments take the last
// pass straight into their meshes).
// Callgrind (SLICE_ITERATIONS=300 valgrind --tool=callgrind
// --toggle-collect='MeshDestroy::DestroyMesh(float)' SliceBench --benchmark_filter='DestroyMesh/0/',
// divided by the 301 calls with the warm-up): about 216k instructions per block (276k before;
// 0.91M for the rounded block, 1.25M before), of which the four passes about 168k and the
// fragments about 48k. In the passes, the cutting itself takes about 149k: some 225 cut
// triangles per block at about 290 instructions each (corner loads, both cut edges, three
// triangles' stores, two cut points told apart) and some 100 more for each cap segment, some
// 240 whole triangles at about 50, the corners' distances (11k) and the pieces' point lists
// (about 20k: their sides, boxes and the cut points' range); opening the fragments' meshes
// about 12k (renting and placing the pooled objects 7k, the lists grown by copying zeros 4k).
// The fragments: finishing them 37k, of which the extreme hull points of the pieces with more
// than 32 points (about 190 points per block, some 68 instructions each, 13k) and switching
// them on (7k: the physics registering two components each); the push (5k, most of it the
// fragment's world matrix, worked out there for the first time); the container and the start
// of the disappearance about 6k. Callgrind's branch model (--branch-sim=yes) puts about 1,100
// mispredicted branches in a block's destruction (1,150 before; 2,200 for the rounded block,
// 3,150 before), some 200 of them where whole and cut triangles take turns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "AllocationCounter.h"
#include "content/VisualMeshes.h"
#include "core/GameSettings.h"
#include "destruction/MeshDestroy.h"
#include "destruction/ObjectDisappearance.h"
#include "destruction/PartMesh.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"

namespace {

// Mesh choice by the benchmark argument: 0 block, 1 turtle, 2 the shipped rounded block,
// otherwise a sphere of about that many triangles.
MeshPtr MeshFor(int64_t which) {
    if (which == 0) return MeshBuilder::Box(Vector3(1));
    if (which == 1) return MeshBuilder::Sphere(0.5f, 12, 8);
    if (which == 2) return VisualMeshes::RoundedCube();
    // A grid of segments x rings quads, two triangles each, with rings = segments / 2.
    int segments = 8;
    while (segments * segments < which) segments += 2;
    return MeshBuilder::Sphere(0.5f, segments, segments / 2);
}

// On a shared machine run with --benchmark_repetitions=N: the "min" row is the least disturbed.
// SLICE_ITERATIONS=N fixes the iterations (names end in /iterations:N): every destruction
// cuts other planes, so instruction counts compare only over the same destructions.
void Args(benchmark::internal::Benchmark* b) {
    for (int64_t n : {0, 1, 2, 1000, 2000, 4000, 16000}) b->Arg(n);
    if (const char* fixed = std::getenv("SLICE_ITERATIONS"))
        if (std::atoi(fixed) > 0) b->Iterations(std::atoi(fixed));
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_Slice(benchmark::State& state) {
    const MeshPtr mesh = MeshFor(state.range(0));
    Random::Seed(20261222);
    MeshDestroy slicer;
    std::vector<MeshDestroy::PartPtr> parts;
    size_t fragments = 0, pieceTriangles = 0;
    for (auto _ : state) {
        parts.push_back(slicer.MakeMainPart(*mesh));
        slicer.CutParts(parts);
        fragments += parts.size();
        for (auto& part : parts) {
            pieceTriangles += size_t(part->TriangleCount());
            MeshDestroy::Recycle(std::move(part));
        }
        parts.clear();
    }
    state.counters["triangles"] = mesh->TriangleCount();
    state.counters["fragments"] = benchmark::Counter(double(fragments) / double(state.iterations()));
    state.counters["pieceTriangles"] = benchmark::Counter(double(pieceTriangles) / double(state.iterations()));
    state.SetComplexityN(mesh->TriangleCount());
}

struct SliceScene {
    Engine engine;
    PhysicsWorld physics{engine};
    GameObject* level = nullptr;
    MeshDestroy* slicer = nullptr;

    explicit SliceScene(const MeshPtr& mesh) {
        Physics::LoadSettings();
        Random::Seed(20261222);
        level = GameObject::Create("Level");
        GameObject* block = GameObject::Create("Block", level->GetTransform());
        block->GetTransform()->SetPosition(Vector3(0, 1, 5));
        block->AddComponent<MeshFilter>()->mesh = mesh;
        block->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        slicer = block->AddComponent<MeshDestroy>();
        GameSettings::Instance();
    }
    // Ends the disappearance of the fragments made so far, as the end of their shrink does
    // (outside the timed part): they go back to the pool for the next destruction.
    void Clear() {
        for (Transform* child : level->GetTransform()->Children())
            if (auto* d = child->GetGameObject()->GetComponent<ObjectDisappearance>()) d->Finish();
        engine.GetScene().FlushDestroyed();
    }
};

void RunDestroy(benchmark::State& state, bool step) {
    const MeshPtr mesh = MeshFor(state.range(0));
    SliceScene scene(mesh);
    scene.slicer->DestroyMesh(2);  // warm up the part buffers
    scene.Clear();
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = AllocationCount();
        scene.slicer->DestroyMesh(2);
        if (step) scene.physics.Simulate(0.02f);
        allocations += AllocationCount() - before;
        // One destroyed object at a time, as in play: the pieces go before the next one.
        state.PauseTiming();
        scene.Clear();
        scene.physics.Simulate(0.02f);  // as play does between two destructions
        state.ResumeTiming();
    }
    state.counters["triangles"] = mesh->TriangleCount();
    state.counters["allocs"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.SetComplexityN(mesh->TriangleCount());
}

void BM_DestroyMesh(benchmark::State& state) { RunDestroy(state, false); }
void BM_DestroyMeshAndStep(benchmark::State& state) { RunDestroy(state, true); }

BENCHMARK(BM_Slice)->Apply(Args)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_DestroyMesh)->Apply(Args)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_DestroyMeshAndStep)->Apply(Args)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
