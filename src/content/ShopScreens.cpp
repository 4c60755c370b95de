/*
 * Builds the shop's interface in code: the popup's wiring, its tabs, pages, cells and buttons, and
 * the pictures painted into the cells. The pieces are templates that refer to one another by name:
 * the popup names the tab, the tab its groups, a group its pages and a page its cells.
 * RegisterShopScreens must therefore run before a shop popup is built. The builders make shapes,
 * add a component and hand it the objects it works on, while PaintItemIcon is stored as the cells'
 * painter. Pictures are composed of plain shapes whose sizes are fractions of one side length, so
 * they scale with the cell.
 */
#include "content/ShopScreens.h"

#include <algorithm>
#include <memory>
#include <string>

#include "content/GameplayLooks.h"
#include "content/ScreenTemplates.h"
#include "content/UiKit.h"
#include "platform/core/Log.h"
#include "platform/math/AnimationCurve.h"
#include "platform/reactive/Observable.h"
#include "platform/scene/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "progress/StatisticsManager.h"
#include "shop/CoinsShopItem.h"
#include "shop/GemsShopItem.h"
#include "shop/PlayerSkinShopItem.h"
#include "shop/RewardedPlacements.h"
#include "shop/ShopManager.h"
#include "content/ShopPreviewContent.h"
#include "shop/ui/ShopCellGrid.h"
#include "shop/ui/ShopPopup.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenGroup.h"
#include "shop/ui/ShopScreenPage.h"
#include "shop/ui/ShopScreenTab.h"
#include "shop/ui/ShopScreenTabButton.h"
#include "tween/MTweenAnimation.h"
#include "tween/MTweenTransforms.h"
#include "ui/AnimatedButton.h"
#include "ui/UIAnimatedButtonWrapper.h"
#include "ui/UIValueCounter.h"

