// The slicer's mesh work: sides of a cut, cut points, caps, boxes, and the four passes on
// closed meshes.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>

#include "destruction/MeshDestroy.h"
#include "destruction/PartMesh.h"
#include "platform/core/Random.h"
#include "SliceTestSupport.h"

using namespace slicetest;
using PartPtr = MeshDestroy::PartPtr;

namespace {

// A part holding the given triangles as they stand (one submesh).
PartPtr PartOf(const std::vector<Vector3>& points, const std::vector<Vector3>& normals = {},
               const std::vector<Vector2>& uvs = {}) {
    // Builds a mesh without shared corners: each three points in a row form one triangle. Normals
    // and texture coordinates may be left empty, and MakeMainPart then fills them up to the vertex
    // count.
    Mesh mesh;
    mesh.vertices = points;
    mesh.normals = normals;
    mesh.uv = uvs;
    std::vector<int> triangles;
    // Six points give the indices 0 to 5, which are the triangles 0, 1, 2 and 3, 4, 5.
    for (int i = 0; i < int(points.size()); ++i) triangles.push_back(i);
    mesh.SetTriangles(triangles, 0);
    MeshDestroy slicer;
    return slicer.MakeMainPart(mesh);
}

// The plane y = 0 with its normal up, so the positive side is above it and the negative side
// below.
const Plane Ground = PlaneThrough(Vector3(0), Vector3(0, 1, 0));

// Stricter than ==, since 0 and -0 count as different. It is used where two ways of cutting must
// do the same arithmetic, not merely come close.
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }

// Runs the whole set of passes on a fresh slicer. With no direction given, CutParts draws random
// ones, so callers that leave it out seed Random first.
std::vector<PartPtr> Slice(const Mesh& mesh, const std::function<Vector3()>& direction = {}) {
    MeshDestroy slicer;
    std::vector<PartPtr> parts;
    parts.push_back(slicer.MakeMainPart(mesh));
    slicer.CutParts(parts, direction);
    return parts;
}

}  // namespace

// A corner at distance zero counts as negative. None of these triangles reaches above the plane,
// so each must go whole to the negative side, with no cut and no sliver on the positive side.
TEST(SliceSides, PointsOnThePlaneBelongToTheNegativeSide) {
    struct Case {
        const char* what;
        std::vector<Vector3> triangle;
    };
    const Case cases[] = {
        {"lying in the plane", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}},
        {"two corners on it, one below", {{0, 0, 0}, {1, 0, 0}, {0, -1, 1}}},
        {"one corner on it, two below", {{0, 0, 0}, {1, -1, 0}, {0, -1, 1}}},
    };
    MeshDestroy slicer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Five copies: the fast form tests four triangles at a time, then the rest one by one.
        std::vector<Vector3> copies;
        // Five triangles make one full group of four and a rest of one, so both branches of the
        // fast form see the same case.
        for (int k = 0; k < 5; ++k) copies.insert(copies.end(), c.triangle.begin(), c.triangle.end());
        PartPtr part = PartOf(copies);
        // The plain form, one side at a time, and the fast form, both sides in one pass.
        PartPtr plainPositive = slicer.GenerateMesh(*part, Ground, true);
        PartPtr plainNegative = slicer.GenerateMesh(*part, Ground, false);
        MeshDestroy::PartMesh fastPositive, fastNegative;
        slicer.Split(*part, Ground, fastPositive, fastNegative);
        // Pairs the results of both forms as plain pointers so that one loop checks them alike.
        // The parts themselves stay owned by the variables above.
        const std::pair<const MeshDestroy::PartMesh*, const MeshDestroy::PartMesh*> forms[] = {
            {plainPositive.get(), plainNegative.get()}, {&fastPositive, &fastNegative}};
        for (const auto& [positive, negative] : forms) {
            // The address tells which form is being checked, because the two results should hold
            // the same data.
            SCOPED_TRACE(positive == &fastPositive ? "fast" : "plain");
            EXPECT_FALSE(positive->IsValide());
            ASSERT_TRUE(negative->IsValide());
            ASSERT_EQ(negative->Vertices.size(), copies.size());
            // All 15 corners must come through bit for bit and in order, which shows that no
            // corner was replaced by a computed cut point.
            for (size_t i = 0; i < copies.size(); ++i) EXPECT_TRUE(SameBits(negative->Vertices[i], copies[i]));
        }
    }
}

