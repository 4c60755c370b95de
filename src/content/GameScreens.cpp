/*
 * Attaches the screen classes to widget trees that already exist and connects the two by path.
 * RegisterGameScreens files a builder under each screen name; a builder gets the screen's root
 * object, adds the component, fills its Refs, mostly through Find, and returns it. The game screen
 * and the win popup also get animator controllers built in code, whose state and trigger names are
 * a contract with the code that uses them: the popup advances through calls made when its states
 * are entered. Paths have to match the object names in the widget trees, and template names the
 * places that ask for them.
 */
#include "content/GameScreens.h"

#include <memory>

#include "content/ScreenTemplates.h"
#include "content/UiKit.h"
#include "core/GameManager.h"
#include "platform/math/AnimationCurve.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Animator.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Template.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "progress/MiniMap.h"
#include "screens/CheatScreen.h"
#include "screens/CompleteGameScreen.h"
#include "screens/GameScreen.h"
#include "screens/PauseScreen.h"
#include "screens/LoaderScreen.h"
#include "screens/LoseScreen.h"
#include "screens/SponsoredCardScreen.h"
#include "screens/PixelCamera.h"
#include "screens/TrailUpdater.h"
#include "screens/WinScreen.h"
#include "shop/preview/UiCannon.h"
#include "ui/UICollectEffect.h"
#include "ui/UIProgressBar.h"
#include "ui/UIValueCounter.h"

namespace {
// Quiet counterpart of Find: a path that leads nowhere gives null without a log line.
GameObject* Child(GameObject& root, const char* path) {
    Transform* t = root.GetTransform()->Find(path);
    return t ? t->GetGameObject() : nullptr;
}

// The component is looked for on the named object first and then among its children, so a path may
// name a container. A missing object is logged and gives an empty Ref, so the screen is still
// built with a widget absent; an object that has no T gives an empty Ref without a log line.
template <class T>
Ref<T> Find(GameObject& root, const char* path) {
    GameObject* go = Child(root, path);
    if (!go) {
        Log::Warning(std::string("Screen '") + root.Name() + "' has no widget '" + path + "'");
        return Ref<T>();
    }
    T* c = go->GetComponent<T>();
    if (!c) c = go->GetComponentInChildren<T>(true);
    return Ref<T>(c);
}

// ---- animation looks ------------------------------------------------------------------------

AnimationClipPtr Clip(const std::string& name, float length, bool loop = false) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->loop = loop;
    return clip;
}

// Equal from and to pin the scale for the whole clip, which the looks below use to keep a part
// hidden at 0 or shown at 1.
void ScaleTo(AnimationClip& clip, const std::string& path, float from, float to, float length) {
    clip.Add(path, AnimatedProperty::ScaleX, AnimationCurve::EaseInOut(0, from, length, to));
    clip.Add(path, AnimatedProperty::ScaleY, AnimationCurve::EaseInOut(0, from, length, to));
    // z as well: a flat scale of 0 would leave the object's matrix singular for hit tests.
    clip.Add(path, AnimatedProperty::ScaleZ, AnimationCurve::Constant(0, length, 1));
}

// The game screen's five looks: the bottom buttons are out only in the main look; the top bar
// makes room for the shop.
AnimatorControllerPtr GameScreenLook() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "GameScreen";
    for (const char* t : {"Main", "Game", "Shop", "Win", "Lose"}) c->AddParameter(t, AnimatorParameterType::Trigger);
    const float d = 0.25f;
    auto idle = Clip("Idle", d);
    ScaleTo(*idle, "SafeArea/BottomBar", 0, 0, d);
    c->AddState("None", idle);
    auto main = Clip("Main", d);
    ScaleTo(*main, "SafeArea/BottomBar", 0, 1, d);
    // Pinned at 1 rather than left out, because Shop ends with the top bar at 0 and this look has
    // to bring it back.
    ScaleTo(*main, "SafeArea/TopBar", 1, 1, d);
    c->AddState("Main", main);
    auto game = Clip("Game", d);
    ScaleTo(*game, "SafeArea/BottomBar", 1, 0, d);
    ScaleTo(*game, "SafeArea/TopBar", 1, 1, d);
    c->AddState("Game", game);
    auto shop = Clip("Shop", d);
    ScaleTo(*shop, "SafeArea/BottomBar", 1, 0, d);
    ScaleTo(*shop, "SafeArea/TopBar", 1, 0, d);
    c->AddState("Shop", shop);
    auto result = Clip("Result", d);
    ScaleTo(*result, "SafeArea/BottomBar", 1, 0, d);
    ScaleTo(*result, "SafeArea/TopBar", 1, 1, d);
    c->AddState("Win", result);
    c->AddState("Lose", result);
    // Each trigger bears the name of the state it leads to, so one string serves as both target
    // and condition. A look added under a new name needs its parameter, its state and an entry in
    // this list.
    for (const char* t : {"Main", "Game", "Shop", "Win", "Lose"}) c->AddTransition("", t).If(t);
    return c;
}

