#pragma once
// Enumerations shared across the game. The numbers are part of saved and serialised data:
// never renumber them.
#include <cstdint>

enum class ItemType : int32_t { None = 0, Coins = 1, Gems = 2, MazeParts = 10, PlayerSkin = 11 };

enum class CostType : int32_t { Coins = 0, Gems = 1, RewardedVideo = 2, CoinsUpgradable = 3, GemsUpgradable = 4 };

enum class OpenItemMethodType : int32_t { Free = 0, RewardedVideo = 1, SoftMoney = 2, HardMoney = 3 };

enum class ButtonsGroupType : int32_t { Coins = 0, CoinsAndCoinsForAds = 1, Gems = 2, Progression = 3 };

enum class PurchaseResultState : int32_t {
    None = 0,
    OK = 1,
    Error = 2,
    InsufficientFunds = 3,
    AlreadyPurchased = 4,
    Cancelled = 5  // a rewarded placement closed before its end: nothing is paid or given
};

// Full screens 16..18, popups 32..35, the cheat screen 48: the high nibble is the group.
enum class UiScreenType : int32_t {
    None = 0,
    MainMenu = 16,
    GameScreen = 17,
    LoaderScreen = 18,
    WinPopup = 32,
    LosePopup = 33,
    CompleteGamePopup = 34,
    ShopPopup = 35,
    PausePopup = 36,
    SponsoredCard = 37,  // the local rewarded-video provider's card
    CheatScreen = 48
};

enum class SceneShowType : int32_t { Single = 0, SinglePopup = 1, Additive = 2 };

enum class UiTransitionType : int32_t { None = 0, FadeBlack = 1 };

enum class ScreenState : int32_t { None = 0, Main = 1, Game = 2, Shop = 3, Win = 4, Lose = 5 };

enum class UiAnnouncerType : int32_t { Block = 0, Ammo = 1, Coin = 2 };

enum class CubeType : int32_t { None = 0, Small = 1, Medium = 2, Large = 3, Extra = 4 };

enum class LevelChunkType : int32_t { None = 0, Blue = 1, Green = 2, Red = 3 };

enum class Status : int32_t { None = 0, Complete = 1, Failed = 2, Current = 3 };

// The group of a screen type: 1 full screens, 2 popups, 3 the cheat screen.
constexpr int ScreenGroup(UiScreenType type) { return static_cast<int>(type) >> 4; }

const char* ToString(ItemType v);
const char* ToString(CostType v);
const char* ToString(UiScreenType v);
const char* ToString(SceneShowType v);
const char* ToString(CubeType v);
const char* ToString(LevelChunkType v);
const char* ToString(Status v);
const char* ToString(PurchaseResultState v);
const char* ToString(ScreenState v);
