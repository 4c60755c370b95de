/*
 * Plays the game through the screens' pointer. Update first lifts the finger of an earlier tap,
 * then waits out fades and locked input, answers a result popup, runs a shop errand, and lets aim_
 * shoot only when none of these took the frame. The one AimMachine is shared: its think timer also
 * paces the popup and shop taps. Level results arrive by event, outside that order; the counts
 * kept there tell Shop which attempt it has already decided on and tell AnswerPopups when to skip
 * a level.
 */
#include "devtools/AutoPlayer.h"

#include "devtools/LevelBot.h"

#include <cmath>

#include "gameplay/Cannon.h"
#include "gameplay/CubeObject.h"
#include "gameplay/Level.h"
#include "gameplay/TurtleEnemy.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "screens/CompleteGameScreen.h"
#include "screens/GameScreen.h"
#include "screens/LoseScreen.h"
#include "screens/SponsoredCardScreen.h"
#include "screens/WinScreen.h"
#include "shop/ShopItemBase.h"
#include "shop/ui/ShopPopup.h"
#include "shop/ui/ShopScreenCell.h"
#include "shop/ui/ShopScreenPage.h"
#include "shop/ui/ShopScreenTab.h"
#include "shop/ui/ShopScreenTabButton.h"
#include "ui/UIAnimatedButtonWrapper.h"
#include "ui/FadeTransition.h"
#include "ui/UiManager.h"

namespace {
// Null when there is no UiManager, the screen is not active, or the active screen is not a T, so
// callers can test for a screen and use it in one step.
template <class T>
T* LiveScreen(UiScreenType type) {
    UiManager* ui = UiManager::InstanceIfExist();
    BaseScreen* screen = nullptr;
    if (!ui || !ui->TryGetActiveScreen(type, screen)) return nullptr;
    return dynamic_cast<T*>(screen);
}

// A button a player can press: active, interactable and popped in.
bool Pressable(Button* b) {
    if (!b || !b->GetGameObject()->ActiveInHierarchy() || !b->IsInteractable()) return false;
    float scale = 1;  // the popped-in scale within its screen's canvas
    // Multiplies the x scales from the button up to, but not including, the first object with a
    // Canvas. Two nested scales of 0.97 give about 0.94, which still counts as popping in.
    for (Transform* t = b->GetTransform(); t && !t->GetGameObject()->GetComponent<Canvas>(); t = t->Parent())
        scale *= t->LocalScale().x;
    return scale > 0.95f;
}

Button* ButtonOf(UIAnimatedButtonWrapper* wrapper) { return wrapper ? wrapper->GetButton() : nullptr; }

// The tab of `type` that the shop shows now.
ShopScreenTab* ShownTab(ShopPopup* shop, ItemType type) {
    for (ShopScreenTab* tab : shop->tabs)
        if (tab->CurrentItemType() == type && tab->GetGameObject()->ActiveInHierarchy()) return tab;
    return nullptr;
}

// A random cell of the tab's current page that a tap reaches and that `wanted` accepts.
ShopScreenCell* PickCell(ShopScreenTab* tab, bool (*wanted)(ShopScreenCell*)) {
    // Only the page showing now is searched, so the errand turns its pages before calling this.
    ShopScreenPage* page = tab->FindPage(tab->CurrentPageIndex());
    if (!page) return nullptr;
    std::vector<ShopScreenCell*> cells;
    // The ShopItem test comes before `wanted`, which lets the predicates use c->ShopItem without a
    // check of their own.
    for (ShopScreenCell* cell : page->Cells)
        if (cell->ShopItem && Pressable(cell->selectButton) && wanted(cell)) cells.push_back(cell);
    return cells.empty() ? nullptr : cells[static_cast<size_t>(Random::Range(0, static_cast<int>(cells.size())))];
}
}  // namespace

void AutoPlayer::OnEnable() { Level::OnLevelResult.Subscribe(this, &AutoPlayer::Level_OnLevelResult); }

void AutoPlayer::OnDisable() { Level::OnLevelResult.Unsubscribe(this); }

