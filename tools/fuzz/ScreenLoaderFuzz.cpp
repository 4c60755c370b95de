// libFuzzer target for the screen loader (content/screens/*.json; docs/screens.md): the input is
// a screen file, built with the game's own screen classes plugged in, shown for a few frames and
// destroyed. Any file is built or refused without a crash or a sanitizer report, and a refusal
// logs why.
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "content/GameScreens.h"
#include "content/ScreenTemplates.h"
#include "content/ShopScreens.h"
#include "devtools/CheatScreen.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "ui/BaseScreen.h"

namespace {
std::unique_ptr<Engine> engine;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    Content::SetRoot(fuzz::ScratchContent());
    Screen::SetSize(720, 1280);
    engine = std::make_unique<Engine>();
    RegisterGameScreens();
    RegisterShopScreens();
    RegisterCheatScreen();  // the developer tools' screen class, as the game registers it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view file(reinterpret_cast<const char*>(data), size);
    fuzz::WriteContentFile("screens/Fuzz.json", file);
    MemoryLogSink log;
    GameObject* root = GameObject::Create("Fuzz");
    if (BuildScreen(*root, "screens/Fuzz.json")) {
        if (auto* screen = root->GetComponent<BaseScreen>()) screen->Show();
        for (int i = 0; i < 3; ++i) engine->Step();
    } else {
        fuzz::Check(log.Count(LogLevel::Error) > 0, "a refused screen logged no error");
    }
    Scene::Current()->Destroy(root);
    engine->Step();
    return 0;
}
