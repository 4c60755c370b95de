#pragma once
// The slicer on a block's renderer object: cuts the object's mesh by four passes of random
// planes into at most 16 capped pieces, turns them into small physical fragments on the "Fx"
// layer, pushes them apart once and lets an ObjectDisappearance shrink them away.
//
// Plane sides: a point is on the positive side when n·p + d > 0; points on the plane belong to
// the other side. Caps are fans around the first cut point of each submesh, wound so that they
// face away from the kept side, into the cut.
//
// Speed: the cost follows the corners written, which cuts and caps multiply (a 12-triangle
// block ends as about 760 triangles in 16 pieces). While the passes run, the pieces are runs of
// corners (three per triangle, never shared, so no index lists) in two grow-only arenas that
// take turns, positions, normals and texture coordinates in three arrays. Each cut reads its
// piece twice: once for the plane distances (twelve corners at a time) and each side's capacity,
// once to write both sides, four SIMD lanes per corner (a corner's spare lane is overwritten by the
// next one; each side keeps a spare corner after its last). A cut triangle stays in lanes
// throughout: its two cut edges side by side, its cap segment's test and winding, its cut points'
// hashing and comparing. The cut's choices that follow no pattern (which end of an edge comes
// first, which corner is alone, which way a cap turns, whether a cut point is new) are made
// without branches. Each piece also carries its distinct
// points (its parent's on its side and the cut's distinct cut points, told apart by their
// bits), which give its box and, for a final piece, its fragment's hull points. The last pass
// of a destruction writes each final piece straight into its fragment's mesh; a mesh destroyed
// lately stays loaded as a first piece (kept while the mesh object and its version are the same).
// The figures come from bench/SliceBench.cpp.
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

class MeshDestroy : public Component {
public:
    class PartMesh;
    using PartPtr = std::unique_ptr<PartMesh>;

    // Number of cutting passes: every pass halves each piece, so at most 2^4 fragments.
    static constexpr int CutPasses = 4;
    static constexpr int MaxFragments = 1 << CutPasses;  // pieces of one destruction, at most

    ~MeshDestroy() override;

    // Cap building state of the current GenerateMesh call, reset per submesh.
    bool edgeSet = false;
    Vector3 edgeVertex{0, 0, 0};
    Vector2 edgeUV{0, 0};
    Plane edgePlane;
    // Whose placement the fragments take; empty means this object's own transform.
    Ref<Transform> parent;
    // Push strength; 0 takes GameSettings.explodeForce on first use.
    float explodeForce = 0;
    // The mesh to slice, cached by GetMesh.
    MeshPtr originalMesh;

    Transform* Parent() const;
    float ExplodeForce();

    // The mesh this slicer cuts: the object's own mesh filter's, cached. Never modified.
    virtual MeshPtr GetMesh();
    // The fragments' material: the object's own copy of its renderer's material.
    virtual MaterialPtr GetMaterial();

    // Slices the mesh, creates the fragments and starts their disappearance. The caller removes
    // the sliced object itself. Does nothing without a mesh to slice.
    // `destroyScale` divides the fragments' scale (a value of 0 or less counts as 1).
    void DestroyMesh(float destroyScale);

    // The part of `original` on one side of `plane` (positive side when `left`), with its cap.
    // The result may be invalid (empty) when nothing of `original` lies on that side.
    PartPtr GenerateMesh(const PartMesh& original, const Plane& plane, bool left);
    // Both sides of `plane` at once into two empty parts, exactly as GenerateMesh(original,
    // plane, true) and GenerateMesh(original, plane, false) give them, but testing and cutting
    // each triangle once. The cutting passes use it.
    void Split(const PartMesh& original, const Plane& plane, PartMesh& positive, PartMesh& negative);
    // One segment of the cap over the cut: the first segment of a submesh only anchors the fan.
    void AddEdge(int subMesh, PartMesh& partMesh, const Vector3& normal, const Vector3& vertex1, const Vector3& vertex2,
                 const Vector2& uv1, const Vector2& uv2);

    // The whole-mesh part that the first pass cuts (triangles with indices outside the vertex
    // list are left out; missing normals and texture coordinates read as zero).
    PartPtr MakeMainPart(const Mesh& mesh);
    // Runs the cutting passes on `parts` in place. Each plane goes through the centre of its
    // part's box with a direction from `direction`, or uniformly random from the shared
    // generator when none is given.
    void CutParts(std::vector<PartPtr>& parts, const std::function<Vector3()>& direction = {});
    // Hands a part's buffers back for reuse by later slicing.
    static void Recycle(PartPtr part);
    static PartPtr NewPart();

private:
    // Cap fan state of one side of a cut.
    struct CapFan {
        bool set = false;
        Vector3 vertex{0, 0, 0};
        Vector2 uv{0, 0};
        Plane plane;
    };
    static void AddCapSegment(CapFan& fan, int subMesh, PartMesh& partMesh, const Vector3& normal,
                              const Vector3& vertex1, const Vector3& vertex2, const Vector2& uv1, const Vector2& uv2);
};

// Convenience for the slicer's tests and tools: the plane through `point` with the direction
// `direction` (normalised; zero stays zero).
Plane PlaneThrough(const Vector3& point, const Vector3& direction);
// The ray test: the distance along the unit direction `u` from `o` to the plane; 0 when the ray
// runs (approximately) parallel to it. The cut finds the same point on an edge from its ends'
// signed distances (fraction da / (da - db)), which needs neither the edge's length nor a
// parallel case: a cut edge always has one end on each side.
float PlaneRayDistance(const Plane& plane, const Vector3& o, const Vector3& u);
