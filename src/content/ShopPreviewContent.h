#pragma once
// The shop preview's content: the skin preview scene ("ShopScreenScene/PlayerSkin": a camera, a
// turning pedestal under the model, a key light's halo behind it, a pool of light and a soft
// shadow on the pedestal, a burst of sparks for a purchase) and the preview that a shop popup
// hosts in one of its widgets.
class GameObject;
class UIShopPreview;

inline constexpr const char* kSkinPreviewSceneTemplate = "ShopScreenScene/PlayerSkin";

// Registers the preview scene templates; safe to call more than once.
void RegisterShopPreviewTemplates();

// Makes `host` (a UI widget with a rectangle) show the live preview: a raw image over the
// whole widget and the preview with the scene templates of every item type that has one.
UIShopPreview* AddShopPreview(GameObject* host);
