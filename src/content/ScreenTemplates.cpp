/*
 * Turns JSON layouts into live UI object trees and registers them as templates.
 * RegisterUiTemplates reads the screen files once for their template names; the layout itself is
 * read again whenever a template is built. BuildScreen then makes the widgets through the
 * recursive BuildUiNode, adds the screen component, and last attaches the tweens, because
 * factories and tweens look up finished objects by path. Problems in the data are collected in a
 * JsonReader and decide BuildScreen's result. The factory map is the state shared by registration
 * and building, so a class must be registered before a screen that uses it is built.
 */
#include "content/ScreenTemplates.h"

#include <map>

#include "content/ShopScreens.h"
#include "content/UiKit.h"
#include "platform/assets/Content.h"
#include "platform/core/Log.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Template.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/RectTransform.h"
#include "ui/AnimatedButton.h"
#include "ui/BaseScreen.h"
#include "ui/FadeTransition.h"
#include "ui/GUIManager.h"
#include "ui/ScreenAdaptation.h"
#include "ui/TweenAnimation.h"
#include "ui/UIProgressBar.h"
#include "ui/UIValueCounter.h"
#include "ui/UiManager.h"
#include "ui/UiTimer.h"

namespace {
// The map lives inside the function, so it is constructed on the first call and can be used by
// registrations that run before the rest of this file is initialised.
std::map<std::string, ScreenComponentFactory>& Factories() {
    static std::map<std::string, ScreenComponentFactory> f;
    return f;
}

// A name's position in this list is the number of its enum value, which is how ReadEnum can turn a
// name into a type. Values that are not listed leave their slot blank. A new screen type must be
// added to the list below, and its number must stay under 49, because the write is not
// range-checked.
const std::vector<std::string> kScreenTypeNames = [] {
    std::vector<std::string> names(49);
    for (UiScreenType t :
         {UiScreenType::None, UiScreenType::MainMenu, UiScreenType::GameScreen, UiScreenType::LoaderScreen,
          UiScreenType::WinPopup, UiScreenType::LosePopup, UiScreenType::CompleteGamePopup, UiScreenType::ShopPopup,
          UiScreenType::PausePopup, UiScreenType::SponsoredCard, UiScreenType::CheatScreen})
        names[static_cast<size_t>(t)] = ToString(t);
    return names;
}();

// Tween durations and delays of screens and the fade, in seconds (docs/screens.md).
constexpr float kMaxTweenSeconds = 10;

// The component class each screen type needs: a layout without "class" gets it, with an error.
const char* ClassOfScreenType(UiScreenType type) {
    // Null means that the type has no required class: a MainMenu layout without "class" stays a
    // plain BaseScreen, and no error is logged. BuildScreen tests for null before it uses the
    // name.
    switch (type) {
        case UiScreenType::GameScreen:
            return "GameScreen";
        case UiScreenType::LoaderScreen:
            return "LoaderScreen";
        case UiScreenType::WinPopup:
            return "WinScreen";
        case UiScreenType::LosePopup:
            return "LoseScreen";
        case UiScreenType::CompleteGamePopup:
            return "CompleteGameScreen";
        case UiScreenType::ShopPopup:
            return "ShopPopup";
        case UiScreenType::CheatScreen:
            return "CheatScreen";
        default:
            return nullptr;
    }
}

// One named placement. Coordinates are fractions of the parent, with x = 0 at the left edge and y
// = 1 at the top.
struct Anchor {
    const char* name;
    Vector2 min, max, pivot;
};
// The corner and edge names use the same point for both anchors and the pivot, so "pos" is
// measured from that edge or corner inwards. The two wide entries run from x = 0 to x = 1 and so
// follow the parent's width. "stretch" is missing here because PlaceNode handles it separately.
const Anchor kAnchors[] = {
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
    {"top", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}},
    {"bottom", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}},
    {"left", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}},
    {"right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}},
    {"topLeft", {0, 1}, {0, 1}, {0, 1}},
    {"topRight", {1, 1}, {1, 1}, {1, 1}},
    {"bottomLeft", {0, 0}, {0, 0}, {0, 0}},
    {"bottomRight", {1, 0}, {1, 0}, {1, 0}},
    {"topStretch", {0, 1}, {1, 1}, {0.5f, 1}},
    {"bottomStretch", {0, 0}, {1, 0}, {0.5f, 0}},
};

