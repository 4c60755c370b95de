// The whole game heard: level 1 played by the bot through the application, its mix written
// with --audio-out and read back, against the run's trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "platform/audio/AudioModule.h"
#include "platform/ui/RectTransform.h"
#include "screens/GameScreen.h"
#include "shop/ui/ShopPopup.h"
#include "shop/ui/ShopScreenPage.h"
#include "shop/ui/ShopScreenTab.h"
#include "support/GameHarness.h"
#include "ui/UIAnimatedButtonWrapper.h"
#include "platform/assets/Json.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Trace.h"
#include "progress/StatisticsManager.h"

namespace {

// Plays the game and checks its sound against the trace of the same run. The first fixture runs
// the application headless on a save and gathers the parsed trace and the recorded mix in one
// Heard, so a test can ask whether a shot at time t left a sound event and real signal at t. Saves
// live in a directory made for the test, which lets a second run under the same save name see what
// the first one stored. The second fixture drives the in-process game by clicks and reads sounds
// from the trace alone, looking only past a line index noted before the action.
struct Heard {
    std::vector<Json> events;
    WavData wav;
    // Keeps trace order, which the callers rely on when they compare times. An event without an
    // "ev" field reads as an empty name.
    std::vector<Json> Named(const char* ev) const {
        std::vector<Json> out;
        for (const Json& e : events)
            if (e.value("ev", "") == ev) out.push_back(e);
        return out;
    }
    // Root mean square of the mix (both channels, full scale 1) over [from, from + length) seconds.
    double Rms(double from, double length) const {
        // Samples are interleaved in pairs, so the time is cut to a whole frame first and then
        // doubled; the window thus starts on a first channel. From 0 for 0.5 s at 48000 Hz covers
        // samples 0 to 48000, which is 24000 frames.
        size_t a = static_cast<size_t>(from * wav.sampleRate) * 2,
               b = static_cast<size_t>((from + length) * wav.sampleRate) * 2;
        // A window reaching past the end is shortened, and one starting past it leaves b at or
        // below a, so the loop is skipped and the result is 0 instead of a division by zero.
        b = std::min(b, wav.samples.size());
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(wav.samples[i]) * wav.samples[i];
        return b > a ? std::sqrt(sum / double(b - a)) / 32768.0 : 0;
    }
    int Peak() const {
        int p = 0;
        // Widened to int before abs, because -32768 has no positive counterpart in 16 bits. With
        // no samples the peak stays 0.
        for (int16_t s : wav.samples) p = std::max(p, std::abs(int(s)));
        return p;
    }
};

class SoundFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running at the same time out of each other's
        // saves; a leftover directory of the same name is emptied first.
        dir =
            std::filesystem::temp_directory_path() / ("ricochet_sound_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Plays level 1 with the bot on the save `save`; `before` runs after start-up.
    Heard PlayLevelOne(const std::string& save, bool mute, const std::function<void()>& before = {}) {
        Heard heard;
        const std::string wav = (dir / "run.wav").string();
        // Declared outside the inner block so that the lines outlive the application, which is
        // destroyed before the recording is read back.
        MemoryTraceSink trace;
        {
            AppOptions o;
            o.headless = true;
            o.autoplay = true;
            o.levels = 1;
            o.save = (dir / save).string();
            o.audioOut = wav;
            o.mute = mute;
            Application app(o);
            EXPECT_TRUE(app.Start());
            // Runs between start-up and play, when the managers exist and a switch can still be
            // read or changed before the first frame of the run.
            if (before) before();
            app.RunHeadless();
        }
        for (const std::string& line : trace.lines) {
            Json j;
            if (ParseJson(line, j)) heard.events.push_back(j);
        }
        EXPECT_TRUE(ReadWav(wav, heard.wav));
        return heard;
    }
    std::filesystem::path dir;
};

TEST_F(SoundFlow, ABotPlayedLevelIsHeardAtItsShotsAndContactsAndNeverClips) {
    Heard h = PlayLevelOne("save", false);
    ASSERT_EQ(h.wav.sampleRate, 48000);
    ASSERT_EQ(h.wav.channels, 2);
    std::vector<Json> shots = h.Named("shot"), contacts = h.Named("contact"), sounds = h.Named("sound");
    // Fatal, since the checks below would pass over an empty list without testing anything, and
    // back() needs at least one event.
    ASSERT_GT(shots.size(), 5u);
    ASSERT_FALSE(sounds.empty());
    // The file is the run: as long as its simulated time.
    const double runEnd = h.events.back()["t"].get<double>();
    // Halved for the two channels: 960000 samples are 480000 frames, or 10 s.
    EXPECT_NEAR(double(h.wav.samples.size()) / 2 / 48000, runEnd, 0.05);

    // Heard when each event happens: a sound started in the same moment, or just before (a clip
    // does not restart within its minimum gap), and the mix is not silent after it.
    auto soundNear = [&](double t) {
        // A shot at 2.00 accepts a sound of whatever name from 1.95 to 2.00; the 1e-6 only absorbs
        // rounding in the times.
        for (const Json& s : sounds)
            if (s["t"].get<double>() <= t + 1e-6 && s["t"].get<double>() >= t - 0.05) return true;
        return false;
    };
    for (const Json& shot : shots) {
        double t = shot["t"].get<double>();
        EXPECT_TRUE(soundNear(t)) << "shot at " << t;
        // The trace shows that a sound was started, this that it reached the mix: 0.005 of full
        // scale is about 164 sample units.
        EXPECT_GT(h.Rms(t, 0.1), 0.005) << "burst at " << t << " is silent";
    }
    // Contacts of kind "stuck" are exempt from needing a sound.
    for (const Json& c : contacts)
        if (c["kind"] != "stuck") {
            EXPECT_TRUE(soundNear(c["t"].get<double>())) << c.dump();
        }
    bool heardWin = false, heardBreak = false;
    for (const Json& s : sounds) {
        heardWin |= s["name"] == "win";
        heardBreak |= s["name"] == "block_break";
        EXPECT_GE(s["pan"].get<double>(), -1.0);
        EXPECT_LE(s["pan"].get<double>(), 1.0);
    }
    EXPECT_TRUE(heardWin);
    EXPECT_TRUE(heardBreak);
    EXPECT_FALSE(h.Named("vibrate").empty()) << "breaks and the win are felt";
    EXPECT_LE(h.Peak(), std::lrint(AudioMixer::Ceiling * 32767));
    // The lower bound keeps a nearly silent mix from passing the ceiling check; 3000 is about 9%
    // of full scale.
    EXPECT_GT(h.Peak(), 3000);
    // Outside play the game is quiet: the first half second is the loader.
    EXPECT_LT(h.Rms(0, 0.5), 1e-4);
}

TEST_F(SoundFlow, MuteSilencesTheRunAndOnlyTheStoredSwitchIsRemembered) {
    // --mute: the same play, silent, and nothing stored.
    Heard muted = PlayLevelOne("a", true);
    // Shots prove that the level was played, so the silence below comes from the mute and not from
    // an idle run.
    EXPECT_GT(muted.Named("shot").size(), 5u);
    EXPECT_TRUE(muted.Named("sound").empty());
    EXPECT_EQ(muted.Peak(), 0);
    bool stored = false;
    // Reuses save "a", so the value read after start-up is what the muted run left behind.
    Heard after = PlayLevelOne("a", false, [&] { stored = StatisticsManager::Instance()->SoundEnabled().Value(); });
    EXPECT_TRUE(stored) << "--mute leaves the switch on";
    EXPECT_FALSE(after.Named("sound").empty());

    // The player's switch, turned off in one run, holds in the next.
    PlayLevelOne("b", false, [] { StatisticsManager::Instance()->SoundEnabled().Set(false); });
    Heard next = PlayLevelOne("b", false);
    EXPECT_GT(next.Named("shot").size(), 5u);
    EXPECT_TRUE(next.Named("sound").empty());
    EXPECT_EQ(next.Peak(), 0);
    EXPECT_FALSE(next.Named("vibrate").empty()) << "vibration has its own switch";
}

TEST_F(SoundFlow, ASoundFileThatCannotBeWrittenStopsTheStartWithTheReason) {
    MemoryLogSink log;
    AppOptions o;
    o.headless = true;
    o.frames = 1;
    o.save = (dir / "save").string();
    // The "missing" directory is never created, so the file cannot be opened.
    o.audioOut = (dir / "missing" / "run.wav").string();
    Application app(o);
    EXPECT_FALSE(app.Start());
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot write the sound file"), 1);
}

// The screens heard, in the in-process game with a sound service of the test's own.
class ScreenSounds : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        StartGame(11);
        if (HasFatalFailure()) return;
        // Built on the running engine, hence after the fatal-failure check: a failed assertion
        // inside StartGame returns only from the function it is in.
        audio = std::make_unique<AudioModule>(*engine);
        ASSERT_TRUE(Run([&] { return CurrentLevel() && InputEnabled() && !Fading(); }, 10));
    }
    void TearDown() override {
        // Released before the harness takes down the game it was built on.
        audio.reset();
        GameHarness::TearDown();
    }
    // `from` is a trace line index, taken as lines.size() before the action under test, so earlier
    // sounds are not counted.
    std::vector<Json> Sounds(size_t from, const char* name) const {
        std::vector<Json> out;
        for (size_t i = from; i < trace->lines.size(); ++i) {
            Json j;
            if (ParseJson(trace->lines[i], j) && j.value("ev", "") == "sound" && j.value("name", "") == name)
                out.push_back(j);
        }
        return out;
    }
    std::unique_ptr<AudioModule> audio;
};