TEST(SliceSides, OneKeptCornerGivesOneTriangleAndTheOtherSideTwoWithTheSameCutPoints) {
    // A one unit above the plane, B and C three below: both cuts at a quarter of the edge.
    const std::vector<Vector3> points{{0, 1, 0}, {4, -3, 0}, {0, -3, 4}};
    const std::vector<Vector3> normals{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    const std::vector<Vector2> uvs{{0, 0}, {1, 0}, {0, 1}};
    PartPtr part = PartOf(points, normals, uvs);
    MeshDestroy slicer;
    PartPtr top = slicer.GenerateMesh(*part, Ground, true);
    PartPtr bottom = slicer.GenerateMesh(*part, Ground, false);

    ASSERT_EQ(top->TriangleCount(), 1);     // A, P1, P2 (one cut segment makes no cap yet)
    ASSERT_EQ(bottom->TriangleCount(), 2);  // P1, B, C and P1, C, P2
    // The cut lies at 1 / (1 + 3) = 0.25 of each edge. From A (0, 1, 0) towards B (4, -3, 0) that
    // gives (1, 0, 0), and towards C (0, 0, 1). Vertex 0 is the kept corner A.
    const Vector3 P1 = top->Vertices[1], P2 = top->Vertices[2];
    EXPECT_TRUE(Vec::Approximately(P1, Vector3(1, 0, 0)));
    EXPECT_TRUE(Vec::Approximately(P2, Vector3(0, 0, 1)));
    // The bottom's corners run P1, B, C, P1, C, P2, so the cut points stand at 0, 3 and 5. They
    // must equal the top's to the last bit, or the two sides would no longer meet exactly along
    // the cut.
    EXPECT_TRUE(SameBits(bottom->Vertices[0], P1));
    EXPECT_TRUE(SameBits(bottom->Vertices[3], P1));
    EXPECT_TRUE(SameBits(bottom->Vertices[5], P2));
    // Normals and texture coordinates are interpolated at the quarter.
    EXPECT_TRUE(Vec::Approximately(top->Normals[1], Vector3(0.25f, 0.75f, 0)));
    // Three quarters of A's normal plus one quarter of C's. The result is not brought back to unit
    // length: this one is about 0.79 long.
    EXPECT_TRUE(Vec::Approximately(top->Normals[2], Vector3(0, 0.75f, 0.25f)));
    EXPECT_NEAR(top->UV[1].x, 0.25f, 1e-6f);
    EXPECT_NEAR(top->UV[2].y, 0.25f, 1e-6f);
    EXPECT_TRUE(SameBits(bottom->Normals[0], top->Normals[1]));
    EXPECT_EQ(bottom->UV[5], top->UV[2]);
}

// A cap is built as a fan: the first segment's start becomes the anchor, and each later segment
// adds one triangle from that anchor. The test feeds segments by hand to see the anchor, the
// winding and the rejected cases apart.
TEST(SliceCaps, FanClosesEachSegmentWithTheAnchorFacingTheCapNormal) {
    MeshDestroy slicer;
    MeshDestroy::PartMesh part;
    const Vector3 down(0, -1, 0);
    // The anchor (0, 0, 0) and its texture coordinate are kept in the slicer and not in the part.
    // That is why the part can be cleared below while the fan goes on.
    slicer.AddEdge(0, part, down, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector2(0), Vector2(1, 0));
    EXPECT_EQ(part._Verticies.size(), 0u) << "the first segment only anchors the fan";
    EXPECT_TRUE(slicer.edgeSet);

    // Given in either order, the triangle turns toward the cap normal.
    for (bool swapped : {false, true}) {
        // The same segment from both ends. Anchor, (1, 0, 0), (1, 0, 1) already faces down, while
        // the swapped order faces up and has to be turned round.
        const Vector3 v1 = swapped ? Vector3(1, 0, 1) : Vector3(1, 0, 0);
        const Vector3 v2 = swapped ? Vector3(1, 0, 0) : Vector3(1, 0, 1);
        part.Clear();
        slicer.AddEdge(0, part, down, v1, v2, Vector2(1, 0), Vector2(1, 1));
        ASSERT_EQ(part._Verticies.size(), 3u);
        // The cross product of two edges points the way the triangle faces. For the first order it
        // is (1, 0, 0) x (1, 0, 1) = (0, -1, 0), along the cap normal.
        const Vector3 face =
            glm::cross(part._Verticies[1] - part._Verticies[0], part._Verticies[2] - part._Verticies[0]);
        EXPECT_LT(face.y, 0);
        EXPECT_EQ(part._Normals[0], down);
        EXPECT_EQ(part._UVs[0], Vector2(0));  // the anchor's coordinate comes first
    }

    // Segments in line with the anchor or of no length span no plane: nothing is added.
    part.Clear();
    // Three ways to get a triangle without area: a segment on one line with the anchor, a segment
    // starting at the anchor, and one whose ends coincide. Their cross product is zero, so no
    // facing could be worked out.
    slicer.AddEdge(0, part, down, Vector3(2, 0, 0), Vector3(3, 0, 0), Vector2(0), Vector2(0));
    slicer.AddEdge(0, part, down, Vector3(0, 0, 0), Vector3(0, 0, 1), Vector2(0), Vector2(0));
    slicer.AddEdge(0, part, down, Vector3(1, 0, 1), Vector3(1, 0, 1), Vector2(0), Vector2(0));
    EXPECT_EQ(part._Verticies.size(), 0u);
}

TEST(SliceCaps, BoxCutThroughTheMiddleGivesTwoClosedHalvesCappedIntoTheCut) {
    auto box = MakeBox();
    MeshDestroy slicer;
    PartPtr whole = slicer.MakeMainPart(*box);
    // The normal leans along all three axes, so no side of the box is parallel to the cut. A
    // triangle that carries the cap normal can then only belong to the cap.
    const Plane tilted = PlaneThrough(Vector3(0.1f, 0.05f, 0), Vector3(0.3f, 1, 0.2f));
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "positive side" : "negative side");
        PartPtr half = slicer.GenerateMesh(*whole, tilted, left);
        const auto triangles = TrianglesOf(*half);
        EXPECT_EQ(OpenEdges(triangles), 0);
        // The box has volume 1 and the plane passes near its middle, so both halves must be
        // sizeable. A half turned inside out would come out negative and fail as well.
        EXPECT_GT(Volume(triangles), 0.2);
        // A cap faces out of its own half. The positive half lies on the side the plane normal
        // points to, so its cap looks the opposite way.
        const Vector3 capNormal = left ? -tilted.normal : tilted.normal;
        int caps = 0;
        // Parts keep three vertices of their own per triangle, so the first corner's normal is
        // enough to sort out the cap triangles.
        for (size_t i = 0; i < half->Normals.size(); i += 3) {
            if (half->Normals[i] != capNormal) continue;
            ++caps;
            const Vector3 face =
                glm::cross(half->Vertices[i + 1] - half->Vertices[i], half->Vertices[i + 2] - half->Vertices[i]);
            // The stored normal and the winding must agree, otherwise the cap would be lit from
            // one side and visible from the other.
            EXPECT_GT(glm::dot(face, capNormal), 0);
        }
        // Without this the loop would also pass on a half that has no cap at all.
        EXPECT_GE(caps, 1);
    }
    const double total = Volume(TrianglesOf(*slicer.GenerateMesh(*whole, tilted, true))) +
                         Volume(TrianglesOf(*slicer.GenerateMesh(*whole, tilted, false)));
    EXPECT_NEAR(total, 1.0, 1e-5);
}