// True means that a colour was read. A missing key gives false without an error and leaves `out`
// as it was, which lets BuildKind pick a default by widget kind. A string is tried as a colour
// name or hex code and reported if it is neither; any other JSON value goes to the reader as a
// plain colour.
bool ReadColor(const Json& node, const char* key, Color& out, JsonReader& reader) {
    auto it = node.find(key);
    if (it == node.end()) return false;
    if (it->is_string() && UiKit::ColorByName(it->get<std::string>(), out)) return true;
    if (it->is_string()) {
        reader.Error(key, "is not a colour name or #rrggbb[aa]");
        return false;
    }
    return reader.Read(node, key, out);
}

// The names must keep the order of the Draw2DAlign values, since the reader works from a name's
// position. Without an "align" field the fallback stands.
Draw2DAlign ReadAlign(const Json& node, JsonReader& reader, Draw2DAlign fallback) {
    static const std::vector<std::string> names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                   "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                   "LowerLeft",  "LowerCenter",  "LowerRight"};
    Draw2DAlign a = fallback;
    reader.ReadEnum(node, "align", a, names);
    return a;
}

// Later steps override earlier ones: the centred 100 × 100 default, then the named anchor, then
// the single fields, then stretching. For example, "anchor": "top" with "pivot": [0.5, 0.5] keeps
// the anchors at (0.5, 1) but hangs the widget by its middle.
void PlaceNode(GameObject* go, const Json& node, JsonReader& reader) {
    RectTransform* rt = UiKit::RectOf(go);
    Vector2 amin{0.5f, 0.5f}, amax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, pos{0, 0}, size{100, 100};
    std::string anchor;
    if (reader.Read(node, "anchor", anchor)) {
        bool found = false;
        for (const Anchor& a : kAnchors)
            if (anchor == a.name) {
                amin = a.min;
                amax = a.max;
                pivot = a.pivot;
                found = true;
            }
        // "stretch" is a valid word although the table lacks it, so it must not be reported here.
        if (!found && anchor != "stretch") reader.Error("anchor", "unknown anchor '" + anchor + "'");
    }
    reader.Read(node, "anchorMin", amin);
    reader.Read(node, "anchorMax", amax);
    reader.Read(node, "pivot", pivot);
    reader.Read(node, "pos", pos);
    reader.Read(node, "size", size);
    rt->Set(amin, amax, pivot, pos, size);
    std::vector<float> inset;
    bool hasInset = reader.Read(node, "stretch", inset);
    // Either the word or the list of insets is enough. This comes after Set, so stretching has the
    // last word over "pos" and "size".
    if (anchor == "stretch" || hasInset) {
        // Brings the list to exactly four insets: [12] becomes 12, 0, 0, 0, an absent list becomes
        // four zeros and fills the parent, and entries past the fourth are dropped.
        inset.resize(4, 0);
        rt->Stretch(inset[0], inset[1], inset[2], inset[3]);
    }
    float rotation = 0;
    if (reader.Read(node, "rotation", rotation)) go->GetTransform()->SetLocalEulerAngles({0, 0, rotation});
    float scale = 1;
    if (reader.Read(node, "scale", scale)) go->GetTransform()->SetLocalScale(scale);
}

