/*
 * Turns the JSON text of a level into a LevelData and refuses it when a required field is missing
 * or a value is out of range. Both loaders fetch the text, one from a plain path and one from the
 * content's levels folder, and hand it to ParseLevelData. That function walks the document with a
 * LevelParser, which reports a bad field and carries on, so the verdict on the fields falls once
 * at the end, from the error count. A level that passes is then flattened onto the floor to find
 * blocks, turtles and pickups whose way to the death line crosses a wall; these findings are
 * logged as warnings and do not refuse the level.
 */
#include "content/LevelData.h"

#include <cmath>
#include <cstdio>

#include "content/GameplayLooks.h"
#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Log.h"

namespace {

// The sane range of a level's numbers (docs/levels.md): coordinates and sizes in world units,
// angles in degrees.
constexpr float kMaxCoordinate = 1000;
// Applied to both signs, so a block, turtle or box may be turned by anything from -360 to 360
// degrees.
constexpr float kMaxAngle = 360;

// Typed field readers over one JsonReader. In each of them `key` is what is looked up, while
// `path` is the label shown in the message, such as "blocks[3].health". A reader that finds a
// fault reports it and returns normally, so one pass can list several faults; the caller has to
// ask Errors() before using the values.
class LevelParser {
public:
    explicit LevelParser(const std::string& source) : reader_(source) {}

    int Errors() const { return reader_.Errors(); }
    void Fail(const std::string& field, const std::string& what) { reader_.Error(field, what); }

