#pragma once
// The screen kit: every widget of the game's screens built from procedural shapes (rounded
// rectangles and circles), so screens look finished without any art. Builders call these
// inside a template build; each returns the widget's main component.
#include <string>

#include "platform/math/Math.h"
#include "platform/render/Draw2D.h"

class GameObject;
class Transform;
class Camera;
class Canvas;
class RectTransform;
class ShapeImage;
class Image;
class Text;
class Toggle;
class PagingScrollView;
class AnimatedButton;
class UIValueCounter;
class UIProgressBar;
class UiTimer;

namespace UiKit {

struct Palette {
    Color background{0.11f, 0.14f, 0.20f, 1};
    Color panel{0.17f, 0.21f, 0.30f, 0.96f};
    Color panelLight{0.24f, 0.29f, 0.40f, 1};
    Color shadow{0, 0, 0, 0.28f};
    Color primary{0.26f, 0.78f, 0.42f, 1};    // green: play, next, buy
    Color secondary{0.25f, 0.56f, 0.95f, 1};  // blue: shop, tabs
    Color warning{1.0f, 0.65f, 0.18f, 1};     // orange: replay, skip
    Color danger{0.93f, 0.33f, 0.36f, 1};     // red: close, lose
    Color text{1, 1, 1, 1};
    Color textMuted{0.72f, 0.77f, 0.86f, 1};
    Color coin{1.0f, 0.80f, 0.18f, 1};
    Color coinDark{0.85f, 0.56f, 0.08f, 1};
    Color gem{0.78f, 0.35f, 1.0f, 1};
    Color gemLight{0.93f, 0.72f, 1.0f, 1};
    Color track{0.08f, 0.10f, 0.15f, 0.9f};
};
const Palette& Colors();
// A colour by kit name ("primary", "coin", ...) or "#rrggbb[aa]"; false when unknown.
bool ColorByName(const std::string& name, Color& out);

// A plain UI object with a rectangle: anchors, pivot, anchored position, size.
GameObject* Node(const std::string& name, Transform* parent, Vector2 anchorMin = {0.5f, 0.5f},
                 Vector2 anchorMax = {0.5f, 0.5f}, Vector2 pivot = {0.5f, 0.5f}, Vector2 position = {0, 0},
                 Vector2 size = {100, 100});
// Anchors to every side of the parent, inset by the margins.
GameObject* Stretched(const std::string& name, Transform* parent, float left = 0, float bottom = 0, float right = 0,
                      float top = 0);
RectTransform* RectOf(GameObject* go);

// A canvas root with a scaler for 720×1280 that keeps the whole reference area in view.
Canvas* CanvasRoot(GameObject* root, int sortingOrder = 0, Camera* camera = nullptr);

ShapeImage* Shape(GameObject* go, const Color& color, float cornerRadius = 24,
                  Draw2DShape shape = Draw2DShape::RoundedRect);
// A rounded panel with a soft drop shadow: children "Shadow" and "Body" (the returned shape).
ShapeImage* Panel(GameObject* go, const Color& color, float cornerRadius = 32);
Text* Label(GameObject* go, const std::string& text, float fontSize, const Color& color = Colors().text,
            Draw2DAlign align = Draw2DAlign::MiddleCenter, bool bold = true);

// A pill button with a darker base (a pressed-in 3D look) and a label; presses scale it.
AnimatedButton* Button(GameObject* go, const std::string& label, const Color& color, float fontSize = 40);
// A round button with a symbol drawn from shapes: "close", "play", "replay", "shop", "skip".
AnimatedButton* IconButton(GameObject* go, const std::string& icon, const Color& color);
void Icon(GameObject* go, const std::string& icon, const Color& color);

GameObject* CoinIcon(const std::string& name, Transform* parent, Vector2 position, float size);
GameObject* GemIcon(const std::string& name, Transform* parent, Vector2 position, float size);

// A counter pill: the coin or gem picture at the left, the number beside it.
UIValueCounter* Counter(GameObject* go, bool gems, int value = 0);
// A track with a horizontal fill and an optional label over it.
UIProgressBar* ProgressBar(GameObject* go, const Color& fill, const std::string& label = "");
Toggle* ToggleSwitch(GameObject* go, bool on);
// A paging view: viewport with a clipping mask, content laid out left to right; returns the
// view, its pages are created empty (fill them through Page()).
PagingScrollView* Pager(GameObject* go, int pages, float spacing = 0);
GameObject* Page(PagingScrollView* pager, int index);
// A radial timer (a ring that runs empty) in a fading group.
UiTimer* Timer(GameObject* go, const Color& color);
// A full-screen black image for fades, on its own canvas (enabled only while fading).
GameObject* FadeOverlay(const std::string& name, Transform* parent, int sortingOrder, Camera* camera);

}  // namespace UiKit