namespace {

// The tab's layout, canvas units (the tab fills the popup's "Pages" area, 640 × 700).
constexpr float kCell = 136;
// Three cells and two gaps make 3 × 136 + 2 × 16 = 440 units, which fits both sides of the 600 ×
// 470 pager below. Check this sum when changing any of these sizes.
constexpr float kCellGap = 16;
constexpr Vector2 kPagerSize{600, 470};
// The group name above ends 2 + 46 = 48 units down, so the pager starts 8 units below it.
constexpr float kPagerTop = 56;

const Vector2 kCenter{0.5f, 0.5f};

// Scales the colour channels and keeps alpha. Nothing is clamped, and a factor above 1 brightens,
// as the grey spin button does with 1.15.
Color Darker(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
Color WithAlpha(const Color& c, float a) { return {c.r, c.g, c.b, a}; }

// Finds a widget of the JSON layout by its path. A missing one is logged and returned as null, so
// the callers must test the result; the popup then works without that part.
GameObject* Child(GameObject& root, const char* path) {
    Transform* t = root.GetTransform()->Find(path);
    if (!t) Log::Warning(std::string("Screen '") + root.Name() + "' has no widget '" + path + "'");
    return t ? t->GetGameObject() : nullptr;
}

// Anchors and pivot share the parent's top middle, so y = 0 touches the top edge and negative y
// moves down.
GameObject* Top(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    return UiKit::Node(name, parent, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, pos, size);
}
// Measured from the bottom middle: positive y moves up, and a negative y lets the node hang below
// its parent.
GameObject* Bottom(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    return UiKit::Node(name, parent, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, pos, size);
}
GameObject* Centered(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    return UiKit::Node(name, parent, kCenter, kCenter, kCenter, pos, size);
}

// A shape that ignores touches. Without this, decoration lying over a button would take the tap
// meant for the base shape.
ShapeImage* Deco(GameObject* go, const Color& color, float radius, Draw2DShape shape = Draw2DShape::RoundedRect) {
    ShapeImage* s = UiKit::Shape(go, color, radius, shape);
    s->raycastTarget = false;
    return s;
}

// A sequence of one scale tween on `target` from `from` to `to` (a pop when it overshoots).
MTweenAnimation* ScaleAnimation(GameObject* holder, GameObject* target, float from, float to, float duration,
                                bool overshoot = true) {
    // The tween sits on the object it scales and the sequence on the holder. A single holder can
    // thus carry several sequences, as the cell's root does with three.
    MTweenUIScale* scale = target->AddComponent<MTweenUIScale>();
    scale->target = Ref<RectTransform>(target->GetComponent<RectTransform>());
    scale->startScale = Vector3(from, from, 1);
    scale->endScale = Vector3(to, to, 1);
    scale->duration = duration;
    if (overshoot) {
        scale->easingMethod = EasingMethod::Curve;
        // At 65% of the time the curve reaches 1.12, then settles at 1. Growing from 0 to 1 in
        // 0.22 seconds, the size peaks at 1.12 after about 0.14 seconds.
        scale->currentCurve = AnimationCurve({Keyframe{0, 0}, Keyframe{0.65f, 1.12f}, Keyframe{1, 1}});
    } else {
        scale->easingMethod = EasingMethod::EaseOut;
        scale->easingType = EasingType::Cubic;
    }
    MTweenAnimation* animation = holder->AddComponent<MTweenAnimation>();
    animation->AddTween(scale);
    // Must follow AddTween, so that the sequence's length takes in the new tween.
    animation->UpdateDuration();
    return animation;
}

// A button shown by scaling it up from nothing and hidden by scaling it back.
UIAnimatedButtonWrapper* Wrap(GameObject* go, Button* button) {
    UIAnimatedButtonWrapper* wrapper = go->AddComponent<UIAnimatedButtonWrapper>();
    wrapper->button = Ref<Button>(button);
    // Holder and target are the same object here: the button carries the sequence that scales it.
    wrapper->showTween = Ref<MTweenAnimation>(ScaleAnimation(go, go, 0, 1, 0.22f));
    return wrapper;
}

// ---- icons ----------------------------------------------------------------------------------

const CannonLook* LookOf(const PlayerSkinShopItem& skin) {
    // Matches a skin to its look by the name of the item's template. An unknown name falls back to
    // the first look, so null comes back only when there are no looks. The pointer refers to an
    // element of the shared list and must not outlive it.
    const std::vector<CannonLook>& cannons = GameplayLooks::Instance()->cannons;
    for (const CannonLook& look : cannons)
        if (look.name == skin.itemTemplate.name) return &look;
    return cannons.empty() ? nullptr : &cannons.front();
}

// A cannon seen from the side, drawn from the skin's look: its carriage (wheels, tracks, a
// tripod, a pedestal or a platform), a body and a barrel of its kind raised toward the top
// right, lit by its finish.
void CannonPicture(Transform* cell, const CannonLook& look, float s, bool silhouette = false) {
    // A little smaller and higher than the cell, so the carriage stays clear of the name.
    GameObject* picture = Centered("Picture", cell, {0, s * 0.07f}, {s, s});
    // Applied to the container, so the pieces below can use full-size fractions of `s`. With s =
    // 120 the picture covers about 103 units and sits 8.4 units above the centre.
    picture->GetTransform()->SetLocalScale(Vector3(0.86f, 0.86f, 1));
    Transform* parent = picture->GetTransform();
    // A silhouette takes the barrel colour for its accents, so the skin's real accent colour does
    // not give it away.
    const Color accent = silhouette ? look.barrelColor : look.Accent();
    const bool glow = look.finish == "glow" && !silhouette;
    // Dark skins stand on a lighter halo, so they do not sink into the dark cell.
    Color haloColor = look.IsDark() && !silhouette ? Color(1, 1, 1, 0.2f) : WithAlpha(look.color, glow ? 0.42f : 0.22f);
    // Pieces made later lie over earlier ones, so the order runs from back to front: halo,
    // carriage, barrel, then body.
    GameObject* halo = Centered("Halo", parent, {0, s * 0.04f}, {s * 0.86f, s * 0.86f});
    Deco(halo, haloColor, 0, Draw2DShape::Circle);
    // A glowing finish adds a second, smaller circle in the accent colour over the halo.
    // Silhouettes have `glow` off and go without it.
    if (glow) {
        GameObject* aura = Centered("Aura", parent, {0, s * 0.04f}, {s * 0.62f, s * 0.62f});
        Deco(aura, WithAlpha(accent, 0.3f), 0, Draw2DShape::Circle);
    }

    // The carriage.
    const std::string& base = look.base;
    if (base == "tracks") {
        GameObject* track = Centered("Track", parent, {-s * 0.05f, -s * 0.27f}, {s * 0.64f, s * 0.17f});
        Deco(track, accent, s * 0.085f);
        for (int i = 0; i < 3; ++i) {
            // The factor (i - 1) spreads the three rollers around the middle: -0.19, 0 and +0.19
            // of `s`, or -22.8, 0 and 22.8 units at s = 120. As children of the track, they move
            // with it.
            GameObject* roller = Centered("Roller" + std::to_string(i), track->GetTransform(), {(i - 1) * s * 0.19f, 0},
                                          {s * 0.1f, s * 0.1f});
            Deco(roller, silhouette ? look.color : look.barrelColor, 0, Draw2DShape::Circle);
        }
    } else if (base == "tripod") {
        for (int i = 0; i < 3; ++i) {
            GameObject* leg = Centered("Leg" + std::to_string(i), parent,
                                       {-s * 0.06f + (i - 1) * s * 0.16f, -s * 0.27f}, {s * 0.06f, s * 0.26f});
            leg->GetTransform()->SetLocalEulerAngles({0, 0, (i - 1) * -24.0f});
            Deco(leg, accent, s * 0.03f);
        }
    } else if (base == "pedestal") {
        GameObject* foot = Centered("Foot", parent, {-s * 0.06f, -s * 0.33f}, {s * 0.56f, s * 0.08f});
        Deco(foot, accent, s * 0.04f);
        GameObject* column = Centered("Column", parent, {-s * 0.06f, -s * 0.24f}, {s * 0.24f, s * 0.16f});
        Deco(column, look.barrelColor, s * 0.03f);
    } else if (base == "disc") {
        GameObject* platform = Centered("Platform", parent, {-s * 0.06f, -s * 0.28f}, {s * 0.7f, s * 0.13f});
        Deco(platform, look.barrelColor, s * 0.065f);
        GameObject* rim = Centered("Rim", platform->GetTransform(), {0, s * 0.03f}, {s * 0.6f, s * 0.04f});
        Deco(rim, accent, s * 0.02f);
    } else {  // wheels
        // Any base that is not named above ends up here, so a misspelt one is still drawn, with
        // wheels.
        for (int i = 0; i < 2; ++i) {
            GameObject* wheel = Centered("Wheel" + std::to_string(i), parent,
                                         {(i == 0 ? -s * 0.2f : s * 0.08f), -s * 0.26f}, {s * 0.22f, s * 0.22f});
            Deco(wheel, look.barrelColor, 0, Draw2DShape::Circle);
            GameObject* hub = Centered("Hub", wheel->GetTransform(), {0, 0}, {s * 0.08f, s * 0.08f});
            Deco(hub, silhouette ? look.color : accent, 0, Draw2DShape::Circle);
        }
    }

    // The barrel, by kind.
    const std::string& kind = look.barrel;
    // The default size, kept by any kind not listed below. A "square" barrel keeps it too and
    // differs in its corners, muzzle and body.
    Vector2 size{s * 0.62f, s * 0.24f};
    if (kind == "long")
        size = {s * 0.8f, s * 0.18f};
    else if (kind == "short")
        size = {s * 0.44f, s * 0.34f};
    else if (kind == "twin")
        size = {s * 0.64f, s * 0.13f};
    else if (kind == "flared")
        size = {s * 0.6f, s * 0.2f};
    // At 0.42 of the tube's height the ends are nearly half circles. A square barrel has almost
    // sharp corners instead.
    const float radius = kind == "square" ? s * 0.03f : size.y * 0.42f;
    // A barrel colour with zero alpha counts as not set, and the tube then takes the body's
    // colour.
    const Color tube = look.barrelColor.a > 0 ? look.barrelColor : look.color;
    const int tubes = kind == "twin" ? 2 : 1;
    for (int i = 0; i < tubes; ++i) {
        // The two tubes of a twin are shifted to +0.08 and -0.02 of `s`, so they are 0.1 apart:
        // 9.6 and -2.4 units at s = 120. A single tube is not shifted.
        float lift = tubes == 2 ? (i == 0 ? s * 0.08f : -s * 0.02f) : 0;
        GameObject* barrel = Centered(i == 0 ? "Barrel" : "Barrel2", parent,
                                      {s * 0.08f + (kind == "long" ? s * 0.06f : 0), s * 0.1f + lift}, size);
        // The tube lies along x and is then raised by 32 degrees. The muzzle is its child and
        // turns with it.
        barrel->GetTransform()->SetLocalEulerAngles({0, 0, 32});
        Deco(barrel, tube, radius);
        // A flared barrel ends in a bell of 0.38 of `s` on a tube of 0.2. Otherwise the muzzle is
        // a quarter taller than its tube; for a long barrel that is 0.18 × 1.25 = 0.225.
        Vector2 muzzleSize = kind == "flared" ? Vector2(s * 0.12f, s * 0.38f) : Vector2(s * 0.08f, size.y * 1.25f);
        // Anchor and pivot are both at the middle of the right edge, so the muzzle ends flush with
        // the tube whatever its length.
        GameObject* muzzle =
            UiKit::Node("Muzzle", barrel->GetTransform(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, muzzleSize);
        Deco(muzzle, accent, kind == "square" ? s * 0.02f : s * 0.035f);
    }

    // The body: a dome (a block under a square barrel), with the finish's shine.
    bool block = kind == "square";
    // Created after the barrel, so that it covers the tube's rear end.
    GameObject* body = Centered("Body", parent, {-s * 0.06f, -s * 0.08f},
                                block ? Vector2(s * 0.42f, s * 0.3f) : Vector2(s * 0.46f, s * 0.34f));
    Deco(body, look.color, block ? s * 0.05f : s * 0.12f);
    // Only the strength of the highlight changes with the finish: 0.1 for matte, 0.5 for metal and
    // 0.28 for the others, glow included. A silhouette keeps a trace of 0.04 to stay dark.
    float shine = silhouette ? 0.04f : look.finish == "matte" ? 0.1f : look.finish == "metal" ? 0.5f : 0.28f;
    // The anchors span the body's width, and the negative size is subtracted from it. On a rounded
    // body the strip is 0.46 - 0.14 = 0.32 of `s` wide.
    GameObject* shineGo =
        UiKit::Node("Shine", body->GetTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -s * 0.03f}, {-s * 0.14f, s * 0.07f});
    Deco(shineGo, Color(1, 1, 1, shine), s * 0.035f);
    if (!silhouette) {
        GameObject* band = UiKit::Node("Band", body->GetTransform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, s * 0.05f},
                                       {-s * 0.06f, s * 0.05f});
        Deco(band, accent, s * 0.02f);
    }
}

// Whether a pack's video can be watched now; packs sold for coins are always "available".
bool PackVideoAvailable(const ShopItemBase& item) {
    // VideoCostOf takes a pointer to a non-const item, hence the cast. Null means that the item is
    // not paid for with a video.
    RewardedVideoCostValue* video = ShopManager::Instance()->VideoCostOf(const_cast<ShopItemBase*>(&item));
    return !video || RewardedPlacements::IsAvailable(video->AdRewardedPlace());
}

// A pile of coins or gems, larger for a larger pack.
void PackPicture(Transform* parent, bool gems, int amount, float s) {
    // Coins and gems have separate steps: 1000 coins or 50 gems give five pieces, 500 coins or 25
    // gems give four, and less gives three. So 499 coins show three coins.
    int count = amount >= 1000 || (gems && amount >= 50) ? 5 : amount >= 500 || (gems && amount >= 25) ? 4 : 3;
    // The pile sits above the amount and the price strip.
    GameObject* pile = Centered("Pile", parent, {0, s * 0.12f}, {s, s});
    pile->GetTransform()->SetLocalScale(Vector3(0.72f, 0.72f, 1));
    // From here `parent` means the shrunken pile, so the cell is remembered for the amount label,
    // which must keep its full size.
    Transform* cell = parent;
    parent = pile->GetTransform();
    // One position for each piece, indexed by the loop below. A larger `count` needs more entries
    // here.
    const Vector2 spots[] = {
        {0, s * 0.1f}, {-s * 0.2f, -s * 0.08f}, {s * 0.2f, -s * 0.08f}, {-s * 0.1f, s * 0.26f}, {s * 0.12f, s * 0.28f}};
    GameObject* halo = Centered("Halo", parent, {0, s * 0.06f}, {s * 0.86f, s * 0.86f});
    Deco(halo, WithAlpha(gems ? UiKit::Colors().gem : UiKit::Colors().coin, 0.18f), 0, Draw2DShape::Circle);
    // Runs backwards so that piece 0, the largest, is made last and lies in front.
    for (int i = count - 1; i >= 0; --i) {
        float size = s * (i == 0 ? 0.44f : 0.34f);
        if (gems)
            UiKit::GemIcon("Gem" + std::to_string(i), parent, spots[i], size);
        else
            UiKit::CoinIcon("Coin" + std::to_string(i), parent, spots[i], size);
    }
    GameObject* label = Bottom("Amount", cell, {0, s * 0.15f}, {s, s * 0.22f});
    UiKit::Label(label, "+" + std::to_string(amount), s * 0.18f,
                 gems ? UiKit::Colors().gemLight : UiKit::Colors().coin);
}

// The strip under a pack that says what a tap does: watch a video, or that none can be shown.
void PackPriceStrip(Transform* parent, bool available, float s) {
    const UiKit::Palette& p = UiKit::Colors();
    // Hangs slightly below the cell and is a little wider than the picture: at s = 120 it is 122.4
    // × 24 units, 4.8 below the edge. The longer refusal text gets a smaller font to fit the same
    // strip.
    GameObject* strip = Bottom("Price", parent, {0, -s * 0.04f}, {s * 1.02f, s * 0.2f});
    Deco(strip, available ? p.primary : Darker(p.panelLight, 0.8f), s * 0.1f);
    GameObject* text = UiKit::Stretched("Text", strip->GetTransform(), 4, 0, 4, 0);
    UiKit::Label(text, available ? "WATCH" : "NOT AVAILABLE", available ? s * 0.14f : s * 0.1f,
                 available ? p.text : p.textMuted);
}

void LockPicture(Transform* parent, float s, const Color& color);

// Draws the picture of one item into a cell's icon holder. It adds children and removes none, so
// the holder has to be empty when a cell is repainted. `open` chooses between the item's own
// picture and the locked one.
void PaintItemIcon(GameObject* holder, const ShopItemBase& item, bool open) {
    Transform* t = holder->GetTransform();
    // This is the width of the icon holder that BuildCell makes: 136 less 8 on both sides, which
    // gives 120.
    const float s = kCell - 16;
    // A locked item whose locked icon is its own picture (a pack on sale) shows that picture;
    // any other locked item shows a padlock.
    if (!open && item.CloseIcon() != item.OpenIcon()) {
        // Only skins get a silhouette; another locked item shows the padlock alone.
        if (dynamic_cast<const PlayerSkinShopItem*>(&item)) {
            // A mystery: the cannon's dark silhouette, its shape a hint, behind the padlock.
            CannonLook shadow;
            // Just the base and the barrel kind are copied. The fixed dark colours below replace
            // the skin's own, so the player sees its shape but not its colours. Without a look the
            // default shape is drawn.
            if (const CannonLook* look = LookOf(*static_cast<const PlayerSkinShopItem*>(&item))) {
                shadow.base = look->base;
                shadow.barrel = look->barrel;
            }
            shadow.color = Color(0.22f, 0.26f, 0.36f, 1);
            shadow.barrelColor = Color(0.16f, 0.19f, 0.27f, 1);
            CannonPicture(t, shadow, s, true);
        }
        GameObject* lock = Centered("Lock", t, {0, -s * 0.02f}, {s * 0.56f, s * 0.56f});
        LockPicture(lock->GetTransform(), s * 0.56f, UiKit::Colors().textMuted);
        return;
    }
    // The item's class decides what is drawn, and an item of a class not tested here leaves the
    // holder empty. The name is written under a skin even if no look was found for it.
    if (auto* skin = dynamic_cast<const PlayerSkinShopItem*>(&item)) {
        if (const CannonLook* look = LookOf(*skin)) CannonPicture(t, *look, s);
        GameObject* name = Bottom("Name", t, {0, -2}, {s, s * 0.2f});
        UiKit::Label(name, skin->ShopItemName(), s * 0.15f, UiKit::Colors().text);
    } else if (auto* coins = dynamic_cast<const CoinsShopItem*>(&item)) {
        PackPicture(t, false, coins->CoinsCount(), s);
        // Whether a video can be shown is checked at the moment of painting. The strip does not
        // follow later changes, so the cell has to be painted again to show them.
        PackPriceStrip(t, PackVideoAvailable(item), s);
    } else if (auto* gems = dynamic_cast<const GemsShopItem*>(&item)) {
        PackPicture(t, true, gems->GemsCount(), s);
        PackPriceStrip(t, PackVideoAvailable(item), s);
    }
}

// A padlock drawn from shapes.
void LockPicture(Transform* parent, float s, const Color& color) {
    // The outline turns this shape into a ring. It reaches from -0.05 to 0.29 of `s` in height,
    // and the body, made later and ending at 0.10, hides its lower part so that it reads as a
    // shackle.
    GameObject* shackle = Centered("Shackle", parent, {0, s * 0.12f}, {s * 0.3f, s * 0.34f});
    ShapeImage* ring = Deco(shackle, color, s * 0.15f);
    ring->outlineWidth = s * 0.06f;
    GameObject* body = Centered("Body", parent, {0, -s * 0.06f}, {s * 0.42f, s * 0.32f});
    Deco(body, color, s * 0.07f);
    GameObject* hole = Centered("Hole", body->GetTransform(), {0, s * 0.01f}, {s * 0.08f, s * 0.08f});
    Deco(hole, UiKit::Colors().track, 0, Draw2DShape::Circle);
}

// ---- templates ------------------------------------------------------------------------------

void BuildCell(GameObject& root) {
    // Builds one shop cell in layers: a base that takes the touches, a raised face with an open
    // and a locked side, then the three marks that lie on top. The marks are children of the root
    // rather than the face, so they can reach beyond the cell's edge. The component at the end
    // receives these objects and their animations.
    const UiKit::Palette& p = UiKit::Colors();
    root.SetLayer("UI");
    root.AddComponent<RectTransform>()->Set(kCenter, kCenter, kCenter, {0, 0}, {kCell, kCell});
    ShapeImage* base = UiKit::Shape(&root, Darker(p.panelLight, 0.7f), 26);  // what the finger hits
    // Inset by 6 units along one edge, where the darker base shows and gives the cell its
    // thickness.
    GameObject* face = UiKit::Stretched("Face", root.GetTransform(), 0, 6, 0, 0);
    Deco(face, p.panelLight, 26);

    // The open and locked sides are both built, with an icon holder each. They are handed to
    // ShopScreenCell as separate objects, so neither has to be rebuilt when the other one is
    // shown.
    GameObject* open = UiKit::Stretched("Open", face->GetTransform());
    GameObject* icon = UiKit::Stretched("Icon", open->GetTransform(), 8, 8, 8, 8);

    GameObject* locked = UiKit::Stretched("Locked", face->GetTransform());
    GameObject* dark = UiKit::Stretched("Card", locked->GetTransform(), 6, 6, 6, 6);
    Deco(dark, p.track, 22);
    GameObject* lockedIcon = UiKit::Stretched("Icon", locked->GetTransform(), 8, 8, 8, 8);

    // The selection mark: a green ring with a tick badge; the roulette's: a golden glow.
    GameObject* selected = UiKit::Stretched("Selected", root.GetTransform(), -5, -5, -5, -5);
    ShapeImage* ring = Deco(selected, p.primary, 30);
    ring->outlineWidth = 7;
    GameObject* tick = UiKit::Node("Tick", selected->GetTransform(), {1, 1}, {1, 1}, kCenter, {-10, -10}, {40, 40});
    Deco(tick, p.primary, 0, Draw2DShape::Circle);
    GameObject* tickIcon = UiKit::Stretched("Icon", tick->GetTransform(), 6, 6, 6, 6);
    // The tick is two bars, a short one turned by -45 degrees and a long one turned by 50, placed
    // so that their lower ends meet.
    GameObject* shortBar = Centered("Short", tickIcon->GetTransform(), {-6, -2}, {14, 6});
    shortBar->GetTransform()->SetLocalEulerAngles({0, 0, -45});
    Deco(shortBar, p.text, 3);
    GameObject* longBar = Centered("Long", tickIcon->GetTransform(), {4, 2}, {22, 6});
    longBar->GetTransform()->SetLocalEulerAngles({0, 0, 50});
    Deco(longBar, p.text, 3);

    GameObject* roulette = UiKit::Stretched("Roulette", root.GetTransform(), -7, -7, -7, -7);
    // The golden frame is 7 units larger than the cell on every side, and this inset of 7 brings
    // the glow back to the cell's own 136 × 136.
    GameObject* glow = UiKit::Stretched("Glow", roulette->GetTransform(), 7, 7, 7, 7);
    Deco(glow, WithAlpha(p.coin, 0.28f), 26);
    ShapeImage* gold = Deco(roulette, p.coin, 32);
    gold->outlineWidth = 9;

    // Shown once the cell's item has just been won.
    GameObject* fresh = UiKit::Node("New", root.GetTransform(), {0, 1}, {0, 1}, kCenter, {24, -8}, {62, 30});
    fresh->GetTransform()->SetLocalEulerAngles({0, 0, 14});
    Deco(fresh, p.danger, 15);
    GameObject* freshLabel = UiKit::Stretched("Label", fresh->GetTransform(), 4, 2, 4, 2);
    UiKit::Label(freshLabel, "NEW", 20);

    AnimatedButton* button = root.AddComponent<AnimatedButton>();
    // Presses are shown on the base shape, which is also the one that receives them.
    button->targetGraphic = Ref<Graphic>(base);
    button->pressScale = 0.92f;
    ShopScreenCell* cell = root.AddComponent<ShopScreenCell>();
    cell->selectButton = button;
    cell->iconImageEnable = open;
    cell->iconImageDisable = locked;
    cell->openIconImage = icon;
    cell->closeIconImage = lockedIcon;
    // All three sequences sit on the root but scale different objects, so they can run
    // independently. The roulette mark grows in 0.08 seconds without overshoot, shorter than the
    // others, as it moves from cell to cell.
    cell->showAnimation = ScaleAnimation(&root, selected, 0, 1, 0.18f);
    cell->rouletteSelectAnimation = ScaleAnimation(&root, roulette, 0, 1, 0.08f, false);
    cell->skinOpenAnimation = ScaleAnimation(&root, fresh, 0, 1, 0.3f);
    // Starts at zero size, so the badge stays invisible until skinOpenAnimation scales it up. The
    // z scale is kept at 1.
    fresh->GetTransform()->SetLocalScale(Vector3(0, 0, 1));
}

void BuildPage(GameObject& root) {
    root.SetLayer("UI");
    root.AddComponent<RectTransform>()->Set({0, 1}, {0, 1}, kCenter, {0, 0}, kPagerSize);
    // Empty slots under the cells, so every page shows its whole grid.
    GameObject* slots = UiKit::Stretched("Slots", root.GetTransform());
    // Nine slots match the 3 × 3 grid and maxCellsCount below; change these numbers together.
    for (int i = 0; i < 9; ++i) {
        GameObject* slot = Centered("Slot" + std::to_string(i + 1), slots->GetTransform(), {0, 0}, {kCell, kCell});
        Deco(slot, Color(0, 0, 0, 0.16f), 26);
    }
    GameObject* cells = UiKit::Stretched("Cells", root.GetTransform());
    // Both containers fill the page and get identical grid settings, so a cell lands exactly on
    // the slot with the same index. A setting changed for just one of them would shift the cells
    // off their slots.
    for (GameObject* go : {slots, cells}) {
        ShopCellGrid* grid = go->AddComponent<ShopCellGrid>();
        grid->columns = 3;
        grid->minRows = 3;
        grid->cellSize = {kCell, kCell};
        grid->spacing = {kCellGap, kCellGap};
    }
    ShopScreenPage* page = root.AddComponent<ShopScreenPage>();
    // A page creates its cells from this template by name, so the text must match the name in
    // RegisterShopScreens.
    page->cellTemplate = "ShopCell";
    page->cellParent = cells->GetTransform();
    page->maxCellsCount = 9;
    page->rouletteDesc.selectedCount = 12;
    page->rouletteDesc.twoObjectsSelectedCount = 11;  // two candidates still get the whole slowing run
    page->rouletteDesc.delaysX = 0.07f;
    page->rouletteDesc.delaysY = 0.42f;
    // The curve reaches only 0.25 after 60% of the run and climbs to 1 in the rest, so the slowing
    // is concentrated in the last steps.
    page->rouletteDesc.selectedCurve = AnimationCurve({Keyframe{0, 0}, Keyframe{0.6f, 0.25f}, Keyframe{1, 1}});
}

// One dot of the page indicator: a dark disc that stays visible, with a light one on top that
// belongs to the Toggle.
void BuildPageDot(GameObject& root) {
    root.SetLayer("UI");
    root.AddComponent<RectTransform>()->Set({0, 0.5f}, {0, 0.5f}, kCenter, {0, 0}, {22, 22});
    Deco(&root, UiKit::Colors().track, 0, Draw2DShape::Circle);
    GameObject* on = UiKit::Stretched("On", root.GetTransform(), 3, 3, 3, 3);
    ShapeImage* dot = Deco(on, UiKit::Colors().text, 0, Draw2DShape::Circle);
    Toggle* toggle = root.AddComponent<Toggle>();
    toggle->graphic = Ref<Graphic>(dot);
    // The light disc starts disabled, so a new dot looks unselected until its toggle is switched
    // on.
    dot->SetEnabled(false);
}

// The roulette button: "SPIN" and the price with a coin; grey while the player cannot pay.
UIAnimatedButtonWrapper* RouletteButton(const std::string& name, Transform* parent, bool active, ShopScreenTab* tab) {
    // Besides making the button, this appends its coin icon, gem icon and cost label to the tab's
    // three lists, one entry each. The tab can then update the grey and the coloured button by
    // index, so each call must fill all three lists.
    const UiKit::Palette& p = UiKit::Colors();
    // Both spin buttons get this same place and size, so one can stand in for the other.
    GameObject* go = Bottom(name, parent, {0, 4}, {390, 104});
    AnimatedButton* button = UiKit::Button(go, "", active ? p.primary : Darker(p.panelLight, 1.15f));
    // UiKit::Button made this child. Text and price go inside it, so they belong to the button's
    // face and not to its base.
    Transform* face = go->GetTransform()->Find("Face");
    GameObject* spin = UiKit::Node("Spin", face, {0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    UiKit::RectOf(spin)->Stretch(34, 4, 0, 4);
    UiKit::Label(spin, active ? "SPIN" : "SPIN", 46, active ? p.text : p.textMuted, Draw2DAlign::MiddleLeft);
    GameObject* price = UiKit::Node("Price", face, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-24, -6}, {190, 62});
    Deco(price, Color(0, 0, 0, 0.22f), 31);
    tab->rouletteCoinIcons.push_back(UiKit::CoinIcon("Coin", price->GetTransform(), {-60, 0}, 50));
    // The gem lies exactly where the coin does and starts hidden, so a price begins in coins until
    // the tab switches the icons.
    GameObject* gem = UiKit::GemIcon("Gem", price->GetTransform(), {-60, 0}, 50);
    gem->SetActive(false);
    tab->rouletteGemIcons.push_back(gem);
    GameObject* cost = UiKit::Stretched("Cost", price->GetTransform(), 64, 2, 14, 2);
    Text* label = UiKit::Label(cost, "0", 38, active ? p.text : p.textMuted, Draw2DAlign::MiddleCenter);
    tab->rouletteCostLabels.push_back(label);
    // Grey is just the colour here: the button still accepts taps, so the tab can answer a player
    // who cannot pay.
    if (!active) button->SetInteractable(true);
    return Wrap(go, button);
}

// A page arrow: tapping it glides the tab's pages by one.
UIAnimatedButtonWrapper* Arrow(const std::string& name, Transform* parent, float x, int step, PagingScrollView* view) {
    // With the top at 56 + 235 - 38 = 253 units down and a height of 76, the arrow's middle is at
    // 291, which is the middle of the pager.
    GameObject* go = Top(name, parent, {x, -(kPagerTop + kPagerSize.y * 0.5f - 38)}, {76, 76});
    AnimatedButton* button = UiKit::IconButton(go, "play", UiKit::Colors().secondary);
    // The same icon serves both directions, turned by half a circle for stepping back.
    if (step < 0)
        if (Transform* icon = go->GetTransform()->Find("Face/Icon")) icon->SetLocalEulerAngles({0, 0, 180});
    // The listener holds a Ref instead of the raw pointer, so a tap after the view is gone does
    // nothing.
    Ref<PagingScrollView> ref(view);
    button->onClick.AddPersistentListener([ref, step] {
        if (PagingScrollView* v = ref.Get()) v->SetCurrentPage(v->CurrentPage() + step);
    });
    return Wrap(go, button);
}

void BuildTab(GameObject& root) {
    // Lays out one tab from top to bottom: group name, pager, page dots, then a strip with
    // captions and spin buttons. The pager starts without pages, as they come from the groups
    // created later under its content. The ShopScreenTab component is added halfway, before the
    // captions and buttons that are stored in it.
    const UiKit::Palette& p = UiKit::Colors();
    root.SetLayer("UI");
    root.AddComponent<RectTransform>()->Stretch(0, 0, 0, 0);
    Transform* t = root.GetTransform();

    GameObject* name = Top("GroupName", t, {0, -2}, {300, 46});
    Deco(name, p.track, 23);
    GameObject* nameText = UiKit::Stretched("Text", name->GetTransform(), 16, 0, 16, 0);
    Text* groupName = UiKit::Label(nameText, "", 28, p.coin);

    GameObject* pagerGo = Top("Pager", t, {0, -kPagerTop}, kPagerSize);
    PagingScrollView* pager = UiKit::Pager(pagerGo, 0, 0);

    // The dots end at 56 + 470 + 8 + 22 = 556 units from the top. In a tab 700 high a caption's
    // top edge is at 700 - 110 - 34 = 556 too, so the two just touch, and there is no spare height
    // between them.
    GameObject* dots =
        UiKit::Node("Dots", t, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -(kPagerTop + kPagerSize.y + 8)}, {10, 22});
    HorizontalLayoutGroup* dotsLayout = dots->AddComponent<HorizontalLayoutGroup>();
    dotsLayout->spacing = 12;
    // The row's width follows its dots, so the 10 units given above are just a starting value and
    // the row stays centred for any number of pages.
    dotsLayout->fitWidthToContent = true;
    dotsLayout->childAlignment = Draw2DAlign::MiddleCenter;

    // Holds a caption group for each button type, plus one pair of spin buttons next to them that
    // the groups share.
    GameObject* buttons = UiKit::Node("Buttons", t, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150});
    ShopScreenTab* tab = root.AddComponent<ShopScreenTab>();
    struct Caption {
        ButtonsGroupType type;
        const char* name;
        const char* text;
    };
    const Caption captions[] = {
        {ButtonsGroupType::Progression, "Progression", "Spin to win a random skin!"},
        {ButtonsGroupType::CoinsAndCoinsForAds, "CoinsAndCoinsForAds", "Tap a pack and watch a short video for it!"},
        {ButtonsGroupType::Coins, "Coins", "Spin for a skin of this shelf!"},
        {ButtonsGroupType::Gems, "Gems", "Spin with gems for a premium skin!"},
    };
    for (const Caption& c : captions) {
        GameObject* group = UiKit::Stretched(c.name, buttons->GetTransform());
        // A group without a spin button (packs) shows its line lower, where the button would be.
        bool packs = c.type == ButtonsGroupType::CoinsAndCoinsForAds;
        GameObject* text = Bottom("Caption", group->GetTransform(), {0, packs ? 50.0f : 110.0f}, {580, 34});
        ShopScreenTab::ButtonGroupInfo info;
        info.caption = UiKit::Label(text, c.text, 27, p.textMuted);
        info.captionText = c.text;
        info.groupType = c.type;
        info.groupRoot = group;
        // The line starts at 0.6 of its size and not from nothing. With the overshoot it peaks at
        // 0.6 + 0.4 × 1.12 = 1.048 before it settles.
        info.animations.push_back(ScaleAnimation(group, text, 0.6f, 1, 0.25f));
        tab->buttonGroupInfos.push_back(info);
    }
    tab->groupTemplate = "ShopGroup";
    // Groups belong inside the scrolling content so that they move with the pages. The pager
    // object itself takes them if there is no content.
    tab->groupParent = pager->content.Get() ? pager->content->GetTransform() : pagerGo->GetTransform();
    tab->pagingScrollView = pager;
    // At x = -296 an arrow 76 wide covers -334 to -258, while the centred cells end at -220. The
    // arrows overlap the pager's edge but no cell.
    tab->previousPageButton = Arrow("Previous", t, -296, -1, pager);
    tab->nextPageButton = Arrow("Next", t, 296, 1, pager);
    tab->paginationToggleParent = dots->GetTransform();
    tab->paginationToggleTemplate = "ShopPageDot";
    tab->groupNameLabel = groupName;
    // The grey button is made first, so it holds index 0 in the tab's icon and label lists and the
    // coloured one index 1. Keep this order if code depends on the indices.
    tab->inactiveRouletteButton = RouletteButton("RouletteOff", buttons->GetTransform(), false, tab);
    tab->activeRouletteButton = RouletteButton("Roulette", buttons->GetTransform(), true, tab);
}