// The aiming hint: a finger that swings left and right while shown.
AnimatorControllerPtr HintLook() {
    // Hidden waits for Show, Appear passes into the looping Shown on its exit time, and Hide leads
    // through Disappear back to Hidden. Hide is also taken from Appear, so a hint dismissed while
    // it is still growing need not reach Shown first.
    auto c = std::make_shared<AnimatorController>();
    c->name = "MiniHelp";
    c->AddParameter("Show", AnimatorParameterType::Trigger);
    c->AddParameter("Hide", AnimatorParameterType::Trigger);
    auto hidden = Clip("Hidden", 0.2f);
    ScaleTo(*hidden, "", 0, 0, 0.2f);
    c->AddState("Hidden", hidden);
    auto appear = Clip("Appear", 0.3f);
    ScaleTo(*appear, "", 0, 1, 0.3f);
    c->AddState("Appear", appear);
    auto swing = Clip("Swing", 1.6f, true);
    // The curve starts and ends at 0, so the loop has no jump. The average speed is the same
    // throughout: 25 in 0.4 s out, 50 in 0.8 s across, 25 in 0.4 s back.
    swing->Add("Hand", AnimatedProperty::RotationZ,
               AnimationCurve({Keyframe{0, 0}, Keyframe{0.4f, 25}, Keyframe{1.2f, -25}, Keyframe{1.6f, 0}}));
    ScaleTo(*swing, "", 1, 1, 1.6f);
    c->AddState("Shown", swing);
    auto disappear = Clip("Disappear", 0.2f);
    ScaleTo(*disappear, "", 1, 0, 0.2f);
    c->AddState("Disappear", disappear);
    c->AddTransition("Hidden", "Appear").If("Show");
    c->AddTransition("Appear", "Shown").ExitTime(1);
    c->AddTransition("Appear", "Disappear").If("Hide");
    c->AddTransition("Shown", "Disappear").If("Hide");
    c->AddTransition("Disappear", "Hidden").ExitTime(1);
    return c;
}

