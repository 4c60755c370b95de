/*
 * Builds user interface widgets in code, as trees of GameObjects made of coloured shapes and text.
 * Node creates a child with its rectangle, Stretched and Shape build on it, and the larger
 * builders add layers to the object they are given, then attach a control component with
 * references to the parts it drives. Sibling order is drawing order, so backgrounds are created
 * before what lies on them. Many builders read the object's size once to derive radii and offsets,
 * so set the rectangle before calling them; a later resize does not update those numbers. The
 * palette is the shared source of colours.
 */
#include "content/UiKit.h"

#include <map>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "ui/AnimatedButton.h"
#include "ui/UIProgressBar.h"
#include "ui/UIValueCounter.h"
#include "ui/UiTimer.h"

namespace UiKit {

namespace {
Color Darker(const Color& c, float f = 0.72f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
Color Alpha(const Color& c, float a) { return {c.r, c.g, c.b, a}; }

// Centred on its parent and rotated about its own middle. The radius of half the thickness rounds
// the ends, and raycastTarget is off so the stroke does not take pointer input from the control
// beneath it.
GameObject* Bar(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, float angle,
                const Color& color) {
    GameObject* go = Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    go->GetTransform()->SetLocalEulerAngles({0, 0, angle});
    ShapeImage* s = Shape(go, color, size.y * 0.5f);
    s->raycastTarget = false;
    return go;
}
}  // namespace

const Palette& Colors() {
    // Built on the first call, so it can be used from other static initialisers without depending
    // on their order.
    static const Palette palette;
    return palette;
}

bool ColorByName(const std::string& name, Color& out) {
    const Palette& p = Colors();
    // Maps each name to a member pointer rather than a colour, so the value is read from the
    // palette at lookup. The match is exact, including upper and lower case.
    static const std::map<std::string, Color Palette::*> names = {
        {"background", &Palette::background}, {"panel", &Palette::panel},     {"panelLight", &Palette::panelLight},
        {"shadow", &Palette::shadow},         {"primary", &Palette::primary}, {"secondary", &Palette::secondary},
        {"warning", &Palette::warning},       {"danger", &Palette::danger},   {"text", &Palette::text},
        {"textMuted", &Palette::textMuted},   {"coin", &Palette::coin},       {"gem", &Palette::gem},
        {"track", &Palette::track},
    };
    auto it = names.find(name);
    if (it != names.end()) {
        out = p.*(it->second);
        return true;
    }
    // Any name outside the table is tried as a hex colour, and the caller gets that parser's
    // verdict.
    return Color::FromHex(name.c_str(), out);
}

GameObject* Node(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                 Vector2 position, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetLayer("UI");
    RectTransform* rt = go->AddComponent<RectTransform>();
    rt->Set(anchorMin, anchorMax, pivot, position, size);
    return go;
}

// The four numbers are insets from the parent's edges. Negative ones reach past the edge, as
// Panel's shadow does with -16 at the bottom.
GameObject* Stretched(const std::string& name, Transform* parent, float left, float bottom, float right, float top) {
    GameObject* go = Node(name, parent);
    RectOf(go)->Stretch(left, bottom, right, top);
    return go;
}

// Null comes back for a null object and for one without a RectTransform; the builders that measure
// their object then fall back to a fixed size.
RectTransform* RectOf(GameObject* go) { return go ? go->GetComponent<RectTransform>() : nullptr; }

// Needs a non-null root, and adds a Canvas and a CanvasScaler without looking for existing ones,
// so call it once per object.
Canvas* CanvasRoot(GameObject* root, int sortingOrder, Camera* camera) {
    if (!root->GetComponent<RectTransform>()) root->AddComponent<RectTransform>();
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    canvas->worldCamera = Ref<Camera>(camera);
    CanvasScaler* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {720, 1280};
    // The whole 720×1280 layout stays visible on every aspect; wider or taller screens get
    // more room around it.
    scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    return canvas;
}

// raycastTarget keeps its default here, so callers that draw mere decoration switch it off on the
// returned shape.
ShapeImage* Shape(GameObject* go, const Color& color, float cornerRadius, Draw2DShape shape) {
    ShapeImage* s = go->AddComponent<ShapeImage>();
    s->color = color;
    s->cornerRadius = cornerRadius;
    s->shape = shape;
    return s;
}

// Call this before adding the panel's own children, since the shadow and body must come first to
// be drawn behind them. The returned shape is the body, which lets a caller recolour it without
// touching the shadow.
ShapeImage* Panel(GameObject* go, const Color& color, float cornerRadius) {
    // The panel's object holds its shadow and its body as its first two children, so hiding,
    // scaling or fading the panel takes the shadow along; its own children draw above both.
    GameObject* shadow = Stretched("Shadow", go->GetTransform(), -6, -16, -6, -4);
    // The shadow sticks out 6 units at each side, so its radius grows by the same 6 to keep the
    // corners parallel: a 30 unit body corner gets a 36 unit shadow corner.
    Shape(shadow, Colors().shadow, cornerRadius + 6)->raycastTarget = false;
    GameObject* body = Stretched("Body", go->GetTransform());
    return Shape(body, color, cornerRadius);
}

// The requested size is also the upper limit of the automatic fit, so text shrinks to fit but does
// not grow. A size of 50 may drop to 20, which is 40 percent.
Text* Label(GameObject* go, const std::string& text, float fontSize, const Color& color, Draw2DAlign align, bool bold) {
    Text* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->maxSize = fontSize;
    t->minSize = fontSize * 0.4f;
    t->autoFit = true;
    t->color = color;
    t->alignment = align;
    t->bold = bold;
    return t;
}

// Layers a face over a darker base on the object itself. Measure first: the height sets the radius
// and the shine, with 100 assumed when there is no rectangle.
AnimatedButton* Button(GameObject* go, const std::string& label, const Color& color, float fontSize) {
    RectTransform* rt = RectOf(go);
    float h = rt ? rt->Size().y : 100;
    float radius = h * 0.5f;
    Shape(go, Darker(color, 0.62f), radius);  // the base: also what the pointer hits
    // The 8 unit bottom inset leaves a strip of the darker base showing, which gives the button
    // its thickness.
    GameObject* face = Stretched("Face", go->GetTransform(), 0, 8, 0, 0);
    ShapeImage* faceShape = Shape(face, color, radius);
    faceShape->raycastTarget = false;
    // The anchors span the face's width, so the negative width is a reduction. On a 300 by 100
    // button the radius is 50, and the shine is 300 - 100 = 200 wide and 22 high, clear of the
    // rounded ends.
    GameObject* shine =
        Node("Shine", face->GetTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {-2 * radius, h * 0.22f});
    Shape(shine, Color(1, 1, 1, 0.16f), h * 0.11f)->raycastTarget = false;
    if (!label.empty()) {
        GameObject* text = Stretched("Label", face->GetTransform(), radius * 0.5f, 4, radius * 0.5f, 4);
        Label(text, label, fontSize);
    }
    AnimatedButton* b = go->AddComponent<AnimatedButton>();
    // The face is the target graphic, so the control's visual states apply to it and not to the
    // base that receives the pointer.
    b->targetGraphic = Ref<Graphic>(faceShape);
    return b;
}

// Composes the picture from bars and circles scaled by the shorter side, or by 80 without a
// rectangle. At a side of 100 the stroke is 14 thick. An unknown name draws nothing and reports no
// error.
void Icon(GameObject* go, const std::string& icon, const Color& c) {
    Transform* t = go->GetTransform();
    RectTransform* rt = RectOf(go);
    float s = rt ? std::min(rt->Size().x, rt->Size().y) : 80;
    float w = s * 0.14f;
    if (icon == "close") {
        Bar("A", t, {0, 0}, {s * 0.55f, w}, 45, c);
        Bar("B", t, {0, 0}, {s * 0.55f, w}, -45, c);
    } else if (icon == "play" || icon == "next") {
        // Two mirrored bars form a chevron; at a side of 100 their centres sit 10 above and 10
        // below the middle.
        Bar("Top", t, {s * 0.02f, s * 0.1f}, {s * 0.34f, w}, -45, c);
        Bar("Bottom", t, {s * 0.02f, -s * 0.1f}, {s * 0.34f, w}, 45, c);
    } else if (icon == "pause") {
        Bar("Left", t, {-s * 0.1f, 0}, {w * 1.3f, s * 0.42f}, 0, c);
        Bar("Right", t, {s * 0.1f, 0}, {w * 1.3f, s * 0.42f}, 0, c);
    } else if (icon == "skip") {
        // Draws two chevrons side by side, at -10 and 12 for a side of 100. The index in the names
        // keeps the four bars distinct.
        for (int i = 0; i < 2; ++i) {
            float x = (i == 0 ? -0.1f : 0.12f) * s;
            Bar("Top" + std::to_string(i), t, {x, s * 0.08f}, {s * 0.28f, w * 0.9f}, -45, c);
            Bar("Bottom" + std::to_string(i), t, {x, -s * 0.08f}, {s * 0.28f, w * 0.9f}, 45, c);
        }
    } else if (icon == "replay") {
        // An outlined circle filled to 0.8 leaves a gap of 72 degrees in the ring, and the short
        // bar serves as the arrow.
        GameObject* ring = Node("Ring", t, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {s * 0.5f, s * 0.5f});
        ShapeImage* r = Shape(ring, c, 0, Draw2DShape::Circle);
        r->outlineWidth = w;
        r->type = Image::Type::Filled;
        r->fillMethod = Image::FillMethod::Radial360;
        r->fillAmount = 0.8f;
        r->raycastTarget = false;
        Bar("Arrow", t, {s * 0.12f, s * 0.22f}, {s * 0.18f, w}, 30, c);
    } else if (icon == "shop") {
        GameObject* bag =
            Node("Bag", t, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -s * 0.06f}, {s * 0.5f, s * 0.4f});
        Shape(bag, c, s * 0.08f)->raycastTarget = false;
        // The handle is a full ring that merges with the bag in the same colour. At a side of 100
        // the ring spans 2 to 30 vertically and the bag ends at 14, so just the upper arch stands
        // out.
        GameObject* handle =
            Node("Handle", t, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, s * 0.16f}, {s * 0.28f, s * 0.28f});
        ShapeImage* h = Shape(handle, c, 0, Draw2DShape::Circle);
        h->outlineWidth = w * 0.7f;
        h->raycastTarget = false;
    }
}