void BuildTabButton(GameObject& root) {
    // Both looks of the tab button are built on top of each other, under one shared label. The
    // component receives them as activeRoot and inactiveRoot, so changing the look needs no
    // rebuilding.
    const UiKit::Palette& p = UiKit::Colors();
    root.SetLayer("UI");
    root.AddComponent<RectTransform>()->Set({0, 0.5f}, {0, 0.5f}, kCenter, {0, 0}, {196, 80});
    // Fully transparent but still a touch target, so the whole 196 × 80 area reacts whichever look
    // is showing.
    ShapeImage* base = UiKit::Shape(&root, Color(0, 0, 0, 0), 30);  // the hit area
    GameObject* inactive = UiKit::Stretched("Inactive", root.GetTransform(), 0, 0, 0, 0);
    Deco(inactive, p.track, 30);
    GameObject* active = UiKit::Stretched("Active", root.GetTransform());
    Deco(active, Darker(p.secondary, 0.62f), 30);
    GameObject* activeFace = UiKit::Stretched("Face", active->GetTransform(), 0, 6, 0, 0);
    Deco(activeFace, p.secondary, 30);
    GameObject* labelGo = UiKit::Stretched("Label", root.GetTransform(), 12, 4, 12, 4);
    Text* label = UiKit::Label(labelGo, "ITEMS", 32);

    GameObject* badge = UiKit::Node("Badge", root.GetTransform(), {1, 1}, {1, 1}, kCenter, {-8, -6}, {36, 36});
    Deco(badge, p.danger, 0, Draw2DShape::Circle);
    GameObject* mark = UiKit::Stretched("Mark", badge->GetTransform(), 2, 2, 2, 2);
    UiKit::Label(mark, "!", 26);

    AnimatedButton* button = root.AddComponent<AnimatedButton>();
    button->targetGraphic = Ref<Graphic>(base);
    button->pressScale = 0.9f;
    ShopScreenTabButton* tabButton = root.AddComponent<ShopScreenTabButton>();
    tabButton->button = button;
    tabButton->label = label;
    tabButton->activeRoot = active;
    tabButton->inactiveRoot = inactive;
    tabButton->badgeShowAnimation = ScaleAnimation(&root, badge, 0, 1, 0.3f);
    // The badge starts at zero size and appears once badgeShowAnimation runs.
    badge->GetTransform()->SetLocalScale(Vector3(0, 0, 1));
    // An item type needs an entry here to have its own caption on the tab button.
    tabButton->buttonInfos = {{ItemType::PlayerSkin, "SKINS"}, {ItemType::Coins, "COINS"}, {ItemType::Gems, "GEMS"}};
}

