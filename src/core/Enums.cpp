/*
 * Turns enum values into fixed text, one overload per enum. The switches have no default case, so
 * a compiler can warn when a new enumerator is left out, and a number outside the enum, such as
 * one cast from old saved data, falls through to "Unknown". The results are string literals:
 * callers never free them, and they stay valid for the whole run.
 */
#include "core/Enums.h"

// The numbers jump from 2 (Gems) to 10 (MazeParts), so a stored 5 gives "Unknown" although it lies
// between valid values.
const char* ToString(ItemType v) {
    switch (v) {
        case ItemType::None:
            return "None";
        case ItemType::Coins:
            return "Coins";
        case ItemType::Gems:
            return "Gems";
        case ItemType::MazeParts:
            return "MazeParts";
        case ItemType::PlayerSkin:
            return "PlayerSkin";
    }
    return "Unknown";
}

// There is no None here: 0 is Coins, so a zero-initialised cost reads as "Coins", not as an unset
// value.
const char* ToString(CostType v) {
    switch (v) {
        case CostType::Coins:
            return "Coins";
        case CostType::Gems:
            return "Gems";
        case CostType::RewardedVideo:
            return "RewardedVideo";
        case CostType::CoinsUpgradable:
            return "CoinsUpgradable";
        case CostType::GemsUpgradable:
            return "GemsUpgradable";
    }
    return "Unknown";
}

// The text does not carry the screen's group; ScreenGroup gets that from the number. PausePopup is
// 36, and 36 >> 4 is 2, the popup group, while CheatScreen is 48 and gives 3.
const char* ToString(UiScreenType v) {
    switch (v) {
        case UiScreenType::None:
            return "None";
        case UiScreenType::MainMenu:
            return "MainMenu";
        case UiScreenType::GameScreen:
            return "GameScreen";
        case UiScreenType::LoaderScreen:
            return "LoaderScreen";
        case UiScreenType::WinPopup:
            return "WinPopup";
        case UiScreenType::LosePopup:
            return "LosePopup";
        case UiScreenType::CompleteGamePopup:
            return "CompleteGamePopup";
        case UiScreenType::ShopPopup:
            return "ShopPopup";
        case UiScreenType::PausePopup:
            return "PausePopup";
        case UiScreenType::SponsoredCard:
            return "SponsoredCard";
        case UiScreenType::CheatScreen:
            return "CheatScreen";
    }
    return "Unknown";
}

// Zero is a real mode here too and prints "Single".
const char* ToString(SceneShowType v) {
    switch (v) {
        case SceneShowType::Single:
            return "Single";
        case SceneShowType::SinglePopup:
            return "SinglePopup";
        case SceneShowType::Additive:
            return "Additive";
    }
    return "Unknown";
}

const char* ToString(CubeType v) {
    switch (v) {
        case CubeType::None:
            return "None";
        case CubeType::Small:
            return "Small";
        case CubeType::Medium:
            return "Medium";
        case CubeType::Large:
            return "Large";
        case CubeType::Extra:
            return "Extra";
    }
    return "Unknown";
}

// "None" is also the text for zero in several other enums, so the text alone does not tell which
// enum a value came from.
const char* ToString(LevelChunkType v) {
    switch (v) {
        case LevelChunkType::None:
            return "None";
        case LevelChunkType::Blue:
            return "Blue";
        case LevelChunkType::Green:
            return "Green";
        case LevelChunkType::Red:
            return "Red";
    }
    return "Unknown";
}

const char* ToString(Status v) {
    switch (v) {
        case Status::None:
            return "None";
        case Status::Complete:
            return "Complete";
        case Status::Failed:
            return "Failed";
        case Status::Current:
            return "Current";
    }
    return "Unknown";
}

// Error, InsufficientFunds and Cancelled stay distinct, so a refused or abandoned purchase can be
// told from a failed one in the text.
const char* ToString(PurchaseResultState v) {
    switch (v) {
        case PurchaseResultState::None:
            return "None";
        case PurchaseResultState::OK:
            return "OK";
        case PurchaseResultState::Error:
            return "Error";
        case PurchaseResultState::InsufficientFunds:
            return "InsufficientFunds";
        case PurchaseResultState::AlreadyPurchased:
            return "AlreadyPurchased";
        case PurchaseResultState::Cancelled:
            return "Cancelled";
    }
    return "Unknown";
}

const char* ToString(ScreenState v) {
    switch (v) {
        case ScreenState::None:
            return "None";
        case ScreenState::Main:
            return "Main";
        case ScreenState::Game:
            return "Game";
        case ScreenState::Shop:
            return "Shop";
        case ScreenState::Win:
            return "Win";
        case ScreenState::Lose:
            return "Lose";
    }
    return "Unknown";
}