// The win popup: appear, fill the skin progress, then either hand out the prize or show the
// next button. The popup's code is called from the states' entries.
AnimatorControllerPtr WinLook() {
    // Show starts the chain and exit times carry it to Complete, where it stays until GivePrize or
    // ShowNextButton picks the branch. Both buttons are held at 0 up to that point, and then just
    // one of them grows in. Every clip here sets the scale of both buttons, so no state depends on
    // what the one before it left behind.
    auto c = std::make_shared<AnimatorController>();
    c->name = "WinPopup";
    for (const char* t : {"Show", "GivePrize", "ShowNextButton"}) c->AddParameter(t, AnimatorParameterType::Trigger);
    auto wait = Clip("Wait", 0.1f);
    ScaleTo(*wait, "Window/Next", 0, 0, 0.1f);
    ScaleTo(*wait, "Window/Get", 0, 0, 0.1f);
    c->AddState("Idle", wait);
    auto appear = Clip("Appear", 0.45f);
    ScaleTo(*appear, "Window/Next", 0, 0, 0.45f);
    ScaleTo(*appear, "Window/Get", 0, 0, 0.45f);
    c->AddState("Appear", appear);
    auto progress = Clip("Progress", 1.1f);
    ScaleTo(*progress, "Window/Next", 0, 0, 1.1f);
    ScaleTo(*progress, "Window/Get", 0, 0, 1.1f);
    c->AddState("Progress", progress);
    // Shows the same picture as Idle and so shares its clip, but has to be a state of its own:
    // entering it is what tells the popup that the progress is over, and both branches start from
    // it.
    c->AddState("Complete", wait);
    auto prize = Clip("Prize", 0.6f);
    prize->Add("Window/Skin", AnimatedProperty::ScaleX,
               AnimationCurve({Keyframe{0, 1}, Keyframe{0.3f, 1.25f}, Keyframe{0.6f, 1}}));
    prize->Add("Window/Skin", AnimatedProperty::ScaleY,
               AnimationCurve({Keyframe{0, 1}, Keyframe{0.3f, 1.25f}, Keyframe{0.6f, 1}}));
    ScaleTo(*prize, "Window/Get", 0, 1, 0.6f);
    ScaleTo(*prize, "Window/Next", 0, 0, 0.6f);
    c->AddState("Prize", prize);
    auto next = Clip("Next", 0.3f);
    ScaleTo(*next, "Window/Next", 0, 1, 0.3f);
    ScaleTo(*next, "Window/Get", 0, 0, 0.3f);
    c->AddState("NextButton", next);
    c->AddTransition("Idle", "Appear").If("Show");
    c->AddTransition("Appear", "Progress").ExitTime(1);
    c->AddTransition("Progress", "Complete").ExitTime(1);
    c->AddTransition("Complete", "Prize").If("GivePrize");
    c->AddTransition("Complete", "NextButton").If("ShowNextButton");
    return c;
}

// Rebind comes after the controller is assigned, because the component is added without one. A
// null object gives a null animator, which lets a game screen be built without its hint.
Animator* AddAnimator(GameObject* go, AnimatorControllerPtr controller) {
    if (!go) return nullptr;
    Animator* a = go->AddComponent<Animator>();
    a->controller = std::move(controller);
    a->Rebind();
    return a;
}

// The finger trail: a fading ribbon in pixel space, seen by its own camera between the level
// and the interface.
void BuildFingerTrail(GameObject& root) {
    // The trail object and the camera's mask have to name the same layer; if they differ, this
    // camera does not draw the ribbon.
    const int layer = Layers::NameToLayer("TransparentFX");
    GameObject* camObject = GameObject::Create("TrailCamera", root.GetTransform());
    camObject->SetLayer(layer);
    Camera* camera = camObject->AddComponent<Camera>();
    // Keeps what earlier cameras have drawn; clearing here would wipe the level from the picture.
    camera->clearColor = false;
    camera->depth = 5;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 100;
    camera->cullingMask = Layers::Mask("TransparentFX");
    camObject->AddComponent<PixelCamera>();

    GameObject* trail = GameObject::Create("Trail", root.GetTransform());
    trail->SetLayer(layer);
    TrailRenderer* renderer = trail->AddComponent<TrailRenderer>();
    // The ribbon narrows from 22 to 2 pixels while its alpha falls from 0.55 to 0, so the tail
    // thins out instead of ending in a hard edge.
    renderer->time = 0.22f;
    renderer->startWidth = 22;
    renderer->endWidth = 2;
    renderer->minVertexDistance = 6;
    renderer->startColor = Color(1, 1, 1, 0.55f);
    renderer->endColor = Color(0.65f, 0.85f, 1, 0);
    TrailUpdater* updater = trail->AddComponent<TrailUpdater>();
    updater->trailRenderer = Ref<TrailRenderer>(renderer);
}

// ---- screens --------------------------------------------------------------------------------

