/*
 * Turns parsed levels into registered templates whose builder assembles the level's object tree.
 * RegisterContentLevels walks the level files and passes each one that loads under a new name to
 * RegisterLevelTemplate, which stores a copy of the data together with BuildLevel. BuildLevel
 * fills in the Level component as it goes, leaving it references to the spawn point, walls, arena
 * and contents. The block, turtle and pickup templates have to be registered before a level is
 * built, since the builder instantiates them by name.
 */
#include "content/LevelTemplates.h"

#include <map>

#include "content/GameplayLooks.h"
#include "content/GameplayMeshes.h"
#include "content/GameplayTemplates.h"
#include "gameplay/CubeObject.h"
#include "gameplay/DeathLine.h"
#include "gameplay/Level.h"
#include "gameplay/PreDeathTrigger.h"
#include "gameplay/TurtleEnemy.h"
#include "gameplay/Wall.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {

// The size goes into the collider and not into the transform's scale, so a visible box needs the
// same size passed to AddBoxLook as well. A trigger box reports contacts without blocking
// anything.
GameObject* MakeBox(const char* name, const LevelBox& box, Transform* parent, int layer, bool trigger) {
    GameObject* obj = GameObject::Create(name, parent);
    Transform* t = obj->GetTransform();
    t->SetPositionAndRotation(box.center, Quat::AngleAxis(box.angle, Vec3::Up));
    obj->SetLayer(layer);
    auto* collider = obj->AddComponent<BoxCollider>();
    collider->SetSize(box.size);
    collider->SetIsTrigger(trigger);
    return obj;
}

// The floor that fragments of destroyed blocks and turtles fall on: endless ground whose top lies
// where the smallest block standing at the cannon's height touches it. Only the "Fx" layer meets
// it, so balls, blocks and turtles pass as if it were not there.
GameObject* MakeFloor(const LevelData& data, float smallestBlockSize, Transform* parent) {
    // Blocks are placed by their centre, hence the half size: with the cannon at height 0 and a
    // smallest block of 0.8, the ground lies at -0.4.
    GameObject* floor = GameObject::Create("Floor", parent);
    const Vector3 c = data.arena.center;
    floor->GetTransform()->SetPosition(Vector3(c.x, data.cannonSpawn.y - smallestBlockSize * 0.5f, c.z));
    floor->SetLayer(GameplayLayers::Floor());
    floor->AddComponent<PlaneCollider>();
    return floor;
}