TEST(SliceBounds, PieceBoxesAlwaysContainTheMeshOrigin) {
    auto box = MakeBox(Vector3(5, 5, 5));
    MeshDestroy slicer;
    PartPtr whole = slicer.MakeMainPart(*box);
    EXPECT_TRUE(Vec::Approximately(whole->Bounds.center, Vector3(5, 5, 5)));  // the mesh's own box
    // The kept half really spans 5 to 5.5 in x, but the box of a cut piece also takes in the
    // origin, so its lower corner becomes (0, 0, 0).
    PartPtr half = slicer.GenerateMesh(*whole, PlaneThrough(Vector3(5, 5, 5), Vector3(1, 0, 0)), true);
    EXPECT_TRUE(Vec::Approximately(half->Bounds.Min(), Vector3(0, 0, 0)));
    // The next cut goes through the box's centre, which is now at x = 2.75 and no longer at 5.25
    // inside the piece. The test of missed planes further down builds on this.
    EXPECT_TRUE(Vec::Approximately(half->Bounds.Max(), Vector3(5.5f, 5.5f, 5.5f)));
}

TEST(SlicePasses, FourPassesThroughEveryPieceGiveSixteenClosedFragments) {
    auto box = MakeBox();
    const Vector3 directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    int drawn = 0;
    // One direction per pass: pass p cuts 2^p parts.
    auto parts = Slice(*box, [&] {
        // Passes cut 1, 2, 4 and 8 parts. Draw 0 therefore belongs to pass 0, draws 1 and 2 to
        // pass 1, draws 3 to 6 to pass 2, and the remaining eight to pass 3.
        int pass = drawn < 1 ? 0 : drawn < 3 ? 1 : drawn < 7 ? 2 : 3;
        ++drawn;
        return directions[pass];
    });
    // 1 + 2 + 4 + 8: one direction for each part in each pass, as long as no plane misses.
    EXPECT_EQ(drawn, 15);
    ASSERT_EQ(parts.size(), 16u);
    double total = 0;
    for (const auto& part : parts) {
        const auto triangles = TrianglesOf(*part);
        EXPECT_EQ(OpenEdges(triangles), 0);
        const double v = Volume(triangles);
        // The three axis cuts leave eight cubes of 1/8. A plane through a cube's centre halves it
        // whatever its tilt, so the diagonal pass gives pieces of 1/16 each.
        EXPECT_NEAR(v, 1.0 / 16, 1e-5);
        total += v;
    }
    EXPECT_NEAR(total, 1.0, 1e-5);
}