AnimatedButton* IconButton(GameObject* go, const std::string& icon, const Color& color) {
    AnimatedButton* b = Button(go, "", color);
    // Relies on the child name that Button gives its face; if that name changes there, the button
    // is still made but has no picture.
    if (Transform* face = go->GetTransform()->Find("Face")) {
        GameObject* holder = Stretched("Icon", face, 0, 0, 0, 0);
        Icon(holder, icon, Colors().text);
    }
    return b;
}

GameObject* CoinIcon(const std::string& name, Transform* parent, Vector2 position, float size) {
    GameObject* coin = Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {size, size});
    Shape(coin, Colors().coinDark, 0, Draw2DShape::Circle)->raycastTarget = false;
    // Uneven insets shift the face upward and leave a thicker rim below. For size 100 the face is
    // 80 by 80, with 14 units of rim under it and 6 above.
    GameObject* face = Stretched("Face", coin->GetTransform(), size * 0.1f, size * 0.14f, size * 0.1f, size * 0.06f);
    Shape(face, Colors().coin, 0, Draw2DShape::Circle)->raycastTarget = false;
    GameObject* ring = Stretched("Ring", face->GetTransform(), size * 0.12f, size * 0.12f, size * 0.12f, size * 0.12f);
    ShapeImage* r = Shape(ring, Darker(Colors().coin, 0.85f), 0, Draw2DShape::Circle);
    r->outlineWidth = size * 0.05f;
    r->raycastTarget = false;
    GameObject* shine = Node("Shine", face->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                             {-size * 0.14f, size * 0.14f}, {size * 0.16f, size * 0.16f});
    Shape(shine, Color(1, 1, 1, 0.7f), 0, Draw2DShape::Circle)->raycastTarget = false;
    return coin;
}

