/*
 * Draws a small scene with the GL backend, reads the picture back and saves it as a PNG. Each test
 * opens its surface, adds a camera and meshes, and runs one frame before ReadPixels, because that
 * frame fills the picture. The result rests on the readback and, with the overlay, on the
 * draw-call count; pixel values are not compared.
 */
#include "GlFixture.h"

#include "platform/render/Image.h"

// Builds a unit cube centred on the origin: every corner lies at plus or minus 0.5. Faces share no
// vertices, since each needs its own normal and uv, so there are 24 vertices and 36 indices.
// RenderGlTest.cpp uses it too, so it can't become file-local.
MeshPtr TestCube() {
    auto mesh = std::make_shared<Mesh>();
    const Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<int> tris;
    for (const Vector3& normal : n) {
        // Two axes spanning the face; the triangles run clockwise seen from outside, the
        // front-face winding of the left-handed world.
        Vector3 u = std::abs(normal.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 v = glm::cross(normal, u);
        int base = static_cast<int>(mesh->vertices.size());
        const Vector2 c[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const Vector2& k : c) {
            mesh->vertices.push_back((normal + u * k.x + v * k.y) * 0.5f);
            mesh->normals.push_back(normal);
            mesh->uv.push_back(Vector2(k.x * 0.5f + 0.5f, k.y * 0.5f + 0.5f));
        }
        // Offsets by base pick this face's own four corners; the third face starts at 8 and gives
        // 8, 10, 9, 8, 11, 10.
        for (int t : {0, 2, 1, 0, 3, 2}) tris.push_back(base + t);
    }
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(tris, 0);
    mesh->RecalculateBounds();
    return mesh;
}

class GlSmokeTest : public GlFixture {};

TEST_F(GlSmokeTest, DrawsACubeOffscreen) {
    Open(320, 480);
    AddCamera({0, 4, -6}, {30, 0, 0});
    AddMesh("Cube", TestCube(), Color(0.9f, 0.3f, 0.2f), {0, 0.5f, 0});
    engine.RunFrames(1);
    Image img;
    ASSERT_TRUE(render->ReadPixels(img));
    img.WritePng("/tmp/rt/smoke.png");
}

class Overlay : public Draw2DSource {
public:
    void CollectDraw2D(DrawList2D& out) override {
        Draw2DCommand r;
        r.shape = Draw2DShape::RoundedRect;
        r.origin = {20, 380};
        r.axisX = {280, 0};
        r.axisY = {0, 80};
        r.cornerRadius = 24;
        r.color = Color(1, 0.8f, 0.2f, 0.95f);
        out.commands.push_back(r);
        Draw2DCommand t;
        t.shape = Draw2DShape::Text;
        t.origin = {20, 380};
        t.axisX = {280, 0};
        t.axisY = {0, 80};
        t.fontSize = 40;
        t.bold = true;
        t.color = Color(0.2f, 0.1f, 0.3f, 1);
        out.SetText(t, "Level 12");
        out.commands.push_back(t);
        Draw2DCommand c;
        c.shape = Draw2DShape::Circle;
        c.origin = {30, 30};
        c.axisX = {60, 0};
        c.axisY = {0, 60};
        c.outlineWidth = 6;
        c.color = Color(1, 1, 1, 1);
        out.commands.push_back(c);
        Draw2DCommand p = c;
        p.origin = {110, 30};
        // The copy brings the ring's outline width of 6 along, so it is reset for the pie.
        p.outlineWidth = 0;
        p.fill = Draw2DFill::Radial360;
        p.fillAmount = 0.7f;
        p.color = Color(0.3f, 0.9f, 0.5f, 1);
        out.commands.push_back(p);
    }
};

TEST_F(GlSmokeTest, DrawsTheOverlay) {
    Open(320, 480);
    AddCamera({0, 4, -6}, {30, 0, 0});
    AddMesh("Cube", TestCube(), Color(0.9f, 0.3f, 0.2f), {0, 0.5f, 0});
    AddMesh("Floor", TestCube(), Color(0.5f, 0.6f, 0.7f), {0, -0.5f, 0}, {8, 1, 12});
    Overlay overlay;
    Draw2D::AddSource(&overlay);
    engine.RunFrames(1);
    // The source was registered by address and is a local, so it is taken out before the test
    // returns.
    Draw2D::RemoveSource(&overlay);
    Image img;
    ASSERT_TRUE(render->ReadPixels(img));
    img.WritePng("/tmp/rt/smoke2.png");
    EXPECT_LE(render->LastStats().drawCalls, 5);
}