    // The pointer returned points into `obj`, so it must not outlive the document. Null means the
    // fault has already been reported, and callers just return.
    const Json* Required(const Json& obj, const char* key, const std::string& path) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            Fail(path, "is missing");
            return nullptr;
        }
        return &*it;
    }

    // A number inside [min, max]; every number of a level has such a range (docs/levels.md).
    void Number(const Json& obj, const char* key, const std::string& path, float& out, float min, float max,
                bool required = true) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(path, "is missing");
            return;
        }
        if (!JsonReader::IsFloat(*it)) {
            Fail(path, "must be a number");
            return;
        }
        // The range is tested after rounding to float, so the stored value is the one that was
        // checked: 360.000001 becomes 360 and passes a limit of 360.
        float v = static_cast<float>(it->get<double>());
        // Written as a negated "inside" test so that a NaN, which fails both comparisons, is
        // refused too. On refusal `out` keeps the value it had.
        if (!(v >= min && v <= max)) {
            Fail(path, "must be " + JsonReader::Range(min, max));
            return;
        }
        out = v;
    }

    // Reads a whole number between -1000000 and 1000000; the limit also keeps the final cast
    // within the range of an int.
    void Integer(const Json& obj, const char* key, const std::string& path, int& out) {
        const Json* v = Required(obj, key, path);
        if (!v) return;
        // 3 and 3.0 are the same number in JSON (and to the schema's "integer").
        double d = v->is_number() ? v->get<double>() : 0.5;
        // A value that is not a number arrives here as 0.5, which differs from its floor of 0, so
        // wrong types and fractions share one message.
        if (!std::isfinite(d) || d != std::floor(d) || d < -1000000 || d > 1000000) {
            Fail(path, "must be a whole number");
            return;
        }
        out = static_cast<int>(d);
    }

    void Bool(const Json& obj, const char* key, const std::string& path, bool& out) {
        const Json* v = Required(obj, key, path);
        if (!v) return;
        if (!v->is_boolean()) {
            Fail(path, "must be true or false");
            return;
        }
        out = v->get<bool>();
    }

    void String(const Json& obj, const char* key, const std::string& path, std::string& out) {
        const Json* v = Required(obj, key, path);
        if (!v) return;
        if (!v->is_string() || v->get<std::string>().empty()) {
            Fail(path, "must be a non-empty string");
            return;
        }
        out = v->get<std::string>();
    }

    // `out` is already written when the range test runs, so a point that is too far away is still
    // stored; the reported error is what keeps it from being used.
    void Point(const Json& obj, const char* key, const std::string& path, Vector3& out) {
        const Json* v = Required(obj, key, path);
        if (!v) return;
        if (!JsonReader::ToVector3(*v, out)) {
            Fail(path, "must be a list of three numbers [x, y, z]");
            return;
        }
        if (std::fabs(out.x) > kMaxCoordinate || std::fabs(out.y) > kMaxCoordinate || std::fabs(out.z) > kMaxCoordinate)
            Fail(path, "must lie within " + std::to_string(static_cast<int>(kMaxCoordinate)) +
                           " units of the origin on every axis");
    }

    void Box(const Json& obj, const char* key, const std::string& path, LevelBox& out) {
        const Json* v = Required(obj, key, path);
        if (!v) return;
        BoxValue(*v, path, out);
    }

    // Separate from Box because the entries of "walls" are list items without a key of their own.
    // The size is read as a point, so it is also held to the coordinate limit on each axis.
    void BoxValue(const Json& v, const std::string& path, LevelBox& out) {
        if (!v.is_object()) {
            Fail(path, "must be an object with \"center\" and \"size\"");
            return;
        }
        Known(v, path, {"center", "size", "angle"});
        Point(v, "center", path + ".center", out.center);
        Point(v, "size", path + ".size", out.size);
        // Zero is refused as well: a size of [4, 0, 1] is a fault even though two axes are fine.
        if (!(out.size.x > 0 && out.size.y > 0 && out.size.z > 0))
            Fail(path + ".size", "must be positive on every axis");
        // The angle is optional; when it is left out, the box keeps the angle it was constructed
        // with.
        Number(v, "angle", path + ".angle", out.angle, -kMaxAngle, kMaxAngle, false);
    }

    // A list field; absent lists are faults too, so that a typo is not an empty level part.
    const Json* List(const Json& obj, const char* key) {
        const Json* v = Required(obj, key, key);
        if (!v) return nullptr;
        if (!v->is_array()) {
            Fail(key, "must be a list");
            return nullptr;
        }
        return v;
    }

    // Fields the format does not know are ignored with a warning: a misspelt optional field
    // ("angel") would otherwise vanish without a word.
    void Known(const Json& obj, const std::string& path, std::initializer_list<const char*> keys) {
        // Whether the value has to be an object is for the caller to report; here there is simply
        // nothing to list.
        if (!obj.is_object()) return;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known)
                Log::Warning(reader_.Source() + ": field '" + (path.empty() ? "" : path + ".") + it.key() +
                             "' is not a level field and is ignored");
        }
    }

    // Builds the label of a list item, counted from 0: the third wall is "walls[2]".
    static std::string Item(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

    bool Object(const Json& v, const std::string& path) {
        if (v.is_object()) return true;
        Fail(path, "must be an object");
        return false;
    }

    // The minimum is tested even after Integer has failed, in which case it judges the value the
    // caller passed in.
    void Health(const Json& obj, const std::string& path, int& out) {
        Integer(obj, "health", path, out);
        if (out < 1) Fail(path, "must be at least 1");
    }

private:
    JsonReader reader_;
};

}  // namespace

// The match is exact, including case, so "small" is refused. `out` is left alone when the name is
// unknown.
bool CubeTypeFromName(const std::string& name, CubeType& out) {
    if (name == "Small")
        out = CubeType::Small;
    else if (name == "Medium")
        out = CubeType::Medium;
    else if (name == "Large")
        out = CubeType::Large;
    else if (name == "Extra")
        out = CubeType::Extra;
    else
        return false;
    return true;
}

