// The shop's live preview driven frame by frame: the preview scene far from the level, its
// render target, rebuilding on type changes and equipping, and what is left when it goes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "content/UiKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "progress/StatisticsManager.h"
#include "shop/CoinsShopItem.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopManager.h"
#include "content/ShopPreviewContent.h"
#include "shop/preview/ShopScreenScene.h"
#include "shop/preview/UIShopPreview.h"

namespace {

// Counts the scenes built and the models placed, by template.
struct Counts {
    int skinScenes = 0;
    int coinScenes = 0;
};
// At file level because the template builders capture nothing and still have to reach it. SetUp
// clears it for each test, but not between the cases of a loop, so those compare with a value
// noted beforehand.
Counts counts;

// Builds the smallest stage the preview can work with: a place for the model, an effect and, if
// wanted, a camera. Without withCamera the camera reference stays empty, which is how the coins
// stage stands for a scene that cannot be drawn.
void BuildTestScene(GameObject& root, ItemType type, bool withCamera) {
    ShopScreenScene* scene = root.AddComponent<ShopScreenScene>();
    scene->itemType = type;
    if (withCamera) {
        GameObject* cam = GameObject::Create("Camera", root.GetTransform());
        scene->camera = Ref<Camera>(cam->AddComponent<Camera>());
    }
    GameObject* place = GameObject::Create("Object", root.GetTransform());
    // The offset makes the model's parent visible in its position: a model put under this place
    // stands half a unit above the scene's origin, one put under the root would not.
    place->GetTransform()->SetLocalPosition(Vector3(0, 0.5f, 0));
    scene->objectTransform = Ref<Transform>(place->GetTransform());
    GameObject* fx = GameObject::Create("OpenEffect", root.GetTransform());
    ParticleSystem* ps = fx->AddComponent<ParticleSystem>();
    // With no start on awake and no looping, the effect is still until PlayOpenEffect is called.
    // The rate is zero, so the particles counted by the tests come from the burst alone.
    ps->playOnAwake = false;
    ps->loop = false;
    ps->bursts = {{0, 10}};
    ps->rateOverTime = 0;
    scene->openPenEffect = Ref<ParticleSystem>(ps);
}

// Fixture with its own small catalogue and stages in place of the shipped ones: three skins, of
// which the first is the default, and one coin pack. The tests request or equip a type, run frames
// by hand and then look at which scene, model and target are there.
class ShopPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        counts = Counts();
        Templates::Register("Scene/Skin", [](GameObject& root) {
            ++counts.skinScenes;
            BuildTestScene(root, ItemType::PlayerSkin, true);
        });
        Templates::Register("Scene/Coins", [](GameObject& root) {
            ++counts.coinScenes;
            BuildTestScene(root, ItemType::Coins, false);
        });
        // The models are empty objects. The tests look only at their names, parents and positions,
        // so nothing has to be drawn.
        for (const char* model : {"Model/Classic", "Model/Ember", "Model/Mint", "Model/Pack"})
            Templates::Register(model, [](GameObject&) {});

