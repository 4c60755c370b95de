/*
 * Builds the small 3D stage that shows a cannon skin and the widget that displays it.
 * AddShopPreview puts a raw image inside a UI host and gives the UIShopPreview component the name
 * of the stage's template, registering it if needed. BuildSkinPreviewScene lays out the stage: the
 * camera, halos and sparks stay still under the root, while the pedestal and the model's place
 * hang from a turntable and turn together. The ShopScreenScene component keeps the references that
 * connect these parts.
 */
#include "content/ShopPreviewContent.h"

#include <memory>

#include "content/VisualMeshes.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "shop/preview/CannonPictures.h"
#include "shop/preview/PreviewModelLook.h"
#include "shop/preview/PreviewTurntable.h"
#include "shop/preview/ShopScreenScene.h"
#include "shop/preview/UIShopPreview.h"

namespace {
// The alpha of `emission` works as a switch: at the default of 0 the material's emission is left
// untouched. Each call makes a new material, so changing one part's look does not affect another.
MaterialPtr Lit(const Color& color, const char* name, float specular, const Color& emission = Color(0, 0, 0, 0)) {
    auto m = std::make_shared<Material>("Lit");
    m->name = name;
    m->SetColor(color);
    m->SetFloat("_Specular", specular);
    if (emission.a > 0) m->SetColor("_EmissionColor", emission);
    return m;
}

// Parts cast no real shadows; the dark patch on the pedestal is the painted "Shadow" spot.
MeshRenderer* Part(Transform* parent, const char* name, const MeshPtr& mesh, const MaterialPtr& material,
                   const Vector3& position, const Vector3& scale) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(position);
    go->GetTransform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(material);
    r->castShadows = false;
    return r;
}

// A soft round glow, used both as light and as shadow. A lying spot is turned 90 degrees about x
// so that it is flat on the pedestal, and it must not face the camera, which would undo that turn.
// An upright spot faces the camera instead.
SpriteRenderer* Spot(Transform* parent, const char* name, const Color& color, const Vector3& position, float size,
                     bool lying) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(position);
    if (lying) go->GetTransform()->SetLocalRotation(Quat::Euler(90, 0, 0));
    auto* s = go->AddComponent<SpriteRenderer>();
    s->texture = CannonPictures::Get("glow");
    s->color = color;
    s->size = Vector2(size, size);
    s->faceCamera = !lying;
    s->castShadows = false;
    return s;
}

ParticleSystem* Sparks(Transform* parent) {
    GameObject* go = GameObject::Create("OpenEffect", parent);
    go->GetTransform()->SetLocalPosition(Vector3(0, 0.6f, 0));
    go->GetTransform()->SetLocalRotation(Quat::Euler(-90, 0, 0));  // the cone opens upward
    auto* ps = go->AddComponent<ParticleSystem>();
    // Nothing is emitted when the stage appears; the burst has to be started through the scene's
    // openPenEffect.
    ps->playOnAwake = false;
    ps->loop = false;
    ps->duration = 1.2f;
    ps->rateOverTime = 0;
    // The two bursts give 48 + 24 = 72 sparks, below the limit of 96 set further down, so one run
    // is not cut short. A spark of the second burst can live until 0.15 + 1.1 = 1.25 seconds.
    // Raise maxParticles if the bursts grow beyond it.
    ps->bursts = {{0, 48}, {0.15f, 24}};
    ps->shape = ParticleShape::Cone;
    ps->shapeAngle = 55;
    ps->shapeRadius = 0.35f;
    ps->startSpeed = ParticleRange(2.0f, 4.5f);
    ps->startLifetime = ParticleRange(0.6f, 1.1f);
    ps->startSize = ParticleRange(0.08f, 0.2f);
    ps->gravityModifier = 0.5f;
    ps->drag = 1.5f;
    ps->startColor = Color(1.0f, 0.86f, 0.3f, 1);
    ps->startColorAlt = Color(1.0f, 1.0f, 0.85f, 1);
    ps->randomColor = true;
    ps->colorOverLifetime = true;
    ps->colorStart = Color(1, 1, 1, 1);
    ps->colorEnd = Color(1, 0.6f, 0.2f, 0);
    ps->additive = true;
    // Runs on unscaled time, so the sparks still move while the game's time is stopped.
    ps->useUnscaledTime = true;
    ps->simulationSpace = ParticleSpace::World;
    ps->maxParticles = 96;
    return ps;
}