BaseScreen* BuildGameScreen(GameObject& root) {
    GameScreen* s = root.AddComponent<GameScreen>();
    s->levelLabel = Find<Text>(root, "SafeArea/TopBar/Level");
    s->coinsCounter = Find<UIValueCounter>(root, "SafeArea/TopBar/Coins");
    s->uiProgressBar = Find<UIProgressBar>(root, "SafeArea/TopBar/Progress");
    s->replayButton = Find<Button>(root, "SafeArea/BottomBar/Replay");
    s->shopButton = Find<Button>(root, "SafeArea/BottomBar/Shop");
    s->pauseButton = Find<Button>(root, "SafeArea/TopBar/Pause");
    s->cheatButton = Find<Button>(root, "SafeArea/Cheats");
    s->scoreText = Find<Text>(root, "SafeArea/Score/Text");
    // Showing and hiding use separate tweens on the same object: the first grows it from 0 to 1
    // with the slight overshoot of OutBack, the second runs from 1 to 0 with InBack, which swells
    // a little before it shrinks. Without a Score widget, scoreRoot stays unset.
    if (GameObject* score = Child(root, "SafeArea/Score")) {
        UiControl* panel = score->AddComponent<UiControl>();
        TweenAnimation* pop = score->AddComponent<TweenAnimation>();
        pop->kind = UiTweenKind::Scale;
        pop->fromFloat = 0;
        pop->toFloat = 1;
        pop->duration = 0.2f;
        pop->ease = Ease::OutBack;
        panel->showTweensData.push_back(std::make_shared<UiControl::TweenData>(pop));
        TweenAnimation* shrink = score->AddComponent<TweenAnimation>();
        shrink->kind = UiTweenKind::Scale;
        shrink->fromFloat = 1;
        shrink->toFloat = 0;
        shrink->duration = 0.15f;
        shrink->ease = Ease::InBack;
        panel->hideTweensData.push_back(std::make_shared<UiControl::TweenData>(shrink));
        s->scoreRoot = Ref<UiControl>(panel);
    }
    if (GameObject* mapGo = Child(root, "SafeArea/TopBar/MiniMap")) {
        MiniMap* map = mapGo->AddComponent<MiniMap>();
        // Shapes gets a layout group that lines its children up in a row. Markers is handed over
        // as a plain transform, so nothing set up here arranges what is put under it.
        if (GameObject* shapes = Child(root, "SafeArea/TopBar/MiniMap/Shapes")) {
            auto* layout = shapes->AddComponent<HorizontalLayoutGroup>();
            layout->spacing = 10;
            layout->childAlignment = Draw2DAlign::MiddleCenter;
            map->layoutTransform = Ref<RectTransform>(shapes->GetComponent<RectTransform>());
        }
        map->markersTransform = Find<RectTransform>(root, "SafeArea/TopBar/MiniMap/Markers");
        map->mapIcon = Find<Image>(root, "SafeArea/TopBar/MiniMap/Icon");
        s->miniMap = Ref<MiniMap>(map);
    }
    if (GameObject* fx = Child(root, "SafeArea/Coins")) {
        UICollectEffect* effect = fx->AddComponent<UICollectEffect>();
        // SafeArea/Coins carries the effect, while the counter is the widget under TopBar found
        // earlier; moving this block above that lookup would hand over an empty Ref.
        effect->counter = s->coinsCounter;
        // Has to match the name under which RegisterMiniMapTemplates registers the coin.
        effect->objectsTemplate = TemplateRef("FlyingCoin");
        effect->velocity = MinMaxFloat(0, 0);
        effect->velocityDamping = MinMaxFloat(1, 1);
        effect->collectDuration = MinMaxFloat(0.7f, 1.0f);
        effect->collectDelay = MinMaxFloat(0, 0.35f);
        effect->collectVelocityCurve = AnimationCurve::EaseInOut(0, 0, 0.65f, 1);
        s->coinsCollectEffect = Ref<UICollectEffect>(effect);
    }
    s->animator = Ref<Animator>(AddAnimator(&root, GameScreenLook()));
    s->minihelpAnimator = Ref<Animator>(AddAnimator(Child(root, "SafeArea/Hint"), HintLook()));
    s->minihelpText = Find<Text>(root, "SafeArea/Hint/Text");
    // The level's progress runs from an empty bar to a full one.
    if (UIProgressBar* bar = s->uiProgressBar.Get()) {
        bar->SetMinFill(0);
        bar->SetMaxFill(1);
        bar->UpdateFill(0, true);
    }
    BuildFingerTrail(root);
    return s;
}

