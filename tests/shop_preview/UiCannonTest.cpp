// The skins' flat pictures (the shipped settings and the generated pictures) and the preview
// models' optional animations.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/ShopManager.h"
#include "shop/preview/CannonPictures.h"
#include "shop/preview/ShopItemPreview.h"
#include "shop/preview/UiCannon.h"
#include "shop/preview/UiCannonSettings.h"
#include "tween/MTweenAnimation.h"
#include "ui/UIProgressBar.h"

namespace {

// Goes through the catalogue the game itself uses, so a skin added there without matching pictures
// fails here under its settings name, which the scoped trace prints.
TEST(UiCannonSettings, EverySkinOfTheCatalogueHasItsThreePictures) {
    Engine engine;
    MemoryLogSink log;
    int skins = 0;
    for (ShopItemBase* item : ShopManager::Instance()->ShopItems()) {
        auto* skin = dynamic_cast<PlayerSkinShopItem*>(item);
        // The catalogue may hold other kinds of items too; the cast gives null for those and they
        // are passed over.
        if (!skin) continue;
        ++skins;
        SCOPED_TRACE(skin->UiCannonSettingsName());
        const UiCannonSettings* settings = UiCannonSettings::Get(skin->UiCannonSettingsName());
        ASSERT_NE(settings, nullptr);
        for (const SpritePtr& sprite : {settings->CannonBase(), settings->CannonShape(), settings->CannonBackShape()}) {
            ASSERT_NE(sprite, nullptr);
            ASSERT_NE(sprite->texture, nullptr);
            // A sprite can have a texture and still be all but invisible through its tint, so the
            // alpha of its colour is checked as well.
            EXPECT_GT(sprite->color.a, 0.5f);
        }
        // The back is the shape's own silhouette, so the fill lines up with it.
        EXPECT_EQ(settings->CannonShape()->texture, settings->CannonBackShape()->texture);
    }
    // Guards the loop itself: with no skins in the catalogue all the checks above would be skipped
    // and the test would pass without having looked at anything.
    EXPECT_GE(skins, 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "UiCannonSettings"), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(UiCannonSettings, AnUnknownSkinWarnsOnceAndLeavesThePictureAsItIs) {
    Engine engine;
    MemoryLogSink log;
    EXPECT_EQ(UiCannonSettings::Get("UiCannonNobody"), nullptr);
    // The second lookup of the same name must again give null but add no warning: two calls, one
    // line in the log.
    EXPECT_EQ(UiCannonSettings::Get("UiCannonNobody"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "UiCannonNobody"), 1);

    GameObject* root = GameObject::Create("Skin");
    root->AddComponent<RectTransform>();
    // AttachTo gets only the root, so it has to find the pictures among these children.
    for (const char* name : {"BackShape", "Shape", "Base"}) {
        GameObject* child = GameObject::Create(name, root->GetTransform());
        child->AddComponent<RectTransform>();
        child->AddComponent<Image>();
    }
    UiCannon* cannon = UiCannon::AttachTo(root);
    ASSERT_NE(cannon, nullptr);
    // A real skin's pictures are set first, so that the null settings below have something they
    // could wrongly clear.
    cannon->Initialize(UiCannonSettings::Get("UiCannonEmber"));
    SpritePtr shape = cannon->cannonShape->sprite;
    ASSERT_NE(shape, nullptr);
    cannon->Initialize(nullptr);
    EXPECT_EQ(cannon->cannonShape->sprite, shape);
    // The bar fills the shape, from nothing.
    cannon->ProgressBar()->UpdateFill(0.4f, true);
    EXPECT_FLOAT_EQ(cannon->cannonShape->FillAmount(), 0.4f);
    // The back keeps its full amount while the shape in front of it fills, so the part not yet
    // reached still shows as a silhouette.
    EXPECT_FLOAT_EQ(cannon->cannonBackShape->FillAmount(), 1.0f);
}

TEST(CannonPictures, PicturesAreMadeOnceAndHaveCoverAndClearEdges) {
    Engine engine;
    for (const char* name : {"cannon/base", "cannon/body", "glow"}) {
        SCOPED_TRACE(name);
        TexturePtr picture = CannonPictures::Get(name);
        ASSERT_NE(picture, nullptr);
        // The pointers are compared, not the pixels: a second request must return the same texture
        // and not draw it again.
        EXPECT_EQ(CannonPictures::Get(name), picture);
        int opaque = 0, clear = 0;
        const auto& px = picture->Pixels();
        // Each pixel takes four bytes with the alpha last, so the loop starts at 3 and moves on by
        // 4. Pixels with soft edges, between 0 and 255, count as neither opaque nor clear.
        for (size_t i = 3; i < px.size(); i += 4) {
            opaque += px[i] == 255;
            clear += px[i] == 0;
        }
        int total = picture->Width() * picture->Height();
        if (std::string(name) != "glow") {
            EXPECT_GT(opaque, total / 20);  // the glow is soft all over
        }
        EXPECT_GT(clear, total / 10);
        // The corners stay clear: nothing is cut at the picture's edge.
        EXPECT_EQ(px[3], 0);
        // The last byte is the alpha of the last pixel, in the corner opposite the first.
        EXPECT_EQ(px[px.size() - 1], 0);
    }
    EXPECT_EQ(CannonPictures::Get("cannon/unknown"), nullptr);
}

// The model carries two animations, and the third one the preview knows is left unset on purpose,
// to show what happens without it.
TEST(ShopItemPreview, AnimationsStartAtTheirBeginAndCallBackOnceAtTheirEnd) {
    Engine engine;
    GameObject* model = GameObject::Create("Model");
    auto* unlock = model->AddComponent<MTweenAnimation>();
    auto* idle = model->AddComponent<MTweenAnimation>();
    int begins = 0;
    // Added before Awake is called by hand, so that the begin state being set there is counted.
    unlock->OnSetBeginState().AddPersistentListener([&] { ++begins; });
    auto* preview = model->AddComponent<ShopItemPreview>();
    preview->unlockAnimation = Ref<MTweenAnimation>(unlock);
    preview->idleAnimationAnimation = Ref<MTweenAnimation>(idle);
    preview->Awake();  // the fields are set after the component was added
    EXPECT_EQ(begins, 1);

    int finished = 0;
    preview->PlayUnlockAnimation([&] { ++finished; });
    engine.RunFrames(30);
    EXPECT_EQ(finished, 1);
    // The callback does not stay behind: ending again does not call it.
    unlock->SetEndState();
    EXPECT_EQ(finished, 1);
    // A callback is attached for one ending only. Were it still listed, playing the animation
    // again would call the old callback along with the new one.
    EXPECT_EQ(unlock->OnSetEndState().RuntimeListenerCount(), 0);
    // Without a callback, and without an animation set, nothing breaks.
    preview->PlayIdleAnimation();
    // No default animation is set, so the callback is dropped and not called: finished stays at 1.
    // Code that must go on afterwards cannot rely on the callback alone.
    preview->PlayDefaultAnimation([&] { ++finished; });
    engine.RunFrames(30);
    EXPECT_EQ(finished, 1);
}

}  // namespace
