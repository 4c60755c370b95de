#include "app/Application.h"

#include <algorithm>
#include <csignal>

#include "content/ContentHotReload.h"
#include "content/LevelSession.h"
#include "content/MainScene.h"
#include "gameplay/LevelPlayer.h"
#include "platform/ads/RewardedVideo.h"
#include "platform/render/RenderModule.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "content/ManagerTemplates.h"
#include "gameplay/Level.h"
#include "progress/LevelsManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "devtools/AutoPlayer.h"
#include "devtools/CheatScreen.h"
#include "devtools/LevelBot.h"
#include "devtools/PointerReplay.h"
#include "screens/GameScreen.h"
#include "shop/preview/UiCannonSettings.h"
#include "platform/analytics/AnalyticsServices.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/WavFile.h"
#include "platform/audio/null/NullAudioBackend.h"
#include "platform/haptics/Haptics.h"
#include "platform/assets/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/app/Session.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/memory/MemoryStore.h"
#include "platform/time/Time.h"
#include "platform/ui/UiSystem.h"
#include "analytics/AnalyticsSettings.h"

namespace {
// The windowed game keeps the records of its last few sessions in the save folder.
constexpr int kKeptSessions = 5;
// A well-formed stand-in for an attribution key a recorded run had: a replay sends nothing
// anywhere, but makes the same reports.
constexpr const char* kReplayAttributionKey = "REPLAY0000000000000000000000000Z";
}  // namespace

// Warning and error lines become `log` trace events.
class Application::TraceLogSink : public LogSink {
public:
    TraceLogSink() { Log::AddSink(this); }
    ~TraceLogSink() override { Log::RemoveSink(this); }
    void Write(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Info || !Trace::Enabled()) return;
        TraceEvent("log").Field("level", LogLevelName(level)).Field("text", text);
    }
};

Application::Application(AppOptions options, GameOptions game) : options_(std::move(options)), game_(std::move(game)) {}

Application::~Application() {
    recorder_.reset();      // writes the frame count the run stopped at
    levelSession_.reset();  // its physics world leaves the engine first
    particles_.reset();     // like the level session's: the world goes before the engine
    physics_.reset();
    audio_.reset();  // leaves the engine first; the sound manager finds no audio from then on
    haptics_.reset();
    engine_.reset();
    if (audioFile_ && !audioFile_->Close()) Log::Error("Cannot write the sound file " + options_.audioOut);
    traceLog_.reset();
    if (!options_.trace.empty()) Trace::CloseFile();
}

bool Application::TraceIntact() {
    if (options_.trace.empty()) return true;
    std::string error = Trace::FileError();
    if (error.empty()) return true;
    if (!traceErrorLogged_) {
        traceErrorLogged_ = true;
        Log::Error("Cannot write the trace file " + options_.trace + ": " + error + "; the trace is incomplete");
    }
    return false;
}

namespace {
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void OnStopSignal(int signal) { stopSignal = signal; }
}  // namespace