// ---- the popup ------------------------------------------------------------------------------

AnimationClipPtr Clip(const std::string& name, float length) {
    // The clip has a length but no curves. ShopLook uses it bare for states that hold still and
    // adds curves to it for "Appear".
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    return clip;
}

// The popup's look: on "Show" the preview stage swells in after the window.
AnimatorControllerPtr ShopLook() {
    // Three states in a line: "Idle" waits for the show trigger, "Appear" plays once, and "Shown"
    // follows when it has run to its end. Each popup gets its own controller.
    auto c = std::make_shared<AnimatorController>();
    c->name = "ShopPopup";
    c->AddParameter(ShopPopup::ShowTrigger, AnimatorParameterType::Trigger);
    // A path from the object that carries the Animator, the popup's root. It has to match the
    // names in the shop's layout file, or the curves find nothing to move.
    const char* stage = "SafeArea/Window/Preview/Stage";
    auto idle = Clip("Idle", 0.1f);
    c->AddState("Idle", idle);
    auto appear = Clip("Appear", 0.5f);
    // The stage grows from 0.4 to 1.08 in 0.3 seconds and settles at 1 after 0.5, which is the
    // clip's length. Change the last key and the length together.
    AnimationCurve swell({Keyframe{0, 0.4f}, Keyframe{0.3f, 1.08f}, Keyframe{0.5f, 1}});
    appear->Add(stage, AnimatedProperty::ScaleX, swell);
    appear->Add(stage, AnimatedProperty::ScaleY, swell);
    appear->Add(stage, AnimatedProperty::ScaleZ, AnimationCurve::Constant(0, 0.5f, 1));
    c->AddState("Appear", appear);
    c->AddState("Shown", Clip("Shown", 0.1f));
    c->AddTransition("Idle", "Appear").If(ShopPopup::ShowTrigger);
    c->AddTransition("Appear", "Shown").ExitTime(1);
    return c;
}