BaseScreen* BuildWinScreen(GameObject& root) {
    WinScreen* s = root.AddComponent<WinScreen>();
    s->nextButton = Find<Button>(root, "Window/Next");
    s->getButton = Find<Button>(root, "Window/Get");
    s->uiCannon = Ref<UiCannon>(UiCannon::AttachTo(Child(root, "Window/Skin")));
    s->progressText = Find<Text>(root, "Window/Percent");
    s->cannonNameLabel = Find<Text>(root, "Window/SkinName");
    if (GameObject* coin = Child(root, "Window/Reward/Coin"))
        s->coinImageTransform = Ref<Transform>(coin->GetTransform());
    s->coinsValueLabel = Find<Text>(root, "Window/Reward/Value");
    s->gemsValueLabel = Find<Text>(root, "Window/GemReward/Value");
    if (GameObject* gems = Child(root, "Window/GemReward")) s->gemsReward = Ref<GameObject>(gems);
    Animator* a = AddAnimator(&root, WinLook());
    Ref<WinScreen> self(s);
    // The state names come from WinLook; renaming one there without changing it here would silence
    // its call. Entering Progress starts the bar, and entering Complete reports the end at the
    // point where the animator waits for GivePrize or ShowNextButton. The lambda holds a Ref
    // instead of s, so once the popup is gone the call is dropped.
    a->onStateEnter.push_back([self](Animator&, const std::string& state) {
        WinScreen* w = self.Get();
        if (!w) return;
        if (state == "Progress") w->UpdateProgressBar();
        if (state == "Complete") w->ShowAnimationComplete();
    });
    s->animator = Ref<Animator>(a);
    return s;
}

// Skip and GemSkip are separate buttons. The cost label lies deep inside GemSkip's own tree, so
// rearranging that button means changing this path too.
BaseScreen* BuildLoseScreen(GameObject& root) {
    LoseScreen* s = root.AddComponent<LoseScreen>();
    s->replayButton = Find<Button>(root, "Window/Replay");
    s->skipButton = Find<Button>(root, "Window/Skip");
    s->gemSkipButton = Find<Button>(root, "Window/GemSkip");
    s->gemSkipCostLabel = Find<Text>(root, "Window/GemSkip/Face/Price/Cost");
    return s;
}

BaseScreen* BuildSponsoredCard(GameObject& root) {
    SponsoredCardScreen* s = root.AddComponent<SponsoredCardScreen>();
    s->closeButton = Find<Button>(root, "SafeArea/Card/Close");
    s->claimButton = Find<Button>(root, "SafeArea/Card/Claim");
    s->countdownLabel = Find<Text>(root, "SafeArea/Card/Countdown");
    s->hintLabel = Find<Text>(root, "SafeArea/Card/Hint");
    s->placementLabel = Find<Text>(root, "SafeArea/Card/Screen/Placement");
    s->bar = Find<UIProgressBar>(root, "SafeArea/Card/Bar");
    return s;
}

// Sound and Vibration need a Toggle on themselves or on a child; a plain Button there would leave
// the Ref empty without a log line.
BaseScreen* BuildPauseScreen(GameObject& root) {
    PauseScreen* s = root.AddComponent<PauseScreen>();
    s->resumeButton = Find<Button>(root, "Window/Resume");
    s->replayButton = Find<Button>(root, "Window/Replay");
    s->soundToggle = Find<Toggle>(root, "Window/Sound");
    s->vibrationToggle = Find<Toggle>(root, "Window/Vibration");
    return s;
}

BaseScreen* BuildCheatScreen(GameObject& root) {
    CheatScreen* s = root.AddComponent<CheatScreen>();
    s->winButton = Find<Button>(root, "Window/Win");
    s->loseButton = Find<Button>(root, "Window/Lose");
    s->skipButton = Find<Button>(root, "Window/Skip");
    s->closeButton = Find<Button>(root, "Window/Close");
    return s;
}