bool Application::Start() {
    if (!options_.replay.empty()) {
        replay_ = std::make_unique<SessionRecord>();
        if (!replay_->Load(options_.replay)) return false;
        replay_->Header().ApplyTo(options_);
        game_ = GameOptionsFromRecord(replay_->Header());
        // A --level or --input file is recorded with its digest; without one it cannot be checked.
        for (const char* key : {"level", "input"})
            if (replay_->Header().game.contains(key)) {
                Log::Error(options_.replay + ": the " + key + " file is recorded without its digest");
                return false;
            }
    }
    if (!options_.trace.empty() && !Trace::OpenFile(options_.trace)) {
        Log::Error("Cannot write the trace file " + options_.trace);
        return false;
    }
    traceLog_ = std::make_unique<TraceLogSink>();
    if (!options_.content.empty()) Content::SetRoot(options_.content);
    Screen::SetSize(options_.width, options_.height);
    if (options_.safeAreaSet) {
        // Kept inside the screen: a safe area larger than the screen would push UI off it.
        float x = std::min<float>(options_.safeX, float(options_.width));
        float y = std::min<float>(options_.safeY, float(options_.height));
        float w = std::min<float>(options_.safeWidth, float(options_.width) - x);
        float h = std::min<float>(options_.safeHeight, float(options_.height) - y);
        if (w != options_.safeWidth || h != options_.safeHeight) Log::Warning("--safe-area was cut to the screen");
        Screen::SetSafeArea(Rect(x, y, w, h));
    }

    if (replay_ && !replay_->CheckFiles(Content::Root())) return false;

    engine_ = std::make_unique<Engine>();
    if (!StartAudio()) return false;
    if (replay_) {
        // The store as the recorded run found it, in memory: a replay leaves every save alone.
        Storage::Use(std::make_unique<MemoryStore>(replay_->Header().store));
        AnalyticsServices::UseLocal("");
        if (replay_->Header().attributionKey)
            ::setenv(AnalyticsSettings::ApiKeyVariable, kReplayAttributionKey, 1);
        else
            ::unsetenv(AnalyticsSettings::ApiKeyVariable);
    } else {
        // The engine run starts on an empty in-memory store; open the save file after it.
        Storage::OpenSaveDirectory(options_.save);
        AnalyticsServices::UseLocal(Storage::Directory());
    }
    if (options_.noRewardedVideo) RewardedVideo::UseNull();
    uint32_t seed = options_.seedSet ? options_.seed : 12345u;
    Random::Seed(seed);
    options_.seedSet = true;
    options_.seed = seed;
    if (!StartRecording()) return false;
    if (Trace::Enabled()) TraceEvent("start").Field("version", RICOCHET_VERSION).Field("seed", seed);

    RegisterCheatScreen();  // the developer screen's class, before the screen files are read
    RegisterManagerTemplates();
    GameScreen::SetCheatsEnabled(game_.cheats);
    if (!game_.level.empty()) {
        // One level on its own: no screens, the bot and the replay drive the level directly.
        levelSession_ = std::make_unique<LevelSession>(*engine_);
        LevelSessionOptions level;
        level.levelFile = game_.level;
        level.untilResult = game_.untilResult;
        auto input = std::make_shared<std::vector<PointerEvent>>();
        level.prepare = [this, input] { return game_.input.empty() || LoadPointerScript(game_.input, *input); };
        level.drive = [this, input](LevelPlayer& player) {
            GameObject* host = player.GetGameObject();
            if (!input->empty()) host->AddComponent<PointerReplay>()->SetEvents(std::move(*input));
            if (game_.autoplay) host->AddComponent<LevelBot>()->player = Ref<LevelPlayer>(&player);
        };
        if (!levelSession_->Start(level)) return false;
        StartHotReload();
        return true;
    }
    physics_ = std::make_unique<PhysicsWorld>(*engine_);
    particles_ = std::make_unique<ParticleModule>(*engine_);
    if (!Physics::LoadSettings()) Log::Warning("Physics settings are malformed: default layers in use");
    if (!BuildMainScene()) return false;
    UiCannonSettings::Preload();  // the win screen's skin pictures, painted before play
    if (!game_.input.empty() && !StartUiPointerReplay(game_.input)) return false;
    if (game_.untilResult) QuitOnLevelResult();
    if (game_.autoplay || game_.levels > 0) {
        GameObject* bot = Scene::Current()->CreateObject("AutoPlayer");
        bot->SetDontDestroyOnLoad(true);
        AutoPlayer* player = bot->AddComponent<AutoPlayer>();
        player->play = game_.autoplay;
        player->shop = game_.autoplayShop;
        player->levelLimit = game_.levels;
    }
    StartHotReload();
    return true;
}

void Application::StartHotReload() {
    // The windowed game always watches its content (inotify); a headless run only when asked,
    // and then by polling, so that a test can save a file between frames.
    const bool recordedWindowed = replay_ && !replay_->Header().options.headless;
    if (options_.headless && !game_.hotReload && !recordedWindowed) return;
    GameObject* object = Scene::Current()->CreateObject("ContentHotReload");
    object->SetDontDestroyOnLoad(true);
    auto* reload = object->AddComponent<ContentHotReload>();
    // A replay makes the same objects as the recorded run (object ids are in the trace) but
    // plays the content as it was: it watches nothing.
    reload->watch = !replay_;
    reload->mode = options_.headless ? FileWatcher::Mode::Polling : FileWatcher::Mode::Native;
    if (levelSession_) {
        reload->levelFile = game_.level;
        reload->player = Ref<LevelPlayer>(levelSession_->Player());
    }
}

bool Application::StartRecording() {
    std::string path = options_.record;
    const bool own = path.empty() && !options_.headless && !replay_;
    if (own) path = NewSessionPath(Storage::Directory(), kKeptSessions);
    if (path.empty()) return true;
    SessionHeader header;
    header.version = RICOCHET_VERSION;
    header.seed = options_.seed;
    header.contentDigest = FolderDigest(Content::Root());
    const char* key = std::getenv(AnalyticsSettings::ApiKeyVariable);
    header.attributionKey = key && *key;
    header.options = options_;
    StoreGameOptions(game_, header);
    header.store = Storage::Current().Snapshot();
    recorder_ = std::make_unique<SessionRecorder>();
    if (recorder_->Open(path, header)) return true;
    recorder_.reset();
    return own;  // the game's own record is a help, not a condition of playing
}

