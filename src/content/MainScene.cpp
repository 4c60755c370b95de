/*
 * Builds the game's opening scene from its JSON description: first the camera with its
 * field-of-view adapter, then the GameManager that starts everything else. An unreadable or
 * malformed file stops the build before any object is made, while an out-of-range camera position
 * or rotation is reported and replaced by a default. The GameManager is filled in between
 * BeginBuild and EndBuild, because its start-up relies on those fields.
 */
#include "content/MainScene.h"

#include <cmath>

#include "core/GameManager.h"
#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/Camera.h"
#include "ui/ScreenAdaptation.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "progress/LevelsManager.h"
#include "ui/UiManager.h"

bool BuildMainScene() {
    const std::string relative = "scenes/main.json";
    const std::string file = Content::PathOf(relative);
    std::string text, error;
    Json json;
    if (!Content::ReadText(relative, text)) {
        Log::Error("Cannot read " + file);
        return false;
    }
    if (!ParseJson(text, json, &error) || !json.is_object()) {
        // The parser's message is empty when the text is valid JSON of another kind, such as an
        // array, so that case gets its own wording.
        Log::Error(file + ": " + (error.empty() ? "must be a JSON object" : error));
        return false;
    }
    JsonReader reader(file);
    Scene* scene = Scene::Current();

    GameObject* cameraObject = scene->CreateObject("Main Camera");
    Camera* camera = cameraObject->AddComponent<Camera>();
    camera->isMain = true;
    camera->cullingMask &= ~Layers::Mask("TransparentFX");  // the finger trail has its own camera
    // Without a camera section an empty object is read instead, and the defaults below apply.
    const Json& cam = json.contains("camera") ? json["camera"] : Json::object();
    Vector3 position(0, 10, -10), euler(45, 0, 0);
    // Ranges: a camera outside them cannot show a level (docs/levels.md).
    if (reader.Read(cam, "position", position) &&
        (std::fabs(position.x) > 1000 || std::fabs(position.y) > 1000 || std::fabs(position.z) > 1000)) {
        // One bad axis discards the whole vector: (1500, 10, 0) becomes (0, 10, -10), not a
        // clamped x. Exactly 1000 is still accepted.
        reader.Error("camera.position", "must lie within 1000 units of the origin on every axis");
        position = Vector3(0, 10, -10);
    }
    if (reader.Read(cam, "rotation", euler) &&
        (std::fabs(euler.x) > 360 || std::fabs(euler.y) > 360 || std::fabs(euler.z) > 360)) {
        reader.Error("camera.rotation", "must be angles between -360 and 360 degrees");
        euler = Vector3(45, 0, 0);
    }
    // A perspective view needs an angle above 0 and below 180 degrees, hence the limits.
    reader.Read(cam, "fieldOfView", camera->fieldOfView, 1, 179);
    reader.Read(cam, "background", camera->backgroundColor);
    cameraObject->GetTransform()->SetPositionAndRotation(position, Quat::Euler(euler));
    // The levels frame themselves with this adapter's reference shape (the UI's 9:16 portrait).
    CameraFOVUdapter* adapter = cameraObject->AddComponent<CameraFOVUdapter>();
    adapter->camera = Ref<Camera>(camera);
    adapter->defaultResolution = Vector2(1280, 720);
    reader.Read(cam, "defaultResolution", adapter->defaultResolution);

    const Json& gm = json.contains("gameManager") ? json["gameManager"] : Json::object();
    // From here to EndBuild the manager's start-up is held back; the manager lists, the camera and
    // openGame must all be set before then.
    scene->BeginBuild();
    GameObject* root = scene->CreateObject("GameManager");
    root->SetDontDestroyOnLoad(true);
    GameManager* manager = root->AddComponent<GameManager>();
    reader.Read(gm, "preLoadManagers", manager->preLoadManagers);
    reader.Read(gm, "postLoadManagers", manager->postLoadManagers);
    manager->gameCamera = Ref<Camera>(camera);
    // Once the start animation has played: the game screen behind a fade, and behind it the
    // start animation goes and the first level is created.
    manager->openGame = [](GameManager& gm) {
        UiControlCallbacksInfo callbacks;
        // The callback runs later, when the manager may already be destroyed, so it holds a Ref it
        // can test and not the plain reference.
        Ref<GameManager> self(&gm);
        callbacks.beforeShowCallback.Add([self](UiControl*) {
            if (!self) return;
            // The animation may already be gone, hence the check. This runs before the game screen
            // is shown, so the swap stays hidden by the fade.
            if (StartAnimation* a = self->animation.Get()) Destroy(a->GetGameObject());
            LevelsManager::Instance()->CreateLevel();
        });
        UiManager::Instance()->ShowScreen(UiScreenType::GameScreen, SceneShowType::Single, nullptr, callbacks,
                                          UiTransitionType::FadeBlack, false);
    };
    scene->EndBuild();  // GameManager's start-up runs here
    return true;
}