TEST_F(ScreenSounds, ButtonsClickOnTheirSideThePopupOpensAndTheRouletteTicksSlowerAndLower) {
    GameScreen* game = Screen<GameScreen>(UiScreenType::GameScreen);
    ASSERT_NE(game, nullptr);
    size_t mark = trace->lines.size();
    ASSERT_EQ(Click(game->shopButton->GetGameObject()), "clicked");
    std::vector<Json> clicks = Sounds(mark, "click");
    ASSERT_EQ(clicks.size(), 1u);
    // The click pans toward the button's side of the screen.
    float x = game->shopButton->GetGameObject()->GetComponent<RectTransform>()->WorldPoint(Vector2(0.5f, 0.5f)).x;
    float centre = UiManager::Instance()
                       ->GetGameObject()
                       ->GetComponentInChildren<Canvas>()
                       ->GetRectTransform()
                       ->WorldPoint(Vector2(0.5f, 0.5f))
                       .x;
    // Both points are in world space, so a button left of the canvas centre must give a negative
    // pan and one to the right must not; the next check rules out a centred click.
    EXPECT_EQ(clicks[0]["pan"].get<double>() < 0, x < centre);
    EXPECT_NE(clicks[0]["pan"].get<double>(), 0.0);
    ASSERT_TRUE(Run([&] { return Screen<ShopPopup>(UiScreenType::ShopPopup) && InputEnabled(); }, 3));
    EXPECT_EQ(Sounds(mark, "popup").size(), 1u);
    engine->RunSeconds(0.5);

    ShopScreenTab* skins = nullptr;
    for (ShopScreenTab* tab : Screen<ShopPopup>(UiScreenType::ShopPopup)->tabs)
        if (tab->CurrentItemType() == ItemType::PlayerSkin) skins = tab;
    ASSERT_NE(skins, nullptr);
    // Marked afresh so that only sounds of the spin are counted.
    mark = trace->lines.size();
    ASSERT_EQ(Click(skins->activeRouletteButton->GetGameObject()), "clicked");
    ASSERT_TRUE(Run([&] { return InputEnabled(); }, 10));
    std::vector<Json> ticks = Sounds(mark, "roulette_tick");
    ASSERT_EQ(ticks.size(), static_cast<size_t>(skins->FindPage(0)->rouletteDesc.selectedCount))
        << "one tick per step of the highlight";
    // Starts at 2 because comparing two gaps takes three ticks: at 1.00, 1.10 and 1.25 the gap
    // grows from 0.10 to 0.15.
    for (size_t i = 2; i < ticks.size(); ++i) {
        EXPECT_LT(ticks[i]["pitch"].get<double>(), ticks[i - 1]["pitch"].get<double>());
        // The trace's times have six significant digits: equal steps may differ by 1e-5.
        EXPECT_GE(ticks[i]["t"].get<double>() - ticks[i - 1]["t"].get<double>(),
                  ticks[i - 1]["t"].get<double>() - ticks[i - 2]["t"].get<double>() - 1e-4)
            << "the steps slow down";
    }
    // Fatal, because the next line indexes the first purchase, which must not sound before the
    // last tick.
    ASSERT_EQ(Sounds(mark, "purchase").size(), 1u);
    EXPECT_GE(Sounds(mark, "purchase")[0]["t"].get<double>(), ticks.back()["t"].get<double>());
}

}  // namespace