// Returns true only when no error was found, and writes `out` only then, so a caller's level
// survives a failed parse unchanged. Broken JSON and a root that is not an object end the parse at
// once, since there are no fields to go through.
bool ParseLevelData(const std::string& source, std::string_view text, LevelData& out) {
    Json json;
    std::string error;
    if (!ParseJson(text, json, &error)) {
        Log::Error(source + ": not valid JSON: " + error);
        return false;
    }
    LevelParser p(source);
    if (!json.is_object()) {
        p.Fail("(root)", "must be an object");
        return false;
    }
    // Filled in place of `out` so that a half-read level never reaches the caller.
    LevelData level;
    p.Known(json, "",
            {"$schema", "name", "isNonStop", "speed", "overrideCameraFOV", "cameraFOV", "cannonSpawn", "walls",
             "blocks", "turtles", "ammo", "coins", "deathLine", "preDeathZone", "arena", "style", "hint"});
    p.String(json, "name", "name", level.name);
    p.Bool(json, "isNonStop", "isNonStop", level.isNonStop);
    p.Number(json, "speed", "speed", level.speed, 0, 100);
    p.Bool(json, "overrideCameraFOV", "overrideCameraFOV", level.overrideCameraFOV);
    p.Number(json, "cameraFOV", "cameraFOV", level.cameraFOV, 1, 179);
    // Number accepts its limits, but a view angle of exactly 1 or 179 is not allowed, so the two
    // ends are ruled out here.
    if (level.cameraFOV <= 1 || level.cameraFOV >= 179)
        p.Fail("cameraFOV", "must be between 1 and 179 degrees, both excluded");
    p.Point(json, "cannonSpawn", "cannonSpawn", level.cannonSpawn);

    if (const Json* walls = p.List(json, "walls")) {
        for (size_t i = 0; i < walls->size(); ++i) {
            LevelBox box;
            p.BoxValue((*walls)[i], LevelParser::Item("walls", i), box);
            level.walls.push_back(box);
        }
    }
    if (const Json* blocks = p.List(json, "blocks")) {
        for (size_t i = 0; i < blocks->size(); ++i) {
            const Json& b = (*blocks)[i];
            std::string path = LevelParser::Item("blocks", i);
            // Skipping an entry shifts the later ones in level.blocks, which does no harm: the
            // error just reported means the list is thrown away.
            if (!p.Object(b, path)) continue;
            p.Known(b, path, {"type", "health", "position", "angle"});
            LevelBlock block;
            std::string type;
            p.String(b, "type", path + ".type", type);
            // An empty `type` means String has already reported the field, so the test avoids a
            // second message for the same fault.
            if (!type.empty() && !CubeTypeFromName(type, block.type))
                p.Fail(path + ".type", "must be \"Small\", \"Medium\", \"Large\" or \"Extra\"");
            p.Health(b, path + ".health", block.health);
            p.Point(b, "position", path + ".position", block.position);
            p.Number(b, "angle", path + ".angle", block.angle, -kMaxAngle, kMaxAngle, false);
            level.blocks.push_back(block);
        }
    }
    if (const Json* turtles = p.List(json, "turtles")) {
        for (size_t i = 0; i < turtles->size(); ++i) {
            const Json& t = (*turtles)[i];
            std::string path = LevelParser::Item("turtles", i);
            if (!p.Object(t, path)) continue;
            p.Known(t, path, {"health", "position", "angle"});
            LevelTurtle turtle;
            p.Health(t, path + ".health", turtle.health);
            p.Point(t, "position", path + ".position", turtle.position);
            p.Number(t, "angle", path + ".angle", turtle.angle, -kMaxAngle, kMaxAngle, false);
            level.turtles.push_back(turtle);
        }
    }
    // Both lists hold the same kind of entry and share one loop. The target is picked by the first
    // letter of the key, 'a' for ammo and anything else for coins, so another key added here would
    // need its own choice.
    const char* pickupLists[] = {"ammo", "coins"};
    for (const char* key : pickupLists) {
        const Json* list = p.List(json, key);
        if (!list) continue;
        for (size_t i = 0; i < list->size(); ++i) {
            std::string path = LevelParser::Item(key, i);
            if (!p.Object((*list)[i], path)) continue;
            p.Known((*list)[i], path, {"position"});
            LevelPickup pickup;
            p.Point((*list)[i], "position", path + ".position", pickup.position);
            (key[0] == 'a' ? level.ammo : level.coins).push_back(pickup);
        }
    }
    // "style" and "hint" may be absent, in which case the level keeps its defaults, but a value
    // that is present and wrong still counts as an error.
    if (json.contains("style")) {
        const Json& style = json["style"];
        if (!style.is_string() || (style.get<std::string>() != "normal" && style.get<std::string>() != "bonus"))
            p.Fail("style", "must be \"normal\" or \"bonus\"");
        else
            level.bonusStyle = style.get<std::string>() == "bonus";
    }
    if (json.contains("hint")) {
        if (!json["hint"].is_string() || json["hint"].get<std::string>().size() > 120)
            p.Fail("hint", "must be a text of at most 120 characters");
        else
            level.hint = json["hint"].get<std::string>();
    }
    p.Box(json, "deathLine", "deathLine", level.deathLine);
    p.Box(json, "preDeathZone", "preDeathZone", level.preDeathZone);
    p.Box(json, "arena", "arena", level.arena);

    if (p.Errors() > 0) return false;
    // Runs after the error check because the geometry needs complete positions and sizes. Its
    // findings are only logged, so a level with a blocked path still loads.
    for (const std::string& fault : FindPathsThroughWalls(level)) Log::Warning(source + ": " + fault);
    out = std::move(level);
    return true;
}

