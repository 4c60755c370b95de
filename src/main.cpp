// ricochet: the game's command line. Picks the headless or the windowed run.
#include <cstdio>
#include <malloc.h>

#include "content/LevelChecker.h"
#include "content/Visuals.h"
#include "app/Application.h"
#include "app/GameOptions.h"
#include "platform/app/WindowedRunner.h"
#include "platform/core/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/render/null/NullRenderBackend.h"

int main(int argc, char** argv) {
    MarkStartupStep("main");
    AppOptions options;
    GameOptions game;
    const CommandLineOptions gameOptions = GameCommandLine(game);
    std::string error;
#ifdef __EMSCRIPTEN__
    // The page's options come from its address: a bad one is reported and the game goes on.
    std::vector<std::string> skipped;
    ParseCommandLine(argc, argv, options, error, &skipped, &gameOptions);
    for (const auto& message : skipped) std::fprintf(stderr, "ricochet: %s; ignored\n", message.c_str());
#else
    if (!ParseCommandLine(argc, argv, options, error, nullptr, &gameOptions)) {
        std::fprintf(stderr, "ricochet: %s\n", error.c_str());
        return 2;
    }
#endif
    if (options.help) {
        std::fputs(CommandLineHelp(&gameOptions).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("ricochet %s\n", RICOCHET_VERSION);
        return 0;
    }
    // Mesa's software renderer allocates large buffers per frame; without these the frame
    // rate drops threefold at random as the heap is trimmed and refilled.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);

    if (game.checkLevels) return RunLevelCheck(options, game.check);
    RegisterVisuals();
    MarkStartupStep("visuals");
#ifdef __EMSCRIPTEN__
    // The browser calls the frames after main has returned: the game and its window live on
    // the heap for as long as the page.
    options.headless = false;
    auto* page = new Application(options, game);
    if (!page->Start()) return 1;
    MarkStartupStep("game");
    auto* window = new WindowedRunner(page->GetEngine());
    if (!window->Open(options)) return 1;
    return window->Run(options);
#endif
    Application app(options, game);
    if (!app.Start()) return 1;
    MarkStartupStep("game");
    options = app.Options();  // a --replay run takes its size and the rest from the record
    if (!options.headless) {
        WindowedRunner window(app.GetEngine());
        if (!window.Open(options)) return 1;
        int status = window.Run(options);
        return app.TraceIntact() || status != 0 ? status : 1;
    }
    if (!options.screenshot.empty()) {
        Log::Error(
            "--screenshot needs the GL renderer: run without --headless (SDL_VIDEODRIVER=offscreen needs no display)");
        return 2;
    }
    // Headless runs count what the GL renderer would draw (frame_stats in the trace).
    NullRenderBackend nullBackend(options.width, options.height);
    RenderModule render(app.GetEngine(), nullBackend);
    return app.RunHeadless();
}