GameObject* GemIcon(const std::string& name, Transform* parent, Vector2 position, float size) {
    GameObject* gem = Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {size, size});
    // A rhombus: a square turned by 45 degrees inside a node stretched upward.
    GameObject* tall = Node("Shape", gem->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                            {size * 0.62f, size * 0.62f});
    tall->GetTransform()->SetLocalScale(Vector3(1, 1.3f, 1));
    GameObject* body = Stretched("Body", tall->GetTransform());
    body->GetTransform()->SetLocalEulerAngles({0, 0, 45});
    Shape(body, Colors().gem, size * 0.08f)->raycastTarget = false;
    // As a child of the body the facet inherits both the turn and the stretch, so it stays aligned
    // with the gem's edges.
    GameObject* facet = Node("Facet", body->GetTransform(), {1, 1}, {1, 1}, {1, 1}, {-size * 0.06f, -size * 0.06f},
                             {size * 0.28f, size * 0.28f});
    Shape(facet, Alpha(Colors().gemLight, 0.8f), size * 0.05f)->raycastTarget = false;
    return gem;
}

UIValueCounter* Counter(GameObject* go, bool gems, int value) {
    RectTransform* rt = RectOf(go);
    float h = rt ? rt->Size().y : 72;
    Shape(go, Colors().track, h * 0.5f);
    GameObject* icon = gems ? GemIcon("Icon", go->GetTransform(), {0, 0}, h * 1.05f)
                            : CoinIcon("Icon", go->GetTransform(), {0, 0}, h * 1.05f);
    // The icon was created centred, so it is anchored again to the left edge. With a height of 72
    // it is 75.6 wide and centred at 25.2, so it overhangs the pill by 12.6 and ends at 63, before
    // the number's area begins at 72.
    RectOf(icon)->Set({0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {h * 0.35f, 0}, {h * 1.05f, h * 1.05f});
    // The picture the coins fly to: the icon's first image.
    Image* picture = icon->GetComponent<Image>();
    GameObject* label = Stretched("Value", go->GetTransform(), h * 1.0f, 2, h * 0.35f, 2);
    Text* text = Label(label, std::to_string(value), h * 0.6f, Colors().text, Draw2DAlign::MiddleRight);
    UIValueCounter* counter = go->AddComponent<UIValueCounter>();
    counter->valueImage = Ref<Image>(picture);
    counter->valueLabel = Ref<Text>(text);
    // Starts equal to the number already in the label; keep the two in step when changing the
    // initial value.
    counter->prevValue = value;
    return counter;
}

UIProgressBar* ProgressBar(GameObject* go, const Color& fill, const std::string& label) {
    RectTransform* rt = RectOf(go);
    float h = rt ? rt->Size().y : 40;
    Shape(go, Colors().track, h * 0.5f);
    GameObject* fillGo = Stretched("Fill", go->GetTransform(), 5, 5, 5, 5);
    ShapeImage* f = Shape(fillGo, fill, (h - 10) * 0.5f);
    // Progress is shown by the fill amount and not by resizing, so the rounded shape keeps its
    // proportions. At a height of 40 the fill is 30 high with a radius of 15.
    f->type = Image::Type::Filled;
    f->fillMethod = Image::FillMethod::Horizontal;
    f->raycastTarget = false;
    GameObject* shine =
        Node("Shine", fillGo->GetTransform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -3}, {-h * 0.5f, h * 0.22f});
    Shape(shine, Color(1, 1, 1, 0.18f), h * 0.1f)->raycastTarget = false;
    if (!label.empty()) {
        // Attached to the bar and not to the fill, and created after it, so the text is drawn over
        // the fill.
        GameObject* text = Stretched("Label", go->GetTransform(), 8, 0, 8, 0);
        Label(text, label, h * 0.55f);
    }
    UIProgressBar* bar = go->AddComponent<UIProgressBar>();
    bar->progressBar = Ref<Image>(f);
    return bar;
}

