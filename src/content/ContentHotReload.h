#pragma once
// Hot reload for the level designer: a level or settings file saved while the game runs is
// read again. A good level file replaces its level template and, when it is the level being
// played, restarts it with the new data; a good settings file updates its settings in place
// and restarts the current level. A file with errors changes nothing: its faults go to the log
// (file and field) and to a banner on the screen, and the level keeps running as it was.
// The windowed build watches with inotify; headless runs with --hot-reload poll (tests).
#include <string>
#include <vector>

#include "platform/assets/FileWatcher.h"
#include "platform/render/Draw2D.h"
#include "platform/scene/Component.h"

class LevelPlayer;

class ContentHotReload : public Component, public Draw2DSource {
public:
    FileWatcher::Mode mode = FileWatcher::Mode::Native;
    float pollInterval = 0.25f;  // unscaled seconds between looks (polling only)
    float bannerTime = 6.0f;     // unscaled seconds an error stays on the screen
    bool watch = true;           // false: the component exists but reloads nothing (replays)
    // A level played on its own (--level FILE): its file, and the host that plays it.
    std::string levelFile;
    Ref<LevelPlayer> player;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void CollectDraw2D(DrawList2D& out) override;

    // Reloads one saved file (a full path); what Update does for each change.
    void Reload(const std::string& path);
    const std::string& BannerText() const { return banner_; }

private:
    void ReloadLevel(const std::string& path);
    void ReloadSettings(const std::string& path, const std::string& name);
    void RestartLevel();
    void Report(const std::string& file, bool ok, const std::string& action, const std::vector<std::string>& faults);

    FileWatcher watcher_;
    std::string levelsFolder_, settingsFolder_;
    float sinceLook_ = 0;
    float bannerLeft_ = 0;
    std::string banner_;
    bool drawing_ = false;
};