void AutoPlayer::Level_OnLevelResult(bool win) {
    ++attempts_;
    LevelsManager* levels = LevelsManager::InstanceIfExist();
    int level = levels ? levels->PlayedLevelNumber() : StatisticsManager::Instance()->CurrentLevelNumber().Value();
    if (win) {
        ++wins_;
        lossesInRow_ = 0;
    } else {
        ++losses_;
        // Only losses on the same level add up: two on level 4 make 2, then one on level 5 starts
        // again at 1. After a win the next loss gives 1 as well, since the win cleared the count.
        lossesInRow_ = level == lostLevel_ ? lossesInRow_ + 1 : 1;
        lostLevel_ = level;
    }
    if (Trace::Enabled())
        TraceEvent("autoplay_result").Field("attempt", attempts_).Field("win", win).Field("number", level + 1);
    // A levelLimit of 0 or less means no limit. quitting_ makes the request happen once and also
    // stops Update from acting while the engine shuts down.
    if (levelLimit > 0 && attempts_ >= levelLimit && !quitting_) {
        quitting_ = true;
        if (Trace::Enabled())
            TraceEvent("autoplay_done")
                .Field("attempts", attempts_)
                .Field("wins", wins_)
                .Field("losses", losses_)
                .Field("skips", skips_);
        if (Engine* engine = Engine::Current()) engine->RequestQuit();
    }
}

void AutoPlayer::Update() {
    if (!play || quitting_) return;
    float dt = Time::UnscaledDeltaTime();
    // Comes before the input checks, so a fade or input lock set off by the press cannot keep the
    // finger down. The lift takes the whole frame; the next action waits for a later one.
    if (tapPending_) {  // the second half of a tap: lift the finger where it went down
        PointerInput::Release(tapPoint_);
        tapPending_ = false;
        return;
    }
    UiManager* ui = UiManager::InstanceIfExist();
    FadeTransition* fade = ui ? ui->fadeTransition.Get() : nullptr;
    bool fading = fade && fade->canvas && fade->canvas->Enabled();  // the black image takes the pointer
    if (!ui || !ui->IsInputEnabled() || fading) {
        // Time behind a fade or an input lock does not count as thinking, so the full think time
        // follows once input is back.
        aim_.ResetTimer();
        return;
    }
    if (AnswerPopups(dt)) return;
    LevelsManager* levels = LevelsManager::InstanceIfExist();
    Level* level = levels ? dynamic_cast<Level*>(levels->CurrentLevel()) : nullptr;
    BaseScreen* game = nullptr;
    // Past this test `levels` is not null either, because a level can only have come from it.
    if (!level || levels->IsLevelChangePending()) return;
    if (Shop(level, dt)) return;
    if (!ui->TryGetActiveScreen(UiScreenType::GameScreen, game)) return;
    PlayLevel(level, dt);
}

// Returns true as long as a result popup is up, even if its button cannot be pressed yet, which
// keeps the shop and the aiming from acting underneath it.
bool AutoPlayer::AnswerPopups(float dt) {
    Button* answer = nullptr;
    bool popup = false;
    if (auto* done = LiveScreen<CompleteGameScreen>(UiScreenType::CompleteGamePopup)) {
        popup = true;
        answer = done->closeButton.Get();
    } else if (auto* win = LiveScreen<WinScreen>(UiScreenType::WinPopup)) {
        popup = true;
        // The get button goes first; the next button is the fallback once the other cannot be
        // pressed.
        answer = Pressable(win->getButton.Get()) ? win->getButton.Get() : win->nextButton.Get();
    } else if (auto* lose = LiveScreen<LoseScreen>(UiScreenType::LosePopup)) {
        popup = true;
        bool skip = lossesInRow_ >= maxLossesInRow;
        answer = skip ? lose->skipButton.Get() : lose->replayButton.Get();
    }
    if (!popup) return false;
    aim_.Cancel();  // a result came while the finger was down
    if (!Pressable(answer)) return true;
    aim_.thinkTime = thinkTime;
    if (!aim_.Think(dt)) return true;
    // Counted when the tap is made, not when the skip is chosen, because the choice is repeated
    // every frame of the think time. `answer` is already picked, so clearing the count does not
    // change this tap.
    if (LiveScreen<LoseScreen>(UiScreenType::LosePopup) && lossesInRow_ >= maxLossesInRow) {
        ++skips_;
        lossesInRow_ = 0;
    }
    Tap(answer);
    return true;
}

