/*
 * Creates screens from templates, stacks them and holds user input back while they animate.
 * ShowScreen wraps its work in a continuation that runs behind the transition, or at once without
 * one: it hides the screens the new one replaces, creates the new screen, attaches the manager's
 * callbacks and shows it. Those callbacks block input before a show or hide, release it
 * afterwards, and remove and destroy a hidden screen. The list of blocking senders decides whether
 * input is on, and the list of active screens gives the drawing order.
 */
#include "ui/UiManager.h"

#include <algorithm>

#include "gameplay/PlayInput.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/core/Trace.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"
#include "ui/BaseScreen.h"
#include "ui/FadeTransition.h"

namespace {
void TraceScreen(UiScreenType type, const char* phase) {
    if (Trace::Enabled()) TraceEvent("screen").Field("type", ToString(type)).Field("phase", phase);
}

// A sender counts as gone once it is destroyed or its destruction has been requested.
bool SenderGone(Object* o) {
    if (!o) return true;
    if (auto* c = dynamic_cast<Component*>(o)) {
        GameObject* go = c->GetGameObject();
        return !go || go->IsDestroying();
    }
    if (auto* g = dynamic_cast<GameObject*>(o)) return g->IsDestroying();
    // Any other kind of object counts as present for as long as its reference resolves.
    return false;
}

// The initializer registers the reset hook when the program loads. The event is static and
// outlives any manager, so its listeners have to be cleared separately.
const bool resetRegistered = [] {
    StaticState::OnReset([] { UiManager::OnScreenStartShow.Clear(); });
    return true;
}();
}  // namespace

void UiManager::Awake() {
    SingletonComponent<UiManager>::Awake();
    // An event system assigned beforehand is kept; the current one is only a fallback.
    if (!eventSystem) eventSystem = Ref<EventSystem>(EventSystem::Current());
    PointerInput::SetMultiTouchEnabled(false);
    // The level's aiming input passes only while the interface takes input.
    PlayInput::SetInterfaceGate([] {
        UiManager* ui = UiManager::InstanceIfExist();
        return !ui || ui->IsInputEnabled();
    });
    // With no transition the continuation runs inside this call, so the loader screen is requested
    // before Awake returns.
    ShowScreen(UiScreenType::LoaderScreen, SceneShowType::Single, nullptr, UiControlCallbacksInfo{},
               UiTransitionType::None, true);
}

void UiManager::OnDestroy() { SingletonComponent<UiManager>::OnDestroy(); }

void UiManager::Update() {
    // A sender destroyed while it blocked input must not keep input off for the rest of the run.
    if (PruneSenders()) SetIsEnableInput(inputSenders.empty());
}

// Only changes the list and reports whether anything was dropped; the caller has to bring the
// input state in line afterwards.
bool UiManager::PruneSenders() {
    size_t before = inputSenders.size();
    inputSenders.erase(std::remove_if(inputSenders.begin(), inputSenders.end(),
                                      [](const Ref<Object>& r) { return SenderGone(r.Get()); }),
                       inputSenders.end());
    return inputSenders.size() != before;
}