namespace {
// A rectangle on the floor (x, z): centre, half extents, turned `angle` degrees about +y
// (clockwise seen from above, so its x axis is (cos a, -sin a)).
struct Flat {
    // hx and hz are half sizes along the rectangle's own axes, before turning; the angle is in
    // degrees.
    float cx, cz, hx, hz, angle;
};

// Fills u and v with the rectangle's own x and z directions as unit vectors in floor coordinates
// (x, z). At 0 degrees they are (1, 0) and (0, 1); at 90 degrees u is (0, -1) and v is (1, 0).
void Axes(const Flat& f, float u[2], float v[2]) {
    float a = f.angle * Mathf::Deg2Rad;
    u[0] = std::cos(a), u[1] = -std::sin(a);
    v[0] = std::sin(a), v[1] = std::cos(a);
}

// Half the length of the rectangle's shadow on `axis`, which must be a unit vector. A square with
// half size 0.5 reaches 0.5 along x when straight, and about 0.707 when turned 45 degrees.
float Reach(const Flat& f, const float axis[2]) {
    float u[2], v[2];
    Axes(f, u, v);
    return f.hx * std::fabs(u[0] * axis[0] + u[1] * axis[1]) + f.hz * std::fabs(v[0] * axis[0] + v[1] * axis[1]);
}

// Overlap by more than a hair's breadth (touching is allowed).
bool Overlaps(const Flat& a, const Flat& b) {
    // Two squares of half size 0.5 whose centres are 0.995 apart along x count as touching, since
    // 0.995 is not below 1 - 0.01; at 0.98 they overlap.
    constexpr float kTolerance = 0.01f;
    float au[2], av[2], bu[2], bv[2];
    Axes(a, au, av);
    Axes(b, bu, bv);
    // Separating axis test: two rectangles are apart if, along a side direction of either one, the
    // distance between centres is at least the sum of their reaches. One such axis settles it, and
    // if none of the four separates them they overlap.
    const float d[2] = {b.cx - a.cx, b.cz - a.cz};
    for (const float* axis : {au, av, bu, bv})
        if (std::fabs(d[0] * axis[0] + d[1] * axis[1]) >= Reach(a, axis) + Reach(b, axis) - kTolerance) return false;
    return true;
}

// The floor swept by a square of edge `size` turned `angle`, from `position` toward -z until its
// front meets the death line.
Flat Path(const Vector3& position, float size, float angle, float deathLineBack) {
    // The result is an unturned rectangle as wide as the turned square's full reach in x. With
    // size 2, angle 0, position z 10 and a death line back at -5, it runs from z 11 down to -5,
    // giving centre 3 and half length 8.
    Flat square{position.x, position.z, size * 0.5f, size * 0.5f, angle};
    const float xAxis[2] = {1, 0}, zAxis[2] = {0, 1};
    float hx = Reach(square, xAxis), hz = Reach(square, zAxis);
    // The minimum covers a square that starts beyond the line: its path is then just its own
    // extent, and the half length cannot turn negative.
    float top = position.z + hz, bottom = std::min(position.z - hz, deathLineBack);
    return {position.x, (top + bottom) * 0.5f, hx, (top - bottom) * 0.5f, 0};
}

std::string Where(const Vector3& p) {
    // %g drops trailing zeros, so a position reads [2.5, 0, 3] as it would be typed in the level
    // file.
    auto n = [](float v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
        return std::string(buffer);
    };
    return "[" + n(p.x) + ", " + n(p.y) + ", " + n(p.z) + "]";
}
}  // namespace