// Fixed parts hang directly under the root or under "Walls", while everything that advances goes
// under "Blocks". Anything added here has to pick the right parent, or it will stay behind or
// drift along with the contents.
void BuildLevel(GameObject& root, const LevelData& data) {
    GameplayLooks* looks = GameplayLooks::Instance();
    Transform* rootTransform = root.GetTransform();
    Level* level = root.AddComponent<Level>();
    level->overrideCameraFOV = data.overrideCameraFOV;
    level->cameraFOV = data.cameraFOV;
    level->isNonStop = data.isNonStop;
    level->speed = data.speed;

    GameObject* spawn = GameObject::Create("CannonSpawn", rootTransform);
    spawn->GetTransform()->SetPosition(data.cannonSpawn);
    level->cannonSpawnTransform = Ref<Transform>(spawn->GetTransform());

    GameObject* walls = GameObject::Create("Walls", rootTransform);
    level->wallsTransform = Ref<Transform>(walls->GetTransform());
    for (const LevelBox& box : data.walls) {
        GameObject* wall = MakeBox("Wall", box, walls->GetTransform(), GameplayLayers::Wall(), false);
        wall->AddComponent<Wall>();
        AddBoxLook(*wall, box.size, data.bonusStyle ? looks->bonusWallColor : looks->wallColor);
    }
    if (data.bonusStyle) GameObject::Create("BonusStyle", rootTransform);  // the dressing reads it
    if (!data.hint.empty()) {
        // Lying on the floor just beyond the warning zone, readable from above; the contents
        // pass over it.
        GameObject* hint = GameObject::Create("Hint", rootTransform);
        // Half the depth leads from the zone's centre to its +z edge, and 1.5 more clears it: a
        // zone centred at z -2 with depth 2 puts the text at 0.5.
        float z = data.preDeathZone.center.z + data.preDeathZone.size.z * 0.5f + 1.5f;
        hint->GetTransform()->SetLocalPosition(Vector3(data.cannonSpawn.x, data.cannonSpawn.y + 0.02f, z));
        hint->GetTransform()->SetLocalRotation(Quat::Euler(90, 0, 0));
        auto* text = hint->AddComponent<TextMesh>();
        text->SetText(data.hint);
        text->fontSize = looks->hintSize;
        text->color = looks->hintColor;
    }
    GameObject* death = MakeBox("DeathLine", data.deathLine, rootTransform, GameplayLayers::Zone(), true);
    death->AddComponent<DeathLine>();
    // The strip is drawn 0.02 high whatever the trigger's height, so a tall death line still looks
    // like a mark on the ground. The warning zone and the arena below get no look at all.
    AddBoxLook(*death, Vector3(data.deathLine.size.x, 0.02f, data.deathLine.size.z), looks->deathLineColor);
    GameObject* warning = MakeBox("PreDeathZone", data.preDeathZone, rootTransform, GameplayLayers::Zone(), true);
    warning->AddComponent<PreDeathTrigger>();
    GameObject* arena = MakeBox("Arena", data.arena, rootTransform, GameplayLayers::Arena(), true);
    level->arenaCollider = Ref<BoxCollider>(arena->GetComponent<BoxCollider>());
    GameObject* floor = MakeFloor(data, looks->Block(CubeType::Small).size, rootTransform);
    // Read back from the placed object, so the level's floor height cannot drift from the
    // collider's.
    level->floorHeight = floor->GetTransform()->Position().y;

    GameObject* blocks = GameObject::Create("Blocks", rootTransform);
    Transform* blocksTransform = blocks->GetTransform();
    // Blocks, turtles and pickups share this one parent, so moving it carries them all and keeps
    // their spacing.
    level->blocksTransform = Ref<Transform>(blocksTransform);
    for (const LevelBlock& b : data.blocks) {
        GameObject* block = Instantiate(TemplateRef(BlockTemplateName(b.type)), blocksTransform, b.position,
                                        Quat::AngleAxis(b.angle, Vec3::Up));
        // A template that yields no object costs the level that one block, and the rest is still
        // built.
        if (!block) continue;
        if (CubeObject* cube = block->GetComponent<CubeObject>()) {
            // The file's health replaces whatever the template set. Only blocks entered in
            // cubeObjects are known to the level through that list; turtles get the same treatment
            // below with their own list.
            cube->health = b.health;
            level->cubeObjects.push_back(Ref<CubeObject>(cube));
        }
    }
    for (const LevelTurtle& tdata : data.turtles) {
        GameObject* turtle = Instantiate(TemplateRef(kTurtleTemplate), blocksTransform, tdata.position,
                                         Quat::AngleAxis(tdata.angle, Vec3::Up));
        if (!turtle) continue;
        if (TurtleEnemy* enemy = turtle->GetComponent<TurtleEnemy>()) {
            enemy->health = tdata.health;
            level->turtleEnemies.push_back(Ref<TurtleEnemy>(enemy));
        }
    }
    // Pickups are not entered in any list of the level; they are only children of the moving
    // parent.
    for (const LevelPickup& p : data.ammo)
        Instantiate(TemplateRef(kAmmoTemplate), blocksTransform, p.position, Quat::Identity);
    for (const LevelPickup& p : data.coins)
        Instantiate(TemplateRef(kCoinTemplate), blocksTransform, p.position, Quat::Identity);
}

}  // namespace

std::string RegisterLevelTemplate(const LevelData& level) {
    std::string name = "Level/" + level.name;
    // The builder runs after this call has returned, when the caller's data may be gone:
    // RegisterContentLevels passes a local that dies with each loop pass. The lambda therefore
    // holds its own copy.
    LevelData copy = level;
    Templates::Register(name, [copy](GameObject& root) { BuildLevel(root, copy); });
    return name;
}

std::vector<std::string> RegisterContentLevels() {
    std::vector<std::string> names;
    std::map<std::string, std::string> fileOfName;  // a level name, the file that has it
    for (const std::string& file : ContentLevelFiles()) {
        LevelData data;
        // Skipped before its name is recorded, so a malformed file does not block a later one that
        // uses the same name.
        if (!LoadContentLevel(file, data)) continue;
        // Two files with one name would be one template, the later silently replacing the first.
        auto [it, added] = fileOfName.emplace(data.name, file);
        // emplace leaves an existing entry alone, so it->second is still the first file. If
        // 03.json and 07.json share a name, 03.json is registered and 07.json is refused.
        if (!added) {
            Log::Error("levels/" + file + ": field 'name' repeats the name of levels/" + it->second + " ('" +
                       data.name + "'); the level is not played");
            continue;
        }
        names.push_back(RegisterLevelTemplate(data));
    }
    return names;
}