TEST(SlicePasses, APlaneThatMissesAPieceCarriesItOnOnce) {
    // Away from the origin the piece boxes grow toward it, so after the first cut the planes
    // (always across x here) pass beside the pieces.
    auto box = MakeBox(Vector3(5, 5, 5));
    // The first plane, at x = 5, halves the box. The halves' boxes then span 0 to 5.5 and 0 to 5,
    // with centres at 2.75 and 2.5, while the pieces themselves begin at 5 and 4.5.
    auto parts = Slice(*box, [] { return Vector3(1, 0, 0); });
    // A missed piece lies wholly on one side. The empty side is dropped and the other goes on, so
    // the count stays at two through the three later passes.
    ASSERT_EQ(parts.size(), 2u);
    for (const auto& part : parts) {
        EXPECT_EQ(OpenEdges(TrianglesOf(*part)), 0);
        EXPECT_NEAR(Volume(TrianglesOf(*part)), 0.5, 1e-4);
    }
}

// The directions are random here, so the number and size of the pieces are not known ahead. Only
// what holds for any cut is checked: finite numbers, closed surfaces and an unchanged total
// volume.
TEST(SlicePasses, RandomCutsOfClosedMeshesKeepEveryFragmentClosedAndTheVolume) {
    struct Case {
        const char* what;
        std::shared_ptr<Mesh> mesh;
        int seeds;
    };
    const Case cases[] = {
        {"box", MakeBox(Vector3(0, 0.5f, 0)), 30},
        {"tall box", MakeBox(Vector3(0), Vector3(0.5f, 2, 0.5f)), 10},
        {"sphere", MakeSphere(8, 12), 6},
    };
    for (const Case& c : cases) {
        const double volume = Volume(TrianglesOf(*c.mesh));
        for (int seed = 1; seed <= c.seeds; ++seed) {
            SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
            // Seeded per round, so a failure can be repeated from the seed shown in the trace.
            Random::Seed(seed);
            auto parts = Slice(*c.mesh);
            ASSERT_GE(parts.size(), 1u);
            ASSERT_LE(parts.size(), 16u);
            double total = 0;
            for (const auto& part : parts) {
                // Checked first and fatal, because a NaN would make the edge and volume results
                // below meaningless.
                ASSERT_TRUE(AllFinite(*part));
                const auto triangles = TrianglesOf(*part);
                EXPECT_EQ(OpenEdges(triangles), 0);
                const double v = Volume(triangles);
                // A very thin sliver may round to just below zero. Anything clearly negative would
                // be a piece turned inside out.
                EXPECT_GT(v, -1e-6);
                total += v;
            }
            EXPECT_NEAR(total, volume, volume * 1e-4);
        }
    }
}