// Presses the centre of the button and leaves the lift to the next Update. The point is stored, so
// the finger lifts where it went down even if the button has moved. Without a canvas nothing is
// pressed and no lift is pending.
bool AutoPlayer::Tap(Button* button) {
    RectTransform* rt = button->GetComponent<RectTransform>();
    Canvas* canvas = rt ? Canvas::Of(rt) : nullptr;
    if (!canvas) return false;
    tapPoint_ = canvas->WorldToScreen(rt->WorldPoint({0.5f, 0.5f}));
    PointerInput::Press(tapPoint_);
    tapPending_ = true;
    return true;
}

void AutoPlayer::PlayLevel(Level* level, float dt) {
    if (level->IsResultDecided()) {
        aim_.Cancel();
        return;
    }
    aim_.thinkTime = thinkTime;
    aim_.holdTime = holdTime;
    aim_.reaimTime = 0.5f;
    aim_.randomAimChance = randomAimChance;
    aim_.dragTo = 430;
    aim_.input = nullptr;  // the screens' pointer, as a finger
    // In turn mode a busy level restarts the think time, so the bot thinks only once the level is
    // at rest. Non-stop levels are shot at while busy.
    const AimMachine::Step step = aim_.Update(level, dt, !level->IsNonStop() && level->IsBusy(), false);
    if (step == AimMachine::Step::Pressed) {
        noAimTime_ = 0;
    } else if (step == AimMachine::Step::NoAim) {
        // Nothing to aim at on the screen (a camera that does not show the level, say): the
        // attempt could never end, so the bot gives it up as lost.
        noAimTime_ += aim_.WaitedSeconds();
        if (noAimTime_ < giveUpSeconds) return;
        noAimTime_ = 0;
        Log::Warning("The bot found nothing to aim at for " + std::to_string(static_cast<int>(giveUpSeconds)) +
                     " s; the attempt is lost");
        level->Lose();
    }
}