// Adds the components of one widget kind to an object that PlaceNode has already sized. Colour,
// radius, text and font size are read up front because several kinds share them. `hasColor` is
// kept apart from `color` because the default differs by kind: a button falls back to the primary
// colour, a label to the text colour, while panels and shapes use the panel colour already stored
// in `color`.
void BuildKind(GameObject* go, const std::string& kind, const Json& node, JsonReader& reader) {
    const UiKit::Palette& p = UiKit::Colors();
    Color color = p.panel;
    bool hasColor = ReadColor(node, "color", color, reader);
    float radius = 24;
    reader.Read(node, "radius", radius);
    std::string text;
    reader.Read(node, "text", text);
    float fontSize = 40;
    reader.Read(node, "fontSize", fontSize);
    // Leaves after the shared fields are read, so a bad colour is reported even on a plain node.
    if (kind == "node") return;
    if (kind == "panel") {
        UiKit::Panel(go, color, radius);
    } else if (kind == "shape" || kind == "circle") {
        ShapeImage* s =
            UiKit::Shape(go, color, radius, kind == "circle" ? Draw2DShape::Circle : Draw2DShape::RoundedRect);
        reader.Read(node, "outline", s->outlineWidth);
        bool hits = false;
        // The field has to be present and true. Without it the shape ignores touches, so a
        // decorative shape does not take a tap meant for a button behind it. Images follow the
        // same rule.
        s->raycastTarget = reader.Read(node, "raycast", hits) && hits;
    } else if (kind == "image") {
        Image* img = go->AddComponent<Image>();
        // An image without a colour becomes white; it must not pick up the panel colour that
        // `color` starts with.
        img->color = hasColor ? color : Color(1, 1, 1, 1);
        bool hits = false;
        img->raycastTarget = reader.Read(node, "raycast", hits) && hits;
    } else if (kind == "label") {
        Text* t = UiKit::Label(go, text, fontSize, hasColor ? color : p.text,
                               ReadAlign(node, reader, Draw2DAlign::MiddleCenter));
        reader.Read(node, "bold", t->bold);
    } else if (kind == "button") {
        UiKit::Button(go, text, hasColor ? color : p.primary, fontSize);
    } else if (kind == "iconButton") {
        std::string icon;
        reader.Read(node, "icon", icon);
        UiKit::IconButton(go, icon, hasColor ? color : p.secondary);
    } else if (kind == "icon") {
        std::string icon;
        reader.Read(node, "icon", icon);
        UiKit::Icon(go, icon, hasColor ? color : p.text);
    } else if (kind == "counter" || kind == "gemCounter") {
        int value = 0;
        reader.Read(node, "value", value);
        UiKit::Counter(go, kind == "gemCounter", value);
    } else if (kind == "progress") {
        UiKit::ProgressBar(go, hasColor ? color : p.primary, text);
    } else if (kind == "toggle") {
        bool on = false;
        reader.Read(node, "on", on);
        UiKit::ToggleSwitch(go, on);
    } else if (kind == "pager") {
        // One page and no gap unless the file says otherwise. The pages are filled later by
        // BuildUiNode, which puts the widget's children on them.
        int pages = 1;
        float spacing = 0;
        reader.Read(node, "pages", pages);
        reader.Read(node, "spacing", spacing);
        UiKit::Pager(go, pages, spacing);
    } else if (kind == "timer") {
        UiKit::Timer(go, hasColor ? color : p.warning);
    } else if (kind == "coin" || kind == "gem") {
        RectTransform* rt = UiKit::RectOf(go);
        // The shorter side decides, so the round icon fits: a 120 × 80 widget gets an icon of size
        // 80. This depends on PlaceNode having run first.
        float s = rt ? std::min(rt->Size().x, rt->Size().y) : 64;
        GameObject* icon = kind == "coin" ? UiKit::CoinIcon("Icon", go->GetTransform(), {0, 0}, s)
                                          : UiKit::GemIcon("Icon", go->GetTransform(), {0, 0}, s);
        (void)icon;
    } else if (kind == "safeArea") {
        go->AddComponent<UiSafeArea>();
    } else {
        // The object stays in the tree and its children are still built; the error only makes
        // BuildScreen return false.
        reader.Error("kind", "unknown widget kind '" + kind + "'");
    }
}

