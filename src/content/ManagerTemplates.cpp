#include "content/ManagerTemplates.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Graphic.h"
#include "analytics/AnalyticsManager.h"
#include "progress/LevelsManager.h"
#include "progress/StatisticsManager.h"
#include "shop/PlayerSkinManager.h"
#include "sound/SoundManager.h"
#include "content/GameScreens.h"
#include "content/GameplayTemplates.h"
#include "content/LevelTemplates.h"
#include "content/UiKit.h"
#include "content/ScreenTemplates.h"
#include "ui/UiManager.h"

namespace {
// A chunk's icon on the chunk map: a round badge in the colour its "chunkImage" names (a kit
// colour name or #rrggbb), or in its family's colour; none when the name is empty.
std::shared_ptr<Sprite> ChunkIcon(const LevelChunkSettings& chunk) {
    if (chunk.chunkImageName.empty()) return nullptr;
    Color color = UiKit::Colors().secondary;
    if (!UiKit::ColorByName(chunk.chunkImageName, color)) {
        switch (chunk.levelChunkType) {
            case LevelChunkType::Green:
                color = UiKit::Colors().primary;
                break;
            case LevelChunkType::Red:
                color = UiKit::Colors().danger;
                break;
            default:
                break;
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = chunk.chunkImageName;
    sprite->shape = Draw2DShape::Circle;
    sprite->color = color;
    return sprite;
}

// What the level sequence needs of the content and the screens.
LevelsManagerHooks ContentLevelsHooks() {
    LevelsManagerHooks hooks;
    hooks.registerLevels = [] { return RegisterContentLevels(); };
    hooks.chunkIcon = &ChunkIcon;
    hooks.showNoLevels = [] {
        UiManager::Instance()->ShowScreen(UiScreenType::LoaderScreen, SceneShowType::Single, nullptr, {},
                                          UiTransitionType::None, true);
    };
    hooks.showGameScreen = [](std::function<void()> beforeShow) {
        UiControlCallbacksInfo callbacks;
        callbacks.beforeShowCallback.Add([beforeShow](UiControl*) { beforeShow(); });
        UiManager::Instance()->ShowScreen(UiScreenType::GameScreen, SceneShowType::Single, nullptr, callbacks,
                                          UiTransitionType::FadeBlack, false);
    };
    return hooks;
}

template <class T>
void Manager(const char* name) {
    Templates::Register(name, [](GameObject& root) { root.AddComponent<T>(); });
}
}  // namespace

void RegisterManagerTemplates() {
    RegisterGameplayTemplates();  // blocks, turtles, balls, cannons and effects the levels use
    Templates::Register("LevelsManager", [](GameObject& root) {
        LevelsManager* manager = root.AddComponent<LevelsManager>();
        manager->hooks = ContentLevelsHooks();
        manager->LoadSequence();
    });
    Manager<StatisticsManager>("StatisticsManager");
    Manager<AnalyticsManager>("AnalyticsManager");
    Manager<PlayerSkinManager>("PlayerSkinManager");
    Manager<SoundManager>("SoundManager");
    RegisterGameScreens();  // the game's screen classes, before the screen files are read
    RegisterUiTemplates();  // the UiManager with its camera, event system and fade, and the screens
}