void UiManager::ShowScreen(UiScreenType screenType, SceneShowType sceneShowType, ScreenSettings* screenSettings,
                           const UiControlCallbacksInfo& uiControlCallbacksInfo, UiTransitionType transitionType,
                           bool isShowImmediately) {
    // The continuation may run after a fade, when the manager could be gone, so it holds a
    // reference and checks it. The callbacks are copied for the same reason, but screenSettings is
    // captured as a bare pointer and must stay valid until the continuation has run.
    Ref<UiManager> self(this);
    UiControlCallbacksInfo callbacks = uiControlCallbacksInfo;
    auto continuation = [self, screenType, sceneShowType, screenSettings, callbacks, transitionType,
                         isShowImmediately]() mutable {
        UiManager* m = self.Get();
        if (!m) return;
        m->HideScreensImmediately(sceneShowType);
        const ScreenTemplate* entry = nullptr;
        for (const ScreenTemplate& s : m->screens)
            if (s.type == screenType) {
                entry = &s;
                break;
            }
        if (entry && !Templates::Exists(entry->screen.name)) {
            // Each missing screen type is warned about once per manager, however often it is
            // requested.
            if (std::find(m->warnedMissing_.begin(), m->warnedMissing_.end(), screenType) == m->warnedMissing_.end()) {
                m->warnedMissing_.push_back(screenType);
                Log::Warning(std::string("UiManager: no template '") + entry->screen.name + "' for screen " +
                             ToString(screenType));
            }
            // Cleared instead of returning, so that the code still reaches HideTransition and a
            // fade does not stay over the screen.
            entry = nullptr;
        }
        if (entry) {
            GameObject* instance = Instantiate(entry->screen, m->screenTransform.Get());
            BaseScreen* screen = instance ? instance->GetComponent<BaseScreen>() : nullptr;
            if (instance && !screen) {
                Log::Error("UiManager: template '" + entry->screen.name + "' has no screen component");
                Destroy(instance);
            }
            if (screen) {
                m->activeScreens.push_back(Ref<BaseScreen>(screen));
                // Must come before Initialize, which receives the completed lists. The manager's
                // entries go after the caller's, so a caller's afterHideCallback runs while the
                // screen has not yet been destroyed by the manager.
                m->AddControlCallbacksInfo(callbacks);
                screen->Initialize(screenSettings, callbacks);
                // The screen is already in the list, so the third one gets order 3; RestackScreens
                // then closes the gaps left by screens being destroyed.
                screen->SetUiCamera(m->uiCamera.Get(), static_cast<int>(m->activeScreens.size()));
                m->RestackScreens();
                OnScreenStartShow.Raise(screenType);
                TraceScreen(screenType, "show");
                if (isShowImmediately)
                    screen->ShowImmediately();
                else
                    screen->Show();
            }
        }
        m->HideTransition(transitionType);
    };
    ShowTransition(transitionType, continuation);
}

void UiManager::HideScreensImmediately(SceneShowType sceneShowType) {
    // Runs backwards because an immediate hide calls the after-hide callback at once, and that
    // erases the screen from this list. Going down, erasing entry i does not move the entries
    // still to be visited.
    for (int i = static_cast<int>(activeScreens.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(activeScreens.size())) continue;  // the list shrank under us
        BaseScreen* screen = activeScreens[i].Get();
        if (!screen) {
            activeScreens.erase(activeScreens.begin() + i);
            continue;
        }
        // Only groups numbered above the show type are hidden; a screen whose group equals it
        // stays.
        if (ScreenGroup(screen->ScreenType()) > static_cast<int>(sceneShowType)) screen->HideImmediately();
    }
}

void UiManager::ShowTransition(UiTransitionType transitionType, std::function<void()> finishCallback) {
    FadeTransition* fade = fadeTransition.Get();
    // Without a fade object, a FadeBlack request falls through and the callback runs directly, so
    // the screen still appears.
    if (transitionType == UiTransitionType::FadeBlack && fade) {
        fade->ShowTransition(std::move(finishCallback));
        return;
    }
    if (finishCallback) finishCallback();
}

void UiManager::HideTransition(UiTransitionType transitionType) {
    if (transitionType != UiTransitionType::FadeBlack) return;
    if (FadeTransition* fade = fadeTransition.Get()) fade->HideTransition();
}

void UiManager::AddControlCallbacksInfo(UiControlCallbacksInfo& info) {
    Ref<UiManager> self(this);
    info.beforeShowCallback.Add([self](UiControl* control) {
        // The control itself is the sender, so several controls can animate at once and input
        // returns only when the last of them has finished.
        if (UiManager* m = self.Get()) m->SetInput(false, control);
    });
    info.beforeHideCallback.Add([self](UiControl* control) {
        if (UiManager* m = self.Get()) m->SetInput(false, control);
        if (auto* s = dynamic_cast<BaseScreen*>(control)) TraceScreen(s->ScreenType(), "hide");
    });
    info.afterShowCallback.Add([self](UiControl* control) {
        if (UiManager* m = self.Get()) m->SetInput(true, control);
        if (auto* s = dynamic_cast<BaseScreen*>(control)) TraceScreen(s->ScreenType(), "shown");
    });
    info.afterHideCallback.Add([self](UiControl* control) {
        UiManager* m = self.Get();
        if (!m) return;
        m->SetInput(true, control);
        auto* screen = dynamic_cast<BaseScreen*>(control);
        if (!screen) return;
        TraceScreen(screen->ScreenType(), "hidden");
        auto it = std::find_if(m->activeScreens.begin(), m->activeScreens.end(),
                               [screen](const Ref<BaseScreen>& r) { return r.Get() == screen; });
        // A screen no longer in the list has already been handled, so a repeated callback does not
        // destroy it twice.
        if (it == m->activeScreens.end()) return;
        m->activeScreens.erase(it);
        Destroy(screen->GetGameObject());
        TraceScreen(screen->ScreenType(), "destroyed");
    });
}