TEST(SliceDegenerate, FlatAndNeedleMeshesNeverGiveNaN) {
    struct Case {
        const char* what;
        std::vector<Vector3> points;
    };
    // The points are used three at a time. The quad lies in one plane, the needle's corners all
    // lie on one line, the third case has a single place for all corners, and the last repeats a
    // corner in each triangle. No shape encloses a volume, so only finiteness can be asked for.
    const Case cases[] = {
        {"flat quad", {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, 1}, {1, 0, -1}}},
        {"needle", {{0, -1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, -1, 0}}},
        {"one point", {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}}},
        {"repeated corners", {{0, -1, 0}, {0, -1, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 0}, {0, -1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Normals and texture coordinates are not set, so the filled-in values go through the cuts
        // as well.
        Mesh mesh;
        mesh.vertices = c.points;
        std::vector<int> triangles;
        for (int i = 0; i < int(c.points.size()); ++i) triangles.push_back(i);
        mesh.SetTriangles(triangles, 0);
        // Several seeds turn the planes differently against the same flat shape, since one lucky
        // direction could miss the trouble.
        for (int seed = 1; seed <= 5; ++seed) {
            Random::Seed(seed);
            for (const auto& part : Slice(mesh)) EXPECT_TRUE(AllFinite(*part));
        }
    }
}

TEST(SliceInput, BrokenIndicesAndMissingAttributesAreLeftOut) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, -1}};  // fewer than the vertices
    // Three index triples: 0, 1, 2 is valid, 0, 7, 1 points past the three vertices, and -1, 0, 1
    // is negative. A triple with one bad index is dropped as a whole, which leaves one triangle.
    mesh.SetTriangles({0, 1, 2, 0, 7, 1, -1, 0, 1}, 0);
    MeshDestroy slicer;
    PartPtr part = slicer.MakeMainPart(mesh);
    EXPECT_EQ(part->TriangleCount(), 1);
    // Normals and texture coordinates are brought to one per vertex, so later steps can read all
    // three lists with the same index.
    EXPECT_EQ(part->Normals.size(), 3u);
    EXPECT_EQ(part->UV.size(), 3u);
    Random::Seed(3);
    // A lone triangle is an open surface, so closedness and volume are not tested, only that
    // cutting it gives finite numbers.
    for (const auto& piece : Slice(mesh)) EXPECT_TRUE(AllFinite(*piece));
}

TEST(SlicePasses, SplittingBothSidesAtOnceGivesWhatEachSideAloneGives) {
    auto sphere = MakeSphere(8, 12);
    auto box = MakeBox(Vector3(0.2f, 0, 0));
    MeshDestroy slicer;
    // Seeded once ahead of both meshes, so the 40 planes are repeatable and the box gets other
    // planes than the sphere.
    Random::Seed(11);
    for (const auto& mesh : {sphere, box}) {
        PartPtr whole = slicer.MakeMainPart(*mesh);
        for (int cut = 0; cut < 20; ++cut) {
            // The point stays within 0.4 of the origin and the direction is free, so the planes
            // pass near the middle of both meshes at any tilt.
            const Plane plane = PlaneThrough(Random::InsideUnitSphere() * 0.4f, Random::OnUnitSphere());
            MeshDestroy::PartMesh positive, negative;
            slicer.Split(*whole, plane, positive, negative);
            PartPtr left = slicer.GenerateMesh(*whole, plane, true);
            PartPtr right = slicer.GenerateMesh(*whole, plane, false);
            // Pairs each side of the joint split with the same side made alone. The pointers are
            // only borrowed from the four parts above.
            for (auto [one, other] : {std::pair{&positive, left.get()}, std::pair{&negative, right.get()}}) {
                // Validity and size are fatal checks and come first, because the loop reads both
                // parts with one index.
                ASSERT_EQ(one->IsValide(), other->IsValide());
                ASSERT_EQ(one->Vertices.size(), other->Vertices.size());
                for (size_t i = 0; i < one->Vertices.size(); ++i) {
                    ASSERT_TRUE(SameBits(one->Vertices[i], other->Vertices[i]));
                    ASSERT_TRUE(SameBits(one->Normals[i], other->Normals[i]));
                    ASSERT_EQ(one->UV[i], other->UV[i]);
                }
                // The index lists are compared submesh by submesh, so a triangle filed under the
                // wrong submesh fails even when the vertices match.
                EXPECT_EQ(one->Triangles, other->Triangles);
                EXPECT_TRUE(SameBits(one->Bounds.center, other->Bounds.center));
            }
        }
    }
}