        auto manager = std::make_unique<ShopManager>();
        // Kept as a plain pointer because the ownership moves on to the ShopManager instance
        // further down, while the items still have to be added and the tests still use the shop.
        shop = manager.get();
        const char* models[] = {"Model/Classic", "Model/Ember", "Model/Mint"};
        for (int i = 0; i < 3; ++i) {
            auto skin = std::make_unique<PlayerSkinShopItem>();
            // Key, model and index run together: i = 0 is 1001 with Model/Classic, i = 2 is 1003
            // with Model/Mint. Tests that equip skins[2] therefore expect Mint on the stage.
            skin->contentKey = std::to_string(1001 + i);
            skin->isDefault = i == 0;
            skin->previewTemplate = TemplateRef(models[i]);
            // The shop takes over the item and hands back a plain pointer, which is good for as
            // long as the shop keeps the item.
            skins.push_back(shop->AddItem(std::move(skin)));
        }
        auto pack = std::make_unique<CoinsShopItem>();
        pack->contentKey = "2001";
        pack->consumable = true;
        pack->isDefault = true;
        pack->previewTemplate = TemplateRef("Model/Pack");
        coinPack = shop->AddItem(std::move(pack));
        // The result is not used; the call is here for its place in the order. The statistics are
        // asked for first, then the test's shop is installed, and only then is its
        // OnInstanceCreated run by hand.
        StatisticsManager::Instance();
        ShopManager::SetInstanceForTests(std::move(manager));
        shop->OnInstanceCreated();
        stats = StatisticsManager::Instance();
    }

    // A popup-like UI widget of the given size hosting the preview.
    UIShopPreview* Host(Vector2 size, bool withCoinScene = true) {
        // Registered anew on each call, since size and withCoinScene differ between hosts. Both
        // are captured by value, so the builder holds its own copies and does not depend on the
        // arguments of this call.
        Templates::Register("PreviewHost", [size, withCoinScene](GameObject& root) {
            root.SetLayer("UI");
            UiKit::CanvasRoot(&root);
            GameObject* host =
                UiKit::Node("Preview", root.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
            UIShopPreview* preview = AddShopPreview(host);
            // The list is replaced as a whole, so only the test's stages can be built. Gems are
            // left out on purpose: they stand for a type that has no scene.
            preview->shopScreenSceneTemplates = {{ItemType::PlayerSkin, TemplateRef("Scene/Skin")}};
            if (withCoinScene)
                preview->shopScreenSceneTemplates.push_back({ItemType::Coins, TemplateRef("Scene/Coins")});
        });
        // Each call overwrites hostObject, so a test that makes several hosts must destroy the old
        // one first. The preview sits on a child of this root, hence the search through the
        // children.
        hostObject = Instantiate("PreviewHost");
        return hostObject->GetComponentInChildren<UIShopPreview>();
    }

    // Opens a preview the way the shop does: the first tab's type is asked for in the same frame.
    UIShopPreview* OpenOnSkins(Vector2 size = {300, 200}) {
        UIShopPreview* preview = Host(size);
        preview->ShowPreview(ItemType::PlayerSkin);
        // The request itself builds nothing; the scene appears in the next frame. Two frames leave
        // one to spare, so callers can use the scene at once.
        engine.RunFrames(2);
        return preview;
    }

    // A scene counts only if it stands at the root and is not being destroyed. During a rebuild
    // the outgoing scene is thus not mistaken for a second live one.
    static std::vector<ShopScreenScene*> LiveScenes() {
        std::vector<ShopScreenScene*> live;
        std::vector<GameObject*> roots;
        Scene::Current()->Roots(roots);
        for (GameObject* root : roots) {
            if (root->IsDestroying()) continue;
            if (ShopScreenScene* s = root->GetComponent<ShopScreenScene>()) live.push_back(s);
        }
        return live;
    }

    static std::string ModelName(ShopScreenScene* scene) {
        GameObject* model = scene ? scene->currentObject.Get() : nullptr;
        return model ? model->Name() : std::string();
    }

    // Members are made in this order and destroyed in reverse, so the engine is there before the
    // particle module that refers to it and is still there when that module goes. It has to stay
    // first.
    Engine engine;
    ParticleModule particles{engine};
    MemoryLogSink log;
    ShopManager* shop = nullptr;
    StatisticsManager* stats = nullptr;
    // Plain pointers to items owned by the shop, in the order of their keys.
    std::vector<ShopItemBase*> skins;
    ShopItemBase* coinPack = nullptr;
    GameObject* hostObject = nullptr;
};

// The table fixes the order of the steps: cut to a whole number, double, then keep within 1 and
// 16384. So 300.7 becomes 300 and then 600, 1.9 becomes 1 and then 2, and 0.5 becomes 0 and is
// raised to 1. Negative and NaN sizes also end at 1, and 1e9 is held at 16384.
TEST(ShopPreviewTargetSize, TwiceTheRectangleTruncatedAndAtLeastOnePixel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float width, height;
        int targetWidth, targetHeight;
    } cases[] = {
        {300.7f, 200, 600, 400}, {620, 240, 1240, 480}, {0.5f, 1.9f, 1, 2},  {0, 0, 1, 1},
        {-40, 10, 1, 20},        {nan, 3, 1, 6},        {1e9f, 1, 16384, 2},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        UIShopPreview::TargetSizeFor(c.width, c.height, w, h);
        EXPECT_EQ(w, c.targetWidth) << c.width << " x " << c.height;
        EXPECT_EQ(h, c.targetHeight) << c.width << " x " << c.height;
    }
}