int Application::RunReplay() {
    if (RenderModule* render = RenderModule::Current()) {
        render->reportFramesOnly = true;
        render->reportStats = false;
    }
    const std::vector<SessionEvent>& events = replay_->Events();
    size_t next = 0;
    float delta = 1.0f / engine_->Config().frameRate;
    while (!engine_->QuitRequested() && Time::FrameCount() < replay_->EndFrame()) {
        // What the window delivered before this frame's step, in the order it came.
        for (; next < events.size() && events[next].frame <= Time::FrameCount(); ++next) {
            const SessionEvent& e = events[next];
            switch (e.kind) {
                case SessionEvent::Kind::Press:
                    UiSystem::Get().Queue(UiSystem::InputKind::Press, e.pointerId, e.position);
                    break;
                case SessionEvent::Kind::Move:
                    UiSystem::Get().Queue(UiSystem::InputKind::Move, e.pointerId, e.position);
                    break;
                case SessionEvent::Kind::Release:
                    UiSystem::Get().Queue(UiSystem::InputKind::Release, e.pointerId, e.position);
                    break;
                case SessionEvent::Kind::Size:
                    Screen::SetSize(int(e.position.x), int(e.position.y));
                    break;
                case SessionEvent::Kind::Focus:
                    engine_->SendFocus(e.focused);
                    engine_->SendPause(!e.focused);
                    break;
                case SessionEvent::Kind::Quit:
                    engine_->RequestQuit();
                    break;
                case SessionEvent::Kind::Delta:
                    delta = e.delta;
                    break;
            }
        }
        if (engine_->QuitRequested()) break;
        engine_->Step(delta);
    }
    if (levelSession_) levelSession_->PrintSummary();
    engine_->SendQuit();
    return TraceIntact() ? 0 : 1;
}

bool Application::StartAudio() {
    audio_ = std::make_unique<AudioModule>(*engine_);
    haptics_ = std::make_unique<Haptics>();
    Audio& audio = audio_->Sound();
    audio.SetForcedMute(options_.mute);
    if (!options_.audioOut.empty()) {
        audioFile_ = std::make_unique<WavFileSink>();
        if (!audioFile_->Open(options_.audioOut, AudioFormat::SampleRate, AudioFormat::Channels)) {
            Log::Error("Cannot write the sound file " + options_.audioOut);
            return false;
        }
        audio.SetBackend(std::make_unique<NullAudioBackend>(audio.Mixer(), audioFile_.get()));
    }
    return true;
}

int Application::RunHeadless() {
    if (replay_) return RunReplay();
    if (options_.frames < 0 && options_.seconds < 0 && game_.levels < 0 && !game_.untilResult) {
        Log::Error("A headless run needs --frames N, --seconds S, --levels N or --until-result");
        return 2;
    }
    // Nobody sees a headless run's frames: the renderer builds only those its reports count.
    if (RenderModule* render = RenderModule::Current()) render->reportFramesOnly = true;
    // A run that counts level attempts must see them end: the levels' own watchdog ends dead
    // attempts, and this one stops a run in which none has ended for a long while anyway.
    double lastResult = 0;
    EventHandle results = Level::OnLevelResult.Subscribe([&lastResult](bool) { lastResult = Time::UnscaledTime(); });
    int status = 0;
    // SIGINT and SIGTERM end the run between frames, as its own stop conditions do: the store
    // and the trace are left complete.
    stopSignal = 0;
    struct sigaction stop {
    }, oldInt{}, oldTerm{};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);
    while (!engine_->QuitRequested()) {
        if (stopSignal != 0) {
            const char* name = stopSignal == SIGINT ? "SIGINT" : "SIGTERM";
            if (Trace::Enabled()) TraceEvent("signal").Field("signal", name);
            Log::Warning(std::string("Stopped by ") + name);
            status = 128 + stopSignal;
            break;
        }
        if (options_.frames >= 0 && Time::FrameCount() >= options_.frames) break;
        if (options_.seconds >= 0 && Time::UnscaledTime() + 1e-9 >= options_.seconds) break;
        LevelsManager* levels = LevelsManager::InstanceIfExist();
        if (levels && levels->NoPlayableLevel()) {
            status = 1;  // the error is logged
            break;
        }
        if (game_.levels > 0 && Time::UnscaledTime() - lastResult > kStalledRunSeconds) {
            Log::Error("No level attempt ended in " + std::to_string(static_cast<int>(kStalledRunSeconds)) +
                       " s of play; stopping the run");
            status = 1;
            break;
        }
        if (recorder_) recorder_->Delta(1.0f / engine_->Config().frameRate);
        engine_->Step();
    }
    Level::OnLevelResult.Unsubscribe(results);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    if (levelSession_) levelSession_->PrintSummary();
    engine_->SendQuit();
    Storage::Current().Save();
    if (!TraceIntact() && status == 0) status = 1;
    return status;
}
