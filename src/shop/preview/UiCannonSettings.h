#pragma once
// The three pictures of one cannon skin as the win screen shows it: the base, the shape (the
// part that fills with progress) and the shape's back (its unfilled look). Every skin's entry
// is in content/settings/UiCannonSettings.json under "skins", by the name the shop catalogue
// gives (PlayerSkinShopItem::uiCannonSettings):
//   "UiCannonEmber": {"cannonBase": {"picture": "cannon/base", "color": "#7f0000"}, ...,
//                     "backdrop": "#b0bec566"}
// A picture is one of CannonPictures' names, tinted by its colour.
#include <string>

#include "platform/ui/Graphic.h"

class UiCannonSettings {
public:
    SpritePtr cannonBase;
    SpritePtr cannonShape;
    SpritePtr cannonBackShape;
    // Optional ("backdrop": "#rrggbbaa"): the round backdrop behind the picture, lighter for
    // skins that are dark on the win screen's dark panel. Alpha 0: the backdrop as authored.
    Color backdrop{0, 0, 0, 0};

    const SpritePtr& CannonBase() const { return cannonBase; }
    const SpritePtr& CannonShape() const { return cannonShape; }
    const SpritePtr& CannonBackShape() const { return cannonBackShape; }

    // The settings of that name, loaded once per run; null (one warning per name) when the file
    // has no such entry.
    static const UiCannonSettings* Get(const std::string& name);
    // Loads the settings now (painting their pictures, a few milliseconds), so that the first
    // win screen does not.
    static void Preload();
};