TEST(SlicePasses, FourPassesGiveWhatCuttingOneSideAtATimeGivesInEverySubmesh) {
    // The passes against the plain form: every part cut by GenerateMesh once per side, with the
    // same planes. The sphere's triangles are dealt in bands to submeshes 0 and 2 (1 stays
    // empty), so that cuts leave some submeshes of a side empty, before others or last.
    auto banded = std::make_shared<Mesh>(*MakeSphere(8, 12));
    const std::vector<int> all = banded->AllTriangles();
    std::vector<int> lists[3];
    // j / 3 is the triangle's number and a band is twelve triangles: 0 to 11 go to submesh 0, 12
    // to 23 to submesh 2, 24 to 35 to submesh 0 again.
    for (size_t j = 0; j + 2 < all.size(); j += 3)
        lists[(j / 3 / 12) % 2 == 0 ? 0 : 2].insert(lists[(j / 3 / 12) % 2 == 0 ? 0 : 2].end(), all.begin() + j,
                                                    all.begin() + j + 3);
    // Submesh 1 is set with an empty list, which keeps a gap between the two filled ones.
    for (int s = 0; s < 3; ++s) banded->SetTriangles(lists[s], s);
    const std::shared_ptr<Mesh> meshes[] = {banded, MakeBox(Vector3(0.3f, 0.1f, 0))};

    for (const auto& mesh : meshes) {
        for (int seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(seed);
            Random::Seed(seed);
            std::vector<Vector3> directions;
            // Fifteen is the most that four passes can use. They are drawn ahead so that the
            // reference and CutParts get the same directions in the same order.
            for (int i = 0; i < 15; ++i) directions.push_back(Random::OnUnitSphere());
            MeshDestroy slicer;

            std::vector<PartPtr> expected;
            expected.push_back(slicer.MakeMainPart(*mesh));
            size_t drawn = 0;
            // The reference result, worked out by plain cutting: each pass replaces the list of
            // parts with their valid sides.
            for (int pass = 0; pass < MeshDestroy::CutPasses; ++pass) {
                std::vector<PartPtr> next;
                for (const PartPtr& part : expected) {
                    // The plane goes through the centre of the part's box, not of its geometry.
                    // at() throws if more directions are asked for than were drawn.
                    const Plane plane = PlaneThrough(part->Bounds.center, directions.at(drawn++));
                    // Positive side first. This order decides where a piece stands in the list,
                    // and so which direction it gets in the next pass.
                    for (bool left : {true, false}) {
                        PartPtr side = slicer.GenerateMesh(*part, plane, left);
                        // An empty side is left out, so a part that the plane misses goes on once.
                        if (side->IsValide()) next.push_back(std::move(side));
                    }
                }
                // The next pass sees only the pieces of this one; the parts they were cut from are
                // released with the old list.
                expected.swap(next);
            }

            size_t given = 0;
            std::vector<PartPtr> parts;
            parts.push_back(slicer.MakeMainPart(*mesh));
            slicer.CutParts(parts, [&] { return directions.at(given++); });
            // Equal counts show that CutParts also takes one direction per part and pass,
            // including parts that are then missed.
            EXPECT_EQ(given, drawn);
            ASSERT_EQ(parts.size(), expected.size());
            for (size_t p = 0; p < parts.size(); ++p) {
                SCOPED_TRACE(p);
                const auto &one = *parts[p], &other = *expected[p];
                ASSERT_EQ(one.Vertices.size(), other.Vertices.size());
                for (size_t i = 0; i < one.Vertices.size(); ++i) {
                    ASSERT_TRUE(SameBits(one.Vertices[i], other.Vertices[i]));
                    ASSERT_TRUE(SameBits(one.Normals[i], other.Normals[i]));
                    ASSERT_EQ(one.UV[i], other.UV[i]);
                }
                EXPECT_EQ(one.Triangles, other.Triangles);
                // A box differing in its last bit would move the next plane, so the boxes are held
                // to the same exactness as the vertices.
                EXPECT_TRUE(SameBits(one.Bounds.center, other.Bounds.center));
                EXPECT_TRUE(SameBits(one.Bounds.extents, other.Bounds.extents));
            }
        }
    }
}
