#include "content/LevelLint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Footprints in the horizontal plane (x, z): convex quadrilaterals, corners in order.
struct Quad {
    Vector2 p[4];
};

Quad Footprint(float cx, float cz, float sx, float sz, float angleDeg) {
    // Clockwise seen from above about +y, as the level's transforms turn.
    float a = angleDeg * Mathf::Deg2Rad;
    float c = std::cos(a), s = std::sin(a);
    Vector2 ux(c * sx * 0.5f, -s * sx * 0.5f);  // the box's +x edge in (x, z)
    Vector2 uz(s * sz * 0.5f, c * sz * 0.5f);   // its +z edge
    Vector2 o(cx, cz);
    return Quad{{o - ux - uz, o + ux - uz, o + ux + uz, o - ux + uz}};
}

Quad BoxQuad(const LevelBox& b) { return Footprint(b.center.x, b.center.z, b.size.x, b.size.z, b.angle); }

void Project(const Quad& q, const Vector2& axis, float& lo, float& hi) {
    lo = hi = q.p[0].x * axis.x + q.p[0].y * axis.y;
    for (int i = 1; i < 4; ++i) {
        float d = q.p[i].x * axis.x + q.p[i].y * axis.y;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// Separating axes: overlap deeper than `slack` on every edge normal of both quads.
bool Overlap(const Quad& a, const Quad& b, float slack = 0.02f) {
    const Quad* quads[2] = {&a, &b};
    for (const Quad* q : quads) {
        for (int i = 0; i < 4; ++i) {
            Vector2 e = q->p[(i + 1) % 4] - q->p[i];
            Vector2 n(-e.y, e.x);
            float len = std::sqrt(n.x * n.x + n.y * n.y);
            if (len <= 0) continue;
            n = n / len;
            float alo, ahi, blo, bhi;
            Project(a, n, alo, ahi);
            Project(b, n, blo, bhi);
            if (ahi - blo <= slack || bhi - alo <= slack) return false;
        }
    }
    return true;
}

// Every corner of `inner` inside `outer` (with a small tolerance).
bool Inside(const Quad& inner, const LevelBox& outer) {
    float a = outer.angle * Mathf::Deg2Rad;
    float c = std::cos(a), s = std::sin(a);
    for (const Vector2& p : inner.p) {
        float dx = p.x - outer.center.x, dz = p.y - outer.center.z;
        float lx = dx * c - dz * s, lz = dx * s + dz * c;  // into the box's own axes
        if (std::fabs(lx) > outer.size.x * 0.5f + 0.01f || std::fabs(lz) > outer.size.z * 0.5f + 0.01f) return false;
    }
    return true;
}

// The ground an object covers on its way from where it starts to the death line: its x extent
// from the death line's far edge up to its own far edge.
Quad Sweep(const Quad& q, float stopZ) {
    float minX = q.p[0].x, maxX = q.p[0].x, maxZ = q.p[0].y, minZ = q.p[0].y;
    for (const Vector2& p : q.p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y);
        maxZ = std::max(maxZ, p.y);
    }
    float lowZ = std::min(stopZ, minZ);
    return Quad{{Vector2(minX, lowZ), Vector2(maxX, lowZ), Vector2(maxX, maxZ), Vector2(minX, maxZ)}};
}

struct Placed {
    std::string field;
    Quad quad;
    bool solid;  // blocks and turtles: they may not overlap one another
};

std::string Fmt(const char* format, float a, float b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

}  // namespace

std::vector<LintFinding> LintLevel(const LevelData& level, const LevelObjectSizes& sizes) {
    std::vector<LintFinding> out;
    auto error = [&](const std::string& field, const std::string& text) {
        out.push_back({LintSeverity::Error, field, text});
    };

    std::vector<Placed> objects;
    for (size_t i = 0; i < level.blocks.size(); ++i) {
        const LevelBlock& b = level.blocks[i];
        float s = sizes.block[static_cast<int>(b.type)];
        objects.push_back(
            {"blocks[" + std::to_string(i) + "]", Footprint(b.position.x, b.position.z, s, s, b.angle), true});
    }
    for (size_t i = 0; i < level.turtles.size(); ++i) {
        const LevelTurtle& t = level.turtles[i];
        objects.push_back({"turtles[" + std::to_string(i) + "]",
                           Footprint(t.position.x, t.position.z, sizes.turtle, sizes.turtle, t.angle), true});
    }
    const std::vector<LevelPickup>* pickups[2] = {&level.ammo, &level.coins};
    const char* pickupNames[2] = {"ammo", "coins"};
    for (int k = 0; k < 2; ++k) {
        for (size_t i = 0; i < pickups[k]->size(); ++i) {
            const Vector3& p = (*pickups[k])[i].position;
            objects.push_back({std::string(pickupNames[k]) + "[" + std::to_string(i) + "]",
                               Footprint(p.x, p.z, sizes.pickup, sizes.pickup, 0), false});
        }
    }

    // Blocks and turtles on top of each other: balls see one, the split halves jam.
    for (size_t i = 0; i < objects.size(); ++i)
        for (size_t j = i + 1; j < objects.size(); ++j)
            if (objects[i].solid && objects[j].solid && Overlap(objects[i].quad, objects[j].quad))
                error(objects[j].field, "overlaps " + objects[i].field);

    // The contents move toward the death line while the walls stay: whatever starts inside a
    // wall, or meets one on the way, slides through it.
    float stopZ = level.deathLine.center.z + level.deathLine.size.z * 0.5f;
    for (const Placed& o : objects) {
        Quad path = Sweep(o.quad, stopZ);
        for (size_t w = 0; w < level.walls.size(); ++w) {
            Quad wall = BoxQuad(level.walls[w]);
            std::string name = "walls[" + std::to_string(w) + "]";
            if (Overlap(o.quad, wall))
                error(o.field, "lies inside " + name);
            else if (Overlap(path, wall))
                error(o.field, "its path toward the death line crosses " + name);
        }
        if (!Inside(o.quad, level.arena)) {
            Vector2 c = (o.quad.p[0] + o.quad.p[2]) * 0.5f;
            error(o.field, Fmt("at (%.2f, %.2f) is not wholly inside the arena", c.x, c.y));
        }
    }
    if (!Inside(Footprint(level.cannonSpawn.x, level.cannonSpawn.z, 0.1f, 0.1f, 0), level.arena))
        error("cannonSpawn", "is outside the arena");
    if (level.blocks.empty() && level.turtles.empty())
        error("blocks", "the level has no block and no turtle to win by");
    return out;
}

std::vector<LintFinding> LintFraming(const LevelFraming& f) {
    std::vector<LintFinding> out;
    if (!f.known) return out;
    const float slack = 1.5f;  // pixels: rounding of the projection
    std::string screen = " on a " + std::to_string(f.screenWidth) + "x" + std::to_string(f.screenHeight) + " screen";
    if (f.arena[0] < -slack || f.arena[1] < -slack || f.arena[2] > f.screenWidth + slack ||
        f.arena[3] > f.screenHeight + slack)
        out.push_back({LintSeverity::Error, "arena",
                       "is drawn partly outside the screen" + screen + Fmt(" (x %.0f..%.0f", f.arena[0], f.arena[2]) +
                           Fmt(", y %.0f..%.0f)", f.arena[1], f.arena[3])});
    else if (f.hudBottom > 0 && f.arena[3] > f.hudBottom + slack)
        out.push_back({LintSeverity::Error, "arena",
                       "is drawn partly under the top bar" + screen +
                           Fmt(" (its far edge at y %.0f, the bar from y %.0f)", f.arena[3], f.hudBottom)});
    return out;
}

std::string FormatFinding(const std::string& file, const LintFinding& f) {
    return file + ": " + f.field + ": " + f.text;
}