TEST_F(ShopPreviewTest, SceneStandsFarAwayAndItsCameraDrawsIntoTheImage) {
    // The uneven width is chosen to show where the fraction is dropped: the target must be 600
    // wide, not 601.
    UIShopPreview* preview = Host({300.7f, 200});
    preview->ShowPreview(ItemType::PlayerSkin);
    // Nothing is built in the frame of the request; the raw image shows nothing meanwhile.
    ASSERT_EQ(preview->GetShopScreenScene(), nullptr);
    EXPECT_FALSE(preview->rawImage->Enabled());
    // A single frame has to be enough for the build; a longer delay would show here as a missing
    // scene.
    engine.RunFrames(1);

    ShopScreenScene* scene = preview->GetShopScreenScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(LiveScenes().size(), 1u);
    EXPECT_EQ(scene->GetTransform()->Position(), UIShopPreview::ScenePosition);
    // With no parent, the scene is not moved or scaled by the popup's canvas. It also means that
    // destroying the popup does not take the scene along through the hierarchy, so the preview has
    // to remove it itself.
    EXPECT_EQ(scene->GetTransform()->Parent(), nullptr);
    const RenderTexturePtr& target = preview->CurrentRenderTexture();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->Width(), 600);
    EXPECT_EQ(target->Height(), 400);
    EXPECT_EQ(target->Samples(), 4);
    EXPECT_TRUE(target->HasDepth());
    EXPECT_EQ(scene->CurrentCamera()->targetTexture, target.get());
    EXPECT_EQ(preview->rawImage->renderTarget, target.get());
    EXPECT_TRUE(preview->rawImage->Enabled());
    // No skin equipped: the default one stands on the stage, under the model's place.
    EXPECT_EQ(ModelName(scene), "Model/Classic");
    EXPECT_EQ(scene->currentObject->GetTransform()->Parent(), scene->objectTransform.Get());
    // The sum of the scene's position and the local offset of the model's place, which holds only
    // if the model sits at that place without an offset of its own.
    EXPECT_EQ(scene->currentObject->GetTransform()->Position(), UIShopPreview::ScenePosition + Vector3(0, 0.5f, 0));
}

// The cases run one after another on the same preview, so each starts from the stage the previous
// one left. The number of scenes and the old target are therefore noted inside the loop.
TEST_F(ShopPreviewTest, RequestsOfOneFrameBuildOneSceneForTheLatestType) {
    struct Case {
        std::vector<ItemType> requests;
        ItemType sceneType;
        const char* model;
    } cases[] = {
        {{ItemType::PlayerSkin, ItemType::PlayerSkin}, ItemType::PlayerSkin, "Model/Mint"},
        {{ItemType::PlayerSkin, ItemType::Coins}, ItemType::Coins, "Model/Pack"},
        // Gems have no scene: the coins scene is built, with the coins' item.
        {{ItemType::Coins, ItemType::Gems}, ItemType::Coins, "Model/Pack"},
        {{ItemType::Coins, ItemType::PlayerSkin, ItemType::PlayerSkin}, ItemType::PlayerSkin, "Model/Mint"},
    };
    UIShopPreview* preview = OpenOnSkins();
    // Equipping the third skin makes the expected model differ from the default one, so the skin
    // cases also prove that the equipped item is shown and not just the fallback.
    stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, skins[2]->contentKey);
    engine.RunFrames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Both counters are added up, so a build for an earlier request followed by one for the
        // latest would show as two, even if only one scene were left at the end.
        int built = counts.skinScenes + counts.coinScenes;
        std::weak_ptr<RenderTexture> before = preview->CurrentRenderTexture();
        for (ItemType type : c.requests) preview->ShowPreview(type);
        engine.RunFrames(3);
        // Exactly one new scene is expected even when the requested type is already on show: the
        // first case asks for skins while a skin stage stands, and still gets a fresh one.
        EXPECT_EQ(counts.skinScenes + counts.coinScenes, built + 1);
        ASSERT_EQ(LiveScenes().size(), 1u);
        EXPECT_EQ(LiveScenes()[0], preview->GetShopScreenScene());
        EXPECT_EQ(preview->GetShopScreenScene()->ItemType(), c.sceneType);
        EXPECT_EQ(ModelName(preview->GetShopScreenScene()), c.model);
        // The old target is released, not kept for reuse.
        EXPECT_TRUE(before.expired());
    }
}

// The two ways an equip can go: an item of the type on show changes only the model, an item of
// another type replaces the whole scene.
TEST_F(ShopPreviewTest, EquippingTheShownTypeSwapsTheModelAndAnotherTypeRebuilds) {
    UIShopPreview* preview = OpenOnSkins();
    ShopScreenScene* scene = preview->GetShopScreenScene();
    int built = counts.skinScenes;

    // No frame is run between this and the next check, so the swap has to happen within the equip
    // call itself.
    stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, skins[1]->contentKey);
    // At once and in the same scene.
    EXPECT_EQ(ModelName(scene), "Model/Ember");
    engine.RunFrames(2);
    EXPECT_EQ(preview->GetShopScreenScene(), scene);
    EXPECT_EQ(counts.skinScenes, built);
    EXPECT_EQ(scene->objectTransform->ChildCount(), 1);  // the old model went

    // Coins are not the type on show, so this equip goes through a rebuild and, unlike the swap
    // above, needs frames before the result can be seen.
    stats->CurrentShopEquippedItems().EquipItem(ItemType::Coins, coinPack->contentKey);
    engine.RunFrames(2);
    ShopScreenScene* coins = preview->GetShopScreenScene();
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->ItemType(), ItemType::Coins);
    EXPECT_EQ(counts.coinScenes, 1);
    EXPECT_EQ(ModelName(coins), "Model/Pack");
    EXPECT_EQ(LiveScenes().size(), 1u);
}