BaseScreen* BuildShopPopup(GameObject& root) {
    // BuildScreen calls this once the layout's widgets exist, and fills in the screen type, close
    // button and tweens after it returns. A widget missing from the layout just leaves its part of
    // the popup unset.
    ShopPopup* popup = root.AddComponent<ShopPopup>();
    if (GameObject* back = Child(root, "SafeArea/Window/Back")) popup->backButton = back->GetComponent<Button>();
    popup->tabTemplate = "ShopTab";
    popup->tabButtonTemplate = "ShopTabButton";
    if (GameObject* tabs = Child(root, "SafeArea/Window/Pages")) popup->tabParent = tabs->GetTransform();
    if (GameObject* buttons = Child(root, "SafeArea/Window/Tabs")) {
        // Added in code because the layout files have no widget kind for it. The row keeps its tab
        // buttons centred whatever their number.
        HorizontalLayoutGroup* layout = buttons->AddComponent<HorizontalLayoutGroup>();
        layout->spacing = 14;
        layout->fitWidthToContent = true;
        layout->childAlignment = Draw2DAlign::MiddleCenter;
        popup->tabButtonParent = buttons->GetTransform();
    }
    for (bool gems : {false, true}) {
        GameObject* go = Child(root, gems ? "SafeArea/Window/Gems" : "SafeArea/Window/Coins");
        UIValueCounter* counter = go ? go->GetComponent<UIValueCounter>() : nullptr;
        if (!counter) continue;
        StatisticsManager* stats = StatisticsManager::Instance();
        ItemType type = gems ? ItemType::Gems : ItemType::Coins;
        // Set before subscribing, so the counter already holds the balance on display when the
        // first change arrives.
        counter->prevValue = stats->ShownBalance(type);
        Ref<UIValueCounter> ref(counter);
        auto show = [ref](int value) {
            if (UIValueCounter* c = ref.Get()) c->SetValue(value);
        };
        // The subscription is tied to the counter, so it ends along with it and does not pile up
        // when the popup is built again. The Ref inside the callback covers a value that arrives
        // after the counter is gone.
        AddTo(stats->SubscribeShown(type, show), counter);
    }
    // A missing widget gives null here as well, since AddShopPreview passes a null host through.
    popup->shopPreview = AddShopPreview(Child(root, "SafeArea/Window/Preview/Stage/Live"));
    if (GameObject* stage = Child(root, "SafeArea/Window/Preview")) {
        // The Animator goes on the root because the clip's paths start there. The controller must
        // be set before Rebind, which connects its curves to the objects already in the tree.
        Animator* a = root.AddComponent<Animator>();
        a->controller = ShopLook();
        a->Rebind();
        popup->animator = a;
        (void)stage;
    }
    return popup;
}

}  // namespace

// The names given here are the ones the builders above use as plain strings, so renaming a
// template means changing both places.
void RegisterShopScreens() {
    // BuildScreen looks up this name when a layout asks for the class, or when a ShopPopup layout
    // leaves it out.
    RegisterScreenComponent("ShopPopup", BuildShopPopup);
    Templates::Register("ShopCell", BuildCell);
    Templates::Register("ShopPage", BuildPage);
    // A group has no visuals of its own: it fills its parent and creates its pages from the page
    // template.
    Templates::Register("ShopGroup", [](GameObject& root) {
        root.SetLayer("UI");
        root.AddComponent<RectTransform>()->Stretch(0, 0, 0, 0);
        root.AddComponent<ShopScreenGroup>()->pageTemplate = "ShopPage";
    });
    Templates::Register("ShopPageDot", BuildPageDot);
    Templates::Register("ShopTab", BuildTab);
    Templates::Register("ShopTabButton", BuildTabButton);
    // A single painter serves all cells, and it has to be set before the first of them draws its
    // icon.
    ShopScreenCell::Painter() = PaintItemIcon;
}