// Returns one message for each pair of item and wall that collide, so a block whose way crosses
// two walls appears twice; an empty result means no path is blocked. Heights are ignored, as
// everything is projected onto x and z. The item sizes come from GameplayLooks, so changing them
// there can change which levels are warned about.
std::vector<std::string> FindPathsThroughWalls(const LevelData& level) {
    std::vector<std::string> faults;
    GameplayLooks* looks = GameplayLooks::Instance();
    // The face of the death line box toward +z, which items coming down from larger z reach first.
    // The box's own angle is not taken into account.
    const float deathLineBack = level.deathLine.center.z + level.deathLine.size.z * 0.5f;
    std::vector<Flat> walls;
    for (const LevelBox& w : level.walls)
        walls.push_back({w.center.x, w.center.z, w.size.x * 0.5f, w.size.z * 0.5f, w.angle});
    // Shared by all four kinds of item; `what` is the label that starts the message, with the same
    // indices as in the level's lists.
    auto check = [&](const std::string& what, const Vector3& position, float size, float angle) {
        Flat path = Path(position, size, angle, deathLineBack);
        for (size_t i = 0; i < walls.size(); ++i)
            if (Overlaps(path, walls[i]))
                faults.push_back(what + " at " + Where(position) + " would move through walls[" + std::to_string(i) +
                                 "]");
    };
    for (size_t i = 0; i < level.blocks.size(); ++i) {
        const LevelBlock& b = level.blocks[i];
        check("blocks[" + std::to_string(i) + "] (" + ToString(b.type) + ")", b.position, looks->Block(b.type).size,
              b.angle);
    }
    for (size_t i = 0; i < level.turtles.size(); ++i)
        check("turtles[" + std::to_string(i) + "]", level.turtles[i].position, looks->turtleSize,
              level.turtles[i].angle);
    // Pickups carry no angle of their own, so they are tested as unturned squares.
    for (size_t i = 0; i < level.ammo.size(); ++i)
        check("ammo[" + std::to_string(i) + "]", level.ammo[i].position, looks->pickupSize, 0);
    for (size_t i = 0; i < level.coins.size(); ++i)
        check("coins[" + std::to_string(i) + "]", level.coins[i].position, looks->pickupSize, 0);
    return faults;
}

// Reads a level from an ordinary file path, which also serves as the source name in messages. Like
// the parser, it leaves `out` untouched on failure.
bool LoadLevelFile(const std::string& path, LevelData& out) {
    std::string text, error;
    if (!ReadFileText(path, text, &error)) {
        Log::Error(path + ": cannot read the level file: " + error);
        return false;
    }
    return ParseLevelData(path, text, out);
}

// `file` is relative to the content's levels folder: "a.json" is read and reported as
// "levels/a.json".
bool LoadContentLevel(const std::string& file, LevelData& out) {
    std::string relative = "levels/" + file;
    std::string text;
    if (!Content::ReadText(relative, text)) {
        Log::Error(relative + ": cannot read the level file");
        return false;
    }
    return ParseLevelData(relative, text, out);
}

std::vector<std::string> ContentLevelFiles() { return Content::List("levels", ".json"); }