BaseScreen* BuildLoaderScreen(GameObject& root) {
    LoaderScreen* s = root.AddComponent<LoaderScreen>();
    // The animation lives on a child object made here, not on a widget, so the lookups that follow
    // start from root and not from holder.
    GameObject* holder = GameObject::Create("StartAnimation", root.GetTransform());
    LoaderAnimation* animation = holder->AddComponent<LoaderAnimation>();
    animation->bar = Find<UIProgressBar>(root, "Bar");
    // The start bar runs from empty to full: the fade follows the moment it is full.
    if (UIProgressBar* bar = animation->bar.Get()) {
        bar->SetMinFill(0);
        bar->SetMaxFill(1);
    }
    if (GameObject* logo = Child(root, "Logo")) animation->logo = Ref<Transform>(logo->GetTransform());
    // Handed over just when a game manager exists and has no start animation yet, so one that was
    // set earlier is kept.
    if (GameManager* gm = GameManager::InstanceIfExist(); gm && !gm->animation)
        gm->animation = Ref<StartAnimation>(animation);
    return s;
}

// ---- chunk map pieces -----------------------------------------------------------------------

void RegisterMiniMapTemplates() {
    Templates::Register("MiniMapShape", [](GameObject& root) {
        root.SetLayer("UI");
        root.AddComponent<RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 32});
        ShapeImage* shape = UiKit::Shape(&root, UiKit::Colors().panelLight, 10);
        // Keeps the shape from taking touches meant for what lies beneath it.
        shape->raycastTarget = false;
    });
    // Makes the builder for one kind of marker. The returned lambda outlives this call, so it
    // copies the colour instead of keeping the reference, and the icon pointer has to stay valid,
    // as a string literal does. The disc colour is thus fixed at registration, while the symbol's
    // text colour is read when the builder runs.
    auto marker = [](const Color& color, const char* icon) {
        return [color, icon](GameObject& root) {
            root.SetLayer("UI");
            // Both anchors sit at the middle of the parent's left edge and the pivot at the
            // marker's centre, so an x position of 95 puts the centre 95 from that edge.
            root.AddComponent<RectTransform>()->Set({0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {26, 26});
            ShapeImage* dot = UiKit::Shape(&root, color, 0, Draw2DShape::Circle);
            dot->raycastTarget = false;
            GameObject* symbol = UiKit::Stretched("Symbol", root.GetTransform(), 4, 4, 4, 4);
            UiKit::Icon(symbol, icon, UiKit::Colors().text);
        };
    };
    Templates::Register("MiniMapBonusMarker", marker(UiKit::Colors().coin, "play"));
    Templates::Register("MiniMapCompleteMarker", marker(UiKit::Colors().primary, "next"));
    Templates::Register("MiniMapGiftMarker", marker(UiKit::Colors().gem, "shop"));
    Templates::Register("FlyingCoin", [](GameObject& root) {
        root.SetLayer("UI");
        root.AddComponent<RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {56, 56});
        UiKit::CoinIcon("Coin", root.GetTransform(), {0, 0}, 56);
    });
}
}  // namespace

void RegisterGameScreens() {
    RegisterScreenComponent("GameScreen", BuildGameScreen);
    RegisterScreenComponent("PauseScreen", BuildPauseScreen);
    RegisterScreenComponent("WinScreen", BuildWinScreen);
    RegisterScreenComponent("LoseScreen", BuildLoseScreen);
    // There are no widgets to connect for this screen. The explicit return type gives the lambda
    // the same signature as the builder functions.
    RegisterScreenComponent("CompleteGameScreen",
                            [](GameObject& root) -> BaseScreen* { return root.AddComponent<CompleteGameScreen>(); });
    RegisterScreenComponent("CheatScreen", BuildCheatScreen);
    RegisterScreenComponent("SponsoredCardScreen", BuildSponsoredCard);
    RegisterScreenComponent("LoaderScreen", BuildLoaderScreen);
    RegisterMiniMapTemplates();
}