TEST_F(ShopPreviewTest, TypesWithoutSceneOrCameraKeepWhatIsThere) {
    UIShopPreview* preview = OpenOnSkins();
    ShopScreenScene* scene = preview->GetShopScreenScene();
    // No scene template for gems: the skin scene stays.
    preview->ShowPreview(ItemType::Gems);
    engine.RunFrames(2);
    EXPECT_EQ(preview->GetShopScreenScene(), scene);
    // The requested type is remembered although no scene could be built for it. After such a
    // request this value and the type of the scene on show differ, so neither can stand in for the
    // other.
    EXPECT_EQ(preview->CurrentPreviewItemType(), ItemType::Gems);

    // A scene without a camera is built, but the image cannot show the released old target.
    preview->ShowPreview(ItemType::Coins);
    engine.RunFrames(2);
    ASSERT_NE(preview->GetShopScreenScene(), nullptr);
    EXPECT_EQ(preview->GetShopScreenScene()->CurrentCamera(), nullptr);
    EXPECT_EQ(preview->rawImage->renderTarget, nullptr);
    EXPECT_FALSE(preview->rawImage->Enabled());
    // A target exists after the build, but without a camera nothing draws into it. The image is
    // therefore left off and without a target, and does not show undefined content.
    EXPECT_TRUE(preview->CurrentRenderTexture());
}

// The cases cover a finished preview that is destroyed, one that is destroyed while its build is
// still pending, and one that is only switched off and must be able to come back.
TEST_F(ShopPreviewTest, NothingIsLeftBehindWhenThePreviewGoes) {
    struct Case {
        const char* name;
        bool destroy;     // destroyed with its popup, or only switched off
        int framesFirst;  // frames before it goes: 0 = while its first build is pending
    } cases[] = {{"destroyed", true, 2}, {"destroyed before its first build", true, 0}, {"switched off", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIShopPreview* preview = Host({300, 200});
        preview->ShowPreview(ItemType::PlayerSkin);
        engine.RunFrames(c.framesFirst);
        // If no target has been made yet, the weak pointer is empty and counts as expired, so the
        // later check holds for the pending case as well.
        std::weak_ptr<RenderTexture> target = preview->CurrentRenderTexture();
        int built = counts.skinScenes;
        if (c.destroy)
            Destroy(hostObject);
        else
            hostObject->SetActive(false);
        engine.RunFrames(3);
        EXPECT_TRUE(LiveScenes().empty());
        EXPECT_TRUE(target.expired());
        EXPECT_EQ(counts.skinScenes, built);  // no pending step built anything afterwards
        // Only a host that was switched off still has a preview to ask. After Destroy the preview
        // pointer must not be used, so the destroyed cases skip this part.
        if (!c.destroy) {
            EXPECT_EQ(preview->CurrentRenderTexture(), nullptr);
            EXPECT_EQ(preview->rawImage->renderTarget, nullptr);
            // An equip of another type while off builds nothing...
            stats->CurrentShopEquippedItems().EquipItem(ItemType::Coins, coinPack->contentKey);
            engine.RunFrames(2);
            EXPECT_TRUE(LiveScenes().empty());
            // ...and switched on again it builds the scene of that type.
            hostObject->SetActive(true);
            engine.RunFrames(2);
            ASSERT_EQ(LiveScenes().size(), 1u);
            EXPECT_EQ(LiveScenes()[0]->ItemType(), ItemType::Coins);
            // The host that was switched on again has to go too, or its scene would fail the check
            // at the end of this case.
            Destroy(hostObject);
            engine.RunFrames(1);
        }
        EXPECT_TRUE(LiveScenes().empty());
    }
    // Equipping after the preview went does nothing.
    stats->CurrentShopEquippedItems().EquipItem(ItemType::PlayerSkin, skins[1]->contentKey);
    engine.RunFrames(2);
    EXPECT_TRUE(LiveScenes().empty());
}

TEST_F(ShopPreviewTest, OpenEffectPlaysOnTheLiveScene) {
    UIShopPreview* preview = OpenOnSkins();
    ParticleSystem* effect = preview->GetShopScreenScene()->openPenEffect.Get();
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->IsPlaying());
    preview->GetShopScreenScene()->PlayOpenEffect();
    // The burst is emitted as the particle system advances, so frames have to pass before there
    // are particles to count.
    engine.RunFrames(2);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_GT(effect->ParticleCount(), 0);
    // A new model clears the effect's live particles.
    preview->GetShopScreenScene()->SetPen(TemplateRef("Model/Ember"), true);
    // Checked without running a frame in between: SetPen itself has to remove the particles.
    // Waiting would prove less, since they could also have died of age.
    EXPECT_EQ(effect->ParticleCount(), 0);
}

}  // namespace