void BuildSkinPreviewScene(GameObject& root) {
    ShopScreenScene* scene = root.AddComponent<ShopScreenScene>();
    scene->itemType = ItemType::PlayerSkin;
    Transform* t = root.GetTransform();

    // Looking slightly down at the model from the front.
    GameObject* camObject = GameObject::Create("Camera", t);
    // Pitched down 14 degrees from 4.3 units away, the view's centre line drops by about 1.07 and
    // crosses z = 0 close to y = 0. Moving the camera needs a matching change of the angle to keep
    // the model in the middle.
    camObject->GetTransform()->SetLocalPosition(Vector3(0, 1.05f, -4.3f));
    camObject->GetTransform()->SetLocalRotation(Quat::Euler(14, 0, 0));
    Camera* camera = camObject->AddComponent<Camera>();
    camera->fieldOfView = 28;
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 30;  // sees the stage only, never the level far away
    // Zero alpha leaves the picture transparent around the model, so the widget behind the raw
    // image shows through.
    camera->backgroundColor = Color(0, 0, 0, 0);
    camera->isMain = false;
    camera->depth = -5;
    scene->camera = Ref<Camera>(camera);

    // The light rig: a cool key light's halo behind the model, a warm one above it.
    GameObject* lights = GameObject::Create("Lights", t);
    Spot(lights->GetTransform(), "KeyHalo", Color(0.45f, 0.65f, 1.0f, 0.5f), Vector3(0, 0.3f, 2.0f), 3.4f, false);
    Spot(lights->GetTransform(), "WarmHalo", Color(1.0f, 0.82f, 0.5f, 0.2f), Vector3(0.8f, 1.0f, 1.8f), 1.8f, false);

    GameObject* table = GameObject::Create("Turntable", t);
    // The children below use heights relative to this point. The pedestal's centre at -0.11 is
    // half of its 0.22 height, which puts the top of a unit-high disc at the turntable's zero.
    table->GetTransform()->SetLocalPosition(Vector3(0, -0.45f, 0));
    PreviewTurntable* turntable = table->AddComponent<PreviewTurntable>();
    turntable->degreesPerSecond = 30;
    turntable->swingDegrees = 38;
    Part(table->GetTransform(), "Pedestal", VisualMeshes::Disc(),
         Lit(Color(0.24f, 0.29f, 0.40f, 1), "PreviewPedestal", 0.5f), Vector3(0, -0.11f, 0),
         Vector3(2.1f, 0.22f, 2.1f));
    Part(table->GetTransform(), "Rim", VisualMeshes::Ring(), Lit(Color(0.2f, 0.32f, 0.55f, 1), "PreviewRim", 0.8f),
         Vector3(0, -0.02f, 0), Vector3(2.12f, 0.26f, 2.12f));
    // Lifted 0.015 above the pedestal's top, with the shadow at 0.02 above that, so the flat
    // sprites do not share a plane and flicker.
    Spot(table->GetTransform(), "LightPool", Color(1.0f, 1.0f, 0.92f, 0.22f), Vector3(0, 0.015f, 0), 1.9f, true);
    Spot(table->GetTransform(), "Shadow", Color(0.0f, 0.0f, 0.05f, 0.5f), Vector3(0, 0.02f, 0), 1.5f, true);

    // Hangs from the turntable so that the model turns with its pedestal. Its height on the stage
    // is -0.45 + 0.32 = -0.13.
    GameObject* place = GameObject::Create("Object", table->GetTransform());
    place->GetTransform()->SetLocalPosition(Vector3(0, 0.32f, 0));
    place->GetTransform()->SetLocalRotation(Quat::Euler(0, 28, 0));  // the barrel to the left, a little away
    scene->objectTransform = Ref<Transform>(place->GetTransform());
    scene->objectTemplate = TemplateRef("Cannon");
    // A level's cannon carries its ball count; on the stage it is only the skin.
    scene->onPenPlaced.AddPersistentListener(&DressPreviewModel);

    // Placed under the root and not the turntable, so the burst does not turn with the model.
    scene->openPenEffect = Ref<ParticleSystem>(Sparks(t));
}
}  // namespace

void RegisterShopPreviewTemplates() { Templates::Register(kSkinPreviewSceneTemplate, &BuildSkinPreviewScene); }

// Accepts null and then returns null, which suits a caller whose layout lacks the widget.
// Otherwise the host gets a child for the picture and carries the preview component itself.
UIShopPreview* AddShopPreview(GameObject* host) {
    if (!host) return nullptr;
    // Makes the preview usable even when no one has registered its scene yet, and avoids
    // registering it twice.
    if (!Templates::Exists(kSkinPreviewSceneTemplate)) RegisterShopPreviewTemplates();
    RectTransform* rect = host->GetComponent<RectTransform>();
    GameObject* pictureObject = GameObject::Create("Picture", host->GetTransform());
    // Takes the host's layer, since the UI camera draws only its own layer.
    pictureObject->SetLayer(host->Layer());
    RectTransform* pictureRect = pictureObject->AddComponent<RectTransform>();
    pictureRect->Stretch(0, 0, 0, 0);
    RawImage* picture = pictureObject->AddComponent<RawImage>();
    // Touches pass through the picture to the widgets around it.
    picture->raycastTarget = false;
    UIShopPreview* preview = host->AddComponent<UIShopPreview>();
    preview->rawImage = Ref<RawImage>(picture);
    preview->rectTransform = Ref<RectTransform>(rect);
    // One entry links an item type to a stage template. An item type gets its own stage by adding
    // an entry here and registering that template.
    preview->shopScreenSceneTemplates = {{ItemType::PlayerSkin, TemplateRef(kSkinPreviewSceneTemplate)}};
    return preview;
}