// True means the errand owns this frame and the level must not be played; false hands the frame
// on. shopWaited_ restarts at each step change, so the time limits below apply to single steps,
// not to the whole visit.
bool AutoPlayer::Shop(Level* level, float dt) {
    if (!shop) return false;
    UiManager* ui = UiManager::Instance();
    ShopPopup* popup = LiveScreen<ShopPopup>(UiScreenType::ShopPopup);
    auto go = [this](ShopStep step) {
        shopStep_ = step;
        shopWaited_ = 0;
    };
    if (shopStep_ == ShopStep::None) {
        if (popup) {
            go(ShopStep::Leave);  // the shop was opened some other way
        } else {
            // One decision per attempt, taken while the level is at rest before its first shot.
            if ((level == visitedLevel_ && attempts_ == visitedAttempt_) || level->IsBusy() || level->IsResultDecided())
                return false;
            visitedLevel_ = level;
            visitedAttempt_ = attempts_;
            if (Random::Value() >= shopChance) return false;
            aim_.Cancel();
            float pick = Random::Value();
            // One draw splits the errands: below 0.4 a spin (40%), from there to 0.75 a pack
            // (35%), the rest equipping (25%).
            errand_ = pick < 0.4f ? Errand::Spin : pick < 0.75f ? Errand::Pack : Errand::Equip;
            tab_ = errand_ != Errand::Pack ? ItemType::PlayerSkin
                                           : (Random::Value() < 0.5f ? ItemType::Coins : ItemType::Gems);
            // Range leaves out its upper end, as PickCell's indexing relies on, so this is 0, 1 or
            // 2 page turns.
            pageTurns_ = errand_ != Errand::Pack ? Random::Range(0, 3) : 0;
            go(ShopStep::Open);
        }
    }
    shopWaited_ += dt;
    if (shopWaited_ > shopGiveUpSeconds) {
        Log::Warning("The bot got no further in the shop for " + std::to_string(static_cast<int>(shopGiveUpSeconds)) +
                     " s; it leaves");
        // With the popup open the errand goes on to Leave in this same call; with none there is
        // nothing to close and the level gets the frame.
        go(popup ? ShopStep::Leave : ShopStep::None);
        if (!popup) return false;
    }
    aim_.thinkTime = thinkTime;
    switch (shopStep_) {
        case ShopStep::None:
            return false;
        case ShopStep::Open: {
            if (popup) {
                go(ShopStep::Tab);
                return true;
            }
            GameScreen* game = LiveScreen<GameScreen>(UiScreenType::GameScreen);
            Button* open = game ? game->shopButton.Get() : nullptr;
            // Think comes last, so its timer runs only while the button can be pressed and the
            // level is at rest. Meanwhile the bot holds its fire.
            if (!Pressable(open) || level->IsBusy() || !aim_.Think(dt)) return true;
            Tap(open);
            return true;
        }
        case ShopStep::Tab: {
            if (!popup) break;
            if (!ui->IsInputEnabled()) return true;
            Button* button = nullptr;
            for (ShopScreenTabButton* b : popup->tabButtons)
                if (b->itemType == tab_) button = b->button;
            // A button that cannot be pressed may belong to the tab already on show, which is as
            // good as a tap. Otherwise the step waits until the button is ready or the time limit
            // ends it.
            if (!Pressable(button)) {
                if (ShownTab(popup, tab_)) go(ShopStep::Errand);  // shown already
                return true;
            }
            if (!aim_.Think(dt)) return true;
            Tap(button);
            go(ShopStep::Errand);
            return true;
        }
        case ShopStep::Errand: {
            if (!popup) break;
            ShopScreenTab* tab = ShownTab(popup, tab_);
            if (!tab || !ui->IsInputEnabled() || !aim_.Think(dt)) return true;
            if (pageTurns_ > 0) {
                // A turn is used up even when there is no next page to press, so the count reaches
                // 0 on a tab with few pages. Each turn costs its own think time.
                --pageTurns_;
                if (Pressable(ButtonOf(tab->nextPageButton))) Tap(ButtonOf(tab->nextPageButton));
                return true;
            }
            ShopScreenCell* cell = nullptr;
            switch (errand_) {
                case Errand::Spin:
                    if (Pressable(ButtonOf(tab->activeRouletteButton))) Tap(ButtonOf(tab->activeRouletteButton));
                    break;
                case Errand::Pack:
                    cell = PickCell(tab, [](ShopScreenCell* c) { return c->ShopItem->Consumable(); });
                    if (cell) {
                        Tap(cell->selectButton);
                        // Only a tapped pack can bring up a card. The other errands, and a pack
                        // search that finds no cell, go straight to Leave.
                        go(ShopStep::Card);
                        return true;
                    }
                    break;
                case Errand::Equip:
                    cell = PickCell(tab, [](ShopScreenCell* c) { return c->ShopItem->IsOpen(); });
                    if (cell) Tap(cell->selectButton);
                    break;
            }
            go(ShopStep::Leave);
            return true;
        }
        case ShopStep::Card: {
            SponsoredCardScreen* card = LiveScreen<SponsoredCardScreen>(UiScreenType::SponsoredCard);
            if (!card) {
                if (shopWaited_ > 3) go(ShopStep::Leave);  // no placement came up
                return true;
            }
            Button* claim = card->claimButton.Get();
            if (!Pressable(claim) || !aim_.Think(dt)) return true;
            Tap(claim);
            go(ShopStep::Leave);
            return true;
        }
        case ShopStep::Leave: {
            if (!popup) break;
            // An open card or locked input holds back the exit, so the back button is tapped only
            // after what the errand started has finished.
            if (LiveScreen<SponsoredCardScreen>(UiScreenType::SponsoredCard) || !ui->IsInputEnabled()) return true;
            if (!Pressable(popup->backButton) || !aim_.Think(dt)) return true;
            Tap(popup->backButton);
            go(ShopStep::Closing);
            return true;
        }
        case ShopStep::Closing:
            if (!popup) break;
            // If the popup is still up after 5 s, the back button is tapped again through Leave.
            if (shopWaited_ > 5) go(ShopStep::Leave);
            return true;
    }
    // Reached by the steps that found the popup gone, whether the bot closed it or not. Returning
    // false lets the level be played in this same frame.
    go(ShopStep::None);  // the shop has closed
    return false;
}