// Adds one tween component to an object of the finished tree and lists it in the screen's show or
// hide tweens. `target` is a path from the screen root; when it is blank the root itself is
// animated. A path that leads nowhere is reported, and that tween is left out.
void BuildTween(GameObject& root, const Json& t, JsonReader& reader, UiControl::TweenList& into) {
    std::string target;
    reader.Read(t, "target", target);
    Transform* tr = target.empty() ? root.GetTransform() : root.GetTransform()->Find(target);
    if (!tr) {
        reader.Error("target", "no object '" + target + "' in the screen");
        return;
    }
    TweenAnimation* a = tr->GetGameObject()->AddComponent<TweenAnimation>();
    static const std::vector<std::string> kinds = {"Fade",  "Scale", "LocalMove", "AnchorMove",
                                                   "Color", "Fill",  "Rotate"};
    // The names must stay in the order of the kind's enum values, as with the alignments above.
    reader.ReadEnum(t, "kind", a->kind, kinds);
    reader.Read(t, "duration", a->duration, 0, kMaxTweenSeconds);
    reader.Read(t, "delay", a->delay, 0, kMaxTweenSeconds);
    std::string ease;
    // A missing "ease" keeps the component's own default; an error is raised only for a name that
    // EaseFromName does not know.
    if (reader.Read(t, "ease", ease) && !EaseFromName(ease, a->ease))
        reader.Error("ease", "unknown easing '" + ease + "'");
    // "from" and "to" are numbers for fades and scales, lists for moves.
    for (const char* key : {"from", "to"}) {
        // The JSON value's own type picks the field, not the tween's kind. "from": 0 goes to
        // fromFloat, while "from": [0, -200] goes to fromVector. A missing end keeps its default.
        auto it = t.find(key);
        if (it == t.end()) continue;
        bool from = key[0] == 'f';
        if (it->is_array())
            reader.Read(t, key, from ? a->fromVector : a->toVector);
        else
            reader.Read(t, key, from ? a->fromFloat : a->toFloat);
    }
    reader.Read(t, "applyStart", a->applyStartOnAwake);
    reader.Read(t, "ignoreTimeScale", a->ignoreTimeScale);
    // Created after the fields are filled, so the data never starts from a half-configured tween.
    into.push_back(std::make_shared<UiControl::TweenData>(a));
}

// False covers three cases, all logged with the file's path: unreadable text, bad JSON, and valid
// JSON that is not an object.
bool LoadJson(const std::string& relative, Json& json) {
    std::string text, error;
    if (!Content::ReadText(relative, text)) {
        Log::Error("Cannot read " + Content::PathOf(relative));
        return false;
    }
    if (!ParseJson(text, json, &error) || !json.is_object()) {
        // For a file holding just [] the parser succeeds and leaves `error` blank, so the fixed
        // text is printed instead.
        Log::Error(Content::PathOf(relative) + ": " + (error.empty() ? "must be a JSON object" : error));
        return false;
    }
    return true;
}
}  // namespace

// A second registration under the same name replaces the first. The map is consulted when a screen
// is built, so registering after RegisterUiTemplates still works as long as no such screen has
// been built yet.
void RegisterScreenComponent(const std::string& className, ScreenComponentFactory factory) {
    Factories()[className] = std::move(factory);
}

// The order matters: the rectangle is set before BuildKind, which may read its size; the kind
// comes before the children, which may belong inside its "Face"; the active flag comes last. Null
// is returned only when the node is not a JSON object, and the loops that call this carry on with
// the next child.
GameObject* BuildUiNode(const Json& node, Transform* parent, JsonReader& reader) {
    if (!node.is_object()) {
        reader.Error("children", "every widget must be an object");
        return nullptr;
    }
    std::string name = "Node", kind = "node";
    reader.Read(node, "name", name);
    reader.Read(node, "kind", kind);
    GameObject* go = UiKit::Node(name, parent);
    PlaceNode(go, node, reader);
    BuildKind(go, kind, node, reader);
    auto children = node.find("children");
    if (children != node.end() && children->is_array()) {
        // Widgets that make their own content (a button's face) take children inside it.
        Transform* into = go->GetTransform();
        // Looked up once, before children are added, so a child that the file itself names "Face"
        // does not become the parent of its siblings.
        if (Transform* face = into->Find("Face")) into = face;
        if (kind == "pager") {
            // In a pager the i-th child goes on the i-th page. If no page comes back for an index,
            // that child is skipped and the others are still placed.
            auto* view = go->GetComponent<PagingScrollView>();
            for (size_t i = 0; i < children->size(); ++i)
                if (GameObject* page = UiKit::Page(view, static_cast<int>(i)))
                    BuildUiNode((*children)[i], page->GetTransform(), reader);
        } else {
            for (const Json& child : *children) BuildUiNode(child, into, reader);
        }
    }
    // Hidden only after the whole subtree exists. Without the field, SetActive is not called at
    // all.
    bool active = true;
    if (reader.Read(node, "active", active)) go->SetActive(active);
    return go;
}

