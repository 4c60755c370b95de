/*
 * Applies level and settings files saved during play and restarts the level they affect. Update
 * asks the watcher for changed paths, Reload sorts them by folder, and the two reload methods end
 * in Report, which logs and traces the outcome and, on failure, sets the banner that CollectDraw2D
 * draws. A run of a single level file has player set and rebuilds the level through it; otherwise
 * LevelsManager replays its current level. The fields watch, mode and levelFile must be set before
 * Start reads them.
 */
#include "content/ContentHotReload.h"

#include "content/LevelData.h"
#include "content/LevelTemplates.h"
#include "core/AssetSingleton.h"
#include "gameplay/LevelPlayer.h"
#include "platform/assets/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/time/Time.h"
#include "progress/LevelsManager.h"

namespace {
// Collects the error lines logged while one file is read, for the banner.
class FaultCollector : public LogSink {
public:
    FaultCollector() { Log::AddSink(this); }
    ~FaultCollector() override { Log::RemoveSink(this); }
    void Write(LogLevel level, std::string_view text) override {
        // The text is copied because a string_view does not own its characters. Warnings are left
        // out.
        if (level == LogLevel::Error) faults.emplace_back(text);
    }
    std::vector<std::string> faults;
};

// "levels/a.json" gives "levels"; a bare "a.json" gives ".", the current folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The folder is cut off first, so a dot in a folder name does no harm; only the last extension
// goes, so "settings/a.b.json" gives "a.b".
std::string StemOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

void ContentHotReload::Start() {
    // With watch false neither a folder nor the draw source is registered, and drawing_ stays
    // false for OnDestroy.
    if (!watch) return;
    levelsFolder_ = Content::PathOf("levels");
    settingsFolder_ = Content::PathOf("settings");
    watcher_.Watch(levelsFolder_, ".json", mode);
    watcher_.Watch(settingsFolder_, ".json", mode);
    // A level file kept elsewhere needs its own watch; the test avoids watching the levels folder
    // twice. Folders are compared as text.
    if (!levelFile.empty() && FolderOf(levelFile) != levelsFolder_) watcher_.Watch(FolderOf(levelFile), ".json", mode);
    Draw2D::AddSource(this);
    drawing_ = true;
}

void ContentHotReload::OnDestroy() {
    if (drawing_) Draw2D::RemoveSource(this);
    drawing_ = false;
}

void ContentHotReload::Update() {
    float dt = Time::UnscaledDeltaTime();
    // Counted before the polling return below, so the banner's time runs down on every frame and
    // not only on those that look for changes.
    if (bannerLeft_ > 0) bannerLeft_ -= dt;
    if (mode == FileWatcher::Mode::Polling) {
        sinceLook_ += dt;
        if (sinceLook_ < pollInterval) return;
        // Starts again from zero and drops the overshoot: with a pollInterval of 0.5 and frames of
        // 0.2 s, every third frame looks.
        sinceLook_ = 0;
    }
    if (!watcher_.Watching()) return;
    for (const std::string& path : watcher_.Changes()) Reload(path);
}

void ContentHotReload::Reload(const std::string& path) {
    std::string folder = FolderOf(path);
    // The path test comes first, so the level file counts as a level wherever it lies. Other files
    // in a folder watched only for its sake match nothing and are ignored.
    if (path == levelFile || folder == levelsFolder_)
        ReloadLevel(path);
    else if (folder == settingsFolder_)
        ReloadSettings(path, StemOf(path));
}

void ContentHotReload::ReloadLevel(const std::string& path) {
    LevelData data;
    FaultCollector collector;
    // Reading into a local first means a faulty file returns before the registered template is
    // touched.
    if (!LoadLevelFile(path, data)) {
        Report(path, false, "the level keeps running as it was", collector.faults);
        return;
    }
    std::string name = RegisterLevelTemplate(data);
    // With a player only levelFile is being played, so paths decide; otherwise the manager's
    // current template name does. With neither, the template is updated and nothing restarts.
    bool current = false;
    if (player.Get())
        current = path == levelFile;
    else if (LevelsManager* manager = LevelsManager::InstanceIfExist())
        current = manager->CurrentLevelTemplate().name == name;
    if (!current) {
        Report(path, true, "level template updated", {});
        return;
    }
    if (LevelPlayer* p = player.Get()) {
        p->CreateLevel(TemplateRef(name));
    } else {
        RestartLevel();
    }
    Report(path, true, "level restarted", {});
}

void ContentHotReload::ReloadSettings(const std::string& path, const std::string& name) {
    FaultCollector collector;
    if (name == "LevelsManager") {
        LevelsManager* manager = LevelsManager::InstanceIfExist();
        if (!manager) return;
        manager->ReloadSequence();
        // The sequence has already been read again at this point; logged errors only hold back the
        // restart.
        if (!collector.faults.empty()) {
            Report(path, false, "the sequence was read again without the faulty entries", collector.faults);
            return;
        }
        RestartLevel();
        Report(path, true, "sequence reloaded, level restarted", {});
        return;
    }
    switch (ReloadSettingsAsset(name)) {
        case SettingsReload::Failed:
            Report(path, false, "the settings and the level keep running as they were", collector.faults);
            return;
        case SettingsReload::NotLoaded:
            Report(path, true, "not in use", {});
            return;
        case SettingsReload::Reloaded:
            if (LevelPlayer* p = player.Get()) {
                LevelData data;
                // CreateLevel needs a template, so the level file is read and registered again,
                // which also picks up edits to the level itself.
                if (!levelFile.empty() && LoadLevelFile(levelFile, data))
                    p->CreateLevel(TemplateRef(RegisterLevelTemplate(data)));
            } else {
                RestartLevel();
            }
            Report(path, true, "settings reloaded, level restarted", {});
            return;
    }
}

void ContentHotReload::RestartLevel() {
    LevelsManager* manager = LevelsManager::InstanceIfExist();
    // Does nothing when no manager exists or no level is running.
    if (manager && manager->CurrentLevel()) manager->ReplayLevel();
}

void ContentHotReload::Report(const std::string& file, bool ok, const std::string& action,
                              const std::vector<std::string>& faults) {
    if (ok) {
        Log::Info(file + ": reloaded (" + action + ")");
    } else {
        Log::Error(file + " has errors: " + action);
        banner_ = file + " has errors (" + action + ")";
        for (size_t i = 0; i < faults.size() && i < 3; ++i) banner_ += "\n" + faults[i];
        if (faults.size() > 3) banner_ += "\n(" + std::to_string(faults.size() - 3) + " more in the log)";
        bannerLeft_ = bannerTime;
    }
    if (Trace::Enabled())
        TraceEvent("content_reload")
            .Field("file", file)
            .Field("ok", ok)
            .Field("action", action)
            .Field("faults", static_cast<int64_t>(faults.size()));
}

void ContentHotReload::CollectDraw2D(DrawList2D& out) {
    if (bannerLeft_ <= 0 || banner_.empty()) return;
    float w = float(Screen::Width()), h = float(Screen::Height());
    float lines = 1;
    for (char c : banner_) lines += c == '\n' ? 1.0f : 0.0f;
    // Scales with the screen but never below 14, reached at a width of 560. A width of 1080 gives
    // 27, and three lines then make a box 3 * 27 * 1.35 + 27 = 136.35 high.
    float fontSize = std::max(14.0f, w / 40.0f);
    float boxH = lines * fontSize * 1.35f + fontSize;
    Draw2DCommand box;
    box.shape = Draw2DShape::RoundedRect;
    box.cornerRadius = fontSize * 0.5f;
    box.origin = Vector2(w * 0.03f, h * 0.5f - boxH * 0.5f);
    box.axisX = Vector2(w * 0.94f, 0);
    box.axisY = Vector2(0, boxH);
    box.color = Color(0.55f, 0.08f, 0.08f, 0.92f);
    out.commands.push_back(box);
    Draw2DCommand text;
    text.shape = Draw2DShape::Text;
    // Shifting by half a font size and narrowing by a whole one leaves equal margins left and
    // right.
    text.origin = box.origin + Vector2(fontSize * 0.5f, 0);
    text.axisX = box.axisX - Vector2(fontSize, 0);
    text.axisY = box.axisY;
    text.fontSize = fontSize;
    text.align = Draw2DAlign::MiddleLeft;
    text.color = Color(1, 1, 1, 1);
    // push_back stores a copy, so the command must be complete, its text included, before it is
    // pushed.
    out.SetText(text, banner_);
    out.commands.push_back(text);
}