void UiManager::RestackScreens() {
    int order = 1;
    for (const auto& r : activeScreens) {
        BaseScreen* s = r.Get();
        // Screens being destroyed take no number: if the first of three is going away, the other
        // two get 1 and 2.
        if (!s || s->GetGameObject()->IsDestroying()) continue;
        if (Canvas* canvas = s->GetComponent<Canvas>()) canvas->sortingOrder = order;
        ++order;
    }
}

// Returns the first match in list order, passing over screens already being destroyed. On failure
// the output is set to null, so an older value does not survive.
bool UiManager::TryGetActiveScreen(UiScreenType screenType, BaseScreen*& screen) const {
    for (const auto& r : activeScreens) {
        BaseScreen* s = r.Get();
        if (s && !s->GetGameObject()->IsDestroying() && s->ScreenType() == screenType) {
            screen = s;
            return true;
        }
    }
    screen = nullptr;
    return false;
}

// Senders form a set, not a counter: blocking twice from one sender is undone by a single release.
// If A and B both block, input stays off after A releases and comes back when B does.
void UiManager::SetInput(bool isEnable, Object* sender) {
    PruneSenders();
    if (isEnable) {
        inputSenders.erase(std::remove_if(inputSenders.begin(), inputSenders.end(),
                                          [sender](const Ref<Object>& r) { return r.Get() == sender; }),
                           inputSenders.end());
    } else if (sender && !SenderGone(sender)) {
        // A null sender or one being destroyed is not added, since nothing could be relied on to
        // release it.
        bool present = std::any_of(inputSenders.begin(), inputSenders.end(),
                                   [sender](const Ref<Object>& r) { return r.Get() == sender; });
        if (!present) inputSenders.push_back(Ref<Object>(sender));
    }
    SetIsEnableInput(inputSenders.empty());
}

void UiManager::SetIsEnableInput(bool value) {
    // The event system is touched only when the state changes, so an enabled state set on it
    // elsewhere is not corrected by a repeated call.
    if (value == isEnableInput) return;
    isEnableInput = value;
    if (EventSystem* es = eventSystem.Get()) es->SetEnabled(value);
    if (Trace::Enabled()) TraceEvent("input").Field("enabled", value);
}

Camera* UiManager::CameraOrNull() {
    UiManager* m = InstanceIfExist();
    return m ? m->uiCamera.Get() : nullptr;
}

// Without a manager or camera the point comes back unconverted, here and in the conversions below,
// so a caller cannot tell from the result that no conversion took place.
Vector3 UiManager::ScreenToWorldPoint(const Vector3& p) {
    Camera* c = CameraOrNull();
    return c ? c->ScreenToWorldPoint(p) : p;
}
Vector3 UiManager::ScreenToViewportPoint(const Vector3& p) {
    Camera* c = CameraOrNull();
    return c ? c->ScreenToViewportPoint(p) : p;
}
Vector3 UiManager::WorldToScreenPoint(const Vector3& p) {
    Camera* c = CameraOrNull();
    return c ? c->WorldToScreenPoint(p) : p;
}
Vector3 UiManager::WorldToViewportPoint(const Vector3& p) {
    Camera* c = CameraOrNull();
    return c ? c->WorldToViewportPoint(p) : p;
}
Vector3 UiManager::ViewportToScreenPoint(const Vector3& p) {
    Camera* c = CameraOrNull();
    return c ? c->ViewportToScreenPoint(p) : p;
}
Vector3 UiManager::ViewportToWorld(const Vector3& p) {
    Camera* c = CameraOrNull();
    return c ? c->ViewportToWorldPoint(p) : p;
}