// False means that the file could not be read, that no screen component was made, or that the
// reader counted an error. In the last two cases whatever was built remains under `root`; nothing
// is rolled back.
bool BuildScreen(GameObject& root, const std::string& relative) {
    Json json;
    if (!LoadJson(relative, json)) return false;
    JsonReader reader(Content::PathOf(relative));
    root.SetLayer("UI");
    UiKit::CanvasRoot(&root);
    Color dim(0, 0, 0, 0);
    // Made before the widgets, so it is an earlier sibling and lies beneath them. Without a valid
    // "background" the object is not created.
    if (ReadColor(json, "background", dim, reader)) {
        GameObject* bg = UiKit::Stretched("Background", root.GetTransform());
        bg->AddComponent<Image>()->color = dim;
    }
    auto widgets = json.find("widgets");
    if (widgets != json.end() && widgets->is_array())
        for (const Json& w : *widgets) BuildUiNode(w, root.GetTransform(), reader);

    // Read before the class, because the type supplies the class when the field is missing.
    UiScreenType type = UiScreenType::None;
    reader.ReadEnum(json, "screenType", type, kScreenTypeNames);
    std::string className = "BaseScreen";
    if (!reader.Read(json, "class", className) && ClassOfScreenType(type)) {
        // Without its class the screen would show but never answer its buttons.
        className = ClassOfScreenType(type);
        // Logged directly rather than through the reader, so it does not count as a reader error.
        // A WinPopup layout without "class" becomes a WinScreen, and BuildScreen can still return
        // true.
        Log::Error(reader.Source() + ": field 'class' is missing; a " + ToString(type) + " is a " + className);
    }
    BaseScreen* screen = nullptr;
    // Registered factories are tried before the two built-in names, so registering "BasePopup"
    // would take its place. The widgets must already exist, since a factory finds them by path.
    auto f = Factories().find(className);
    if (f != Factories().end())
        screen = f->second(root);
    else if (className == "BasePopup")
        screen = root.AddComponent<BasePopup>();
    else if (className == "BaseScreen")
        screen = root.AddComponent<BaseScreen>();
    else
        reader.Error("class", "unknown screen class '" + className + "'");
    // Reached with null for an unknown class or when a factory returns null. The steps below all
    // need the component.
    if (!screen) return false;
    screen->screenType = type;
    // Only BasePopup and classes derived from it have a close button; for other screens the field
    // is not read. The value is a path from the screen root.
    if (auto* popup = dynamic_cast<BasePopup*>(screen)) {
        std::string close;
        if (reader.Read(json, "closeButton", close))
            if (Transform* t = root.GetTransform()->Find(close))
                popup->closeButton = Ref<Button>(t->GetGameObject()->GetComponent<Button>());
    }
    // Tweens come last because their lists belong to the screen component and their targets may
    // include objects that the factory has just added.
    auto show = json.find("show");
    if (show != json.end() && show->is_array())
        for (const Json& t : *show) BuildTween(root, t, reader, screen->showTweensData);
    auto hide = json.find("hide");
    if (hide != json.end() && hide->is_array())
        for (const Json& t : *hide) BuildTween(root, t, reader, screen->hideTweensData);
    return reader.Errors() == 0;
}