Toggle* ToggleSwitch(GameObject* go, bool on) {
    RectTransform* rt = RectOf(go);
    Vector2 size = rt ? rt->Size() : Vector2(110, 60);
    ShapeImage* track = Shape(go, Colors().track, size.y * 0.5f);
    GameObject* onGo = Stretched("On", go->GetTransform());
    ShapeImage* onShape = Shape(onGo, Colors().primary, size.y * 0.5f);
    onShape->raycastTarget = false;
    // The knob is 10 smaller than the track's height, leaving a margin of 5. On a 110 by 60 switch
    // its centre moves between x = 30 when off and x = 80 when on.
    GameObject* knob = Node("Knob", go->GetTransform(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {size.y * 0.5f, 0},
                            {size.y - 10, size.y - 10});
    Shape(knob, Colors().text, 0, Draw2DShape::Circle)->raycastTarget = false;
    Toggle* toggle = go->AddComponent<Toggle>();
    toggle->targetGraphic = Ref<Graphic>(track);
    toggle->graphic = Ref<Graphic>(onShape);
    Ref<RectTransform> knobRect(RectOf(knob));
    // The listener outlives this function, so it holds a Ref that it checks on each call and its
    // own copy of the size. Resizing the switch later would leave the knob's end positions at the
    // old values.
    auto place = [knobRect, size](bool isOn) {
        if (RectTransform* k = knobRect.Get())
            k->SetAnchoredPosition({isOn ? size.x - size.y * 0.5f : size.y * 0.5f, 0});
    };
    toggle->onValueChanged.AddPersistentListener(place);
    toggle->SetIsOn(on);
    // The knob and the on layer are set directly as well, so the first look does not depend on
    // SetIsOn raising the change event. Placing the knob twice does no harm.
    place(on);
    onShape->SetEnabled(on);
    return toggle;
}

// Lays out pages as wide as the view in one row and clips the row to the view. With 3 pages of 600
// and a spacing of 20, pages start 620 apart and the row is 1840 wide, without padding.
PagingScrollView* Pager(GameObject* go, int pages, float spacing) {
    RectTransform* rt = RectOf(go);
    Vector2 size = rt ? rt->Size() : Vector2(600, 400);
    Shape(go, Color(0, 0, 0, 0), 0);  // catches drags anywhere in the view
    go->AddComponent<RectMask2D>();
    GameObject* content = Node("Content", go->GetTransform(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {size.x, 0});
    HorizontalLayoutGroup* layout = content->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = spacing;
    layout->childControlHeight = true;
    layout->childForceExpandHeight = true;
    layout->fitWidthToContent = true;
    // Names count from 1 while Page takes an index from 0, so "Page1" is index 0.
    for (int i = 0; i < pages; ++i)
        Node("Page" + std::to_string(i + 1), content->GetTransform(), {0, 1}, {0, 1}, {0.5f, 0.5f}, {0, 0},
             {size.x, size.y});
    // Places the pages and sizes the row now, so the scroll view is attached to content that is
    // already laid out.
    layout->RebuildImmediate();
    PagingScrollView* view = go->AddComponent<PagingScrollView>();
    view->content = Ref<RectTransform>(RectOf(content));
    view->viewport = Ref<RectTransform>(rt);
    // Must equal the layout's spacing, since both describe the same distance between pages.
    view->pageSpacing = spacing;
    return view;
}

// Returns null for a null pager, missing content or an index out of range. Pages are found by
// child order, so any other object put under the content shifts the indices.
GameObject* Page(PagingScrollView* pager, int index) {
    RectTransform* content = pager ? pager->content.Get() : nullptr;
    if (!content || index < 0 || index >= content->GetTransform()->ChildCount()) return nullptr;
    return content->GetTransform()->GetChild(index)->GetGameObject();
}

// Starts fully transparent, and the group lets the disc and ring fade together. The timer
// component receives both the group and the ring.
UiTimer* Timer(GameObject* go, const Color& color) {
    CanvasGroup* group = go->AddComponent<CanvasGroup>();
    group->alpha = 0;
    GameObject* back = Stretched("Back", go->GetTransform());
    Shape(back, Colors().track, 0, Draw2DShape::Circle)->raycastTarget = false;
    GameObject* ring = Stretched("Fill", go->GetTransform(), 8, 8, 8, 8);
    ShapeImage* fill = Shape(ring, color, 0, Draw2DShape::Circle);
    fill->outlineWidth = 12;
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Radial360;
    fill->raycastTarget = false;
    UiTimer* timer = go->AddComponent<UiTimer>();
    timer->canvasGroup = Ref<CanvasGroup>(group);
    timer->fillImage = Ref<Image>(fill);
    return timer;
}

// Made ready but inactive: to show it, the canvas has to be enabled and the black image's alpha
// raised from 0.
GameObject* FadeOverlay(const std::string& name, Transform* parent, int sortingOrder, Camera* camera) {
    GameObject* root = GameObject::Create(name, parent);
    root->SetLayer("UI");
    Canvas* canvas = CanvasRoot(root, sortingOrder, camera);
    GameObject* black = Stretched("Black", root->GetTransform());
    Image* image = black->AddComponent<Image>();
    image->color = Color(0, 0, 0, 0);
    // A transparent image can still catch the pointer, so the canvas stays off to keep the idle
    // overlay from covering the screen's controls.
    canvas->SetEnabled(false);
    return root;
}

}  // namespace UiKit