namespace {
// Assembles the persistent UI root: camera, event system, a parent for screens, the fade and the
// shop's GUI layer, then the UiManager that refers to them. Its reader errors do not stop the
// build.
void BuildUiManager(GameObject& root) {
    Json json;
    // An unusable ui.json is not fatal: an empty object takes its place, so each setting keeps its
    // default and the screen list stays empty.
    if (!LoadJson("screens/ui.json", json)) json = Json::object();
    JsonReader reader(Content::PathOf("screens/ui.json"));
    // The children made below hang from this root and survive a scene change with it.
    root.SetDontDestroyOnLoad(true);

    GameObject* camObject = GameObject::Create("UiCamera", root.GetTransform());
    Camera* camera = camObject->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 100;
    // Not clearing colour keeps the picture drawn by other cameras behind the interface, and the
    // mask below limits this camera to the "UI" layer.
    camera->clearColor = false;
    camera->depth = 10;
    camera->cullingMask = Layers::Mask("UI");
    // With the clip planes above, the default position shows z from -999.9 to -900. Interface
    // objects must lie within that range, which moves along with "cameraPosition".
    Vector3 camPos(0, 0, -1000);
    reader.Read(json, "cameraPosition", camPos);
    camObject->GetTransform()->SetPosition(camPos);

    GameObject* es = GameObject::Create("EventSystem", root.GetTransform());
    EventSystem* eventSystem = es->AddComponent<EventSystem>();
    reader.Read(json, "dragThreshold", eventSystem->pixelDragThreshold, 0, 1000);

    GameObject* screensRoot = GameObject::Create("Screens", root.GetTransform());
    GameObject* fadeRoot = UiKit::FadeOverlay("FadeTransition", root.GetTransform(), 1000, camera);
    FadeTransition* fade = fadeRoot->AddComponent<FadeTransition>();
    fade->canvas = Ref<Canvas>(fadeRoot->GetComponent<Canvas>());
    // Depends on FadeOverlay naming its picture child "Black"; the two names must change together.
    fade->image = Ref<Image>(fadeRoot->GetTransform()->Find("Black")->GetGameObject()->GetComponent<Image>());
    reader.Read(json, "fadeDuration", fade->duration, 0, kMaxTweenSeconds);

    // The interface layer of the shop's coin and gem packs (flights into the live counters).
    GameObject* guiObject = GameObject::Create("GUIManager", root.GetTransform());
    GUIManager* gui = guiObject->AddComponent<GUIManager>();
    gui->screenManager = Ref<GUIScreenManager>(guiObject->AddComponent<GUIScreenManager>());

    UiManager* manager = root.AddComponent<UiManager>();
    manager->uiCamera = Ref<Camera>(camera);
    manager->eventSystem = Ref<EventSystem>(eventSystem);
    manager->screenTransform = Ref<Transform>(screensRoot->GetTransform());
    manager->fadeTransition = Ref<FadeTransition>(fade);
    auto screens = json.find("screens");
    if (screens != json.end() && screens->is_array()) {
        // Links a screen type to a template name, in file order. The name has to match one
        // registered by RegisterUiTemplates or elsewhere before that screen is built.
        for (const Json& s : *screens) {
            ScreenTemplate entry;
            reader.ReadEnum(s, "type", entry.type, kScreenTypeNames);
            reader.Read(s, "template", entry.screen);
            manager->screens.push_back(entry);
        }
    }
}
}  // namespace

// Opens the screen files just to learn their template names. A file that cannot be parsed is
// logged by LoadJson and skipped, and the remaining ones are still registered.
void RegisterUiTemplates() {
    Templates::Register("UiManager", BuildUiManager);
    RegisterShopScreens();
    for (const std::string& file : Content::List("screens", ".json")) {
        // The manager's settings share the folder but describe no screen.
        if (file == "ui.json") continue;
        std::string relative = "screens/" + file;
        Json json;
        if (!LoadJson(relative, json)) continue;
        // Drops the five characters of ".json", so "shop.json" would register as "shop" unless its
        // "template" field gives another name.
        std::string name = file.substr(0, file.size() - 5);
        JsonReader reader(Content::PathOf(relative));
        reader.Read(json, "template", name);
        // The path is captured by value because the loop variable is gone by the time the template
        // is built. The file is parsed afresh for every build, and BuildScreen's result is
        // dropped, so errors show up in the log alone.
        Templates::Register(name, [relative](GameObject& root) { BuildScreen(root, relative); });
    }
}
