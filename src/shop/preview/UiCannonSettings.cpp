/*
 * Loads the pictures of the cannon skins from one settings asset and serves them by name. Get goes
 * through Preload, which parses the asset into the library's map on the first request; later
 * requests only search the map. The library and the names already warned about share one static
 * state, which a static-state reset replaces with an empty one.
 */
#include "shop/preview/UiCannonSettings.h"

#include <map>
#include <memory>
#include <set>

#include "core/AssetSingleton.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "shop/preview/CannonPictures.h"

namespace {
class Library : public SettingsAsset {
public:
    std::map<std::string, UiCannonSettings> skins;

    void Deserialize(const Json& json, JsonReader& reader) override {
        auto found = json.find("skins");
        if (found == json.end()) return;
        if (!found->is_object()) {
            reader.Error("skins", "must be an object of skin names");
            return;
        }
        for (auto it = found->begin(); it != found->end(); ++it) {
            if (!it->is_object()) {
                reader.Error(it.key(), "must be an object");
                continue;
            }
            UiCannonSettings& s = skins[it.key()];
            s.cannonBase = ReadPicture(*it, "cannonBase", reader);
            s.cannonShape = ReadPicture(*it, "cannonShape", reader);
            s.cannonBackShape = ReadPicture(*it, "cannonBackShape", reader);
            reader.Read(*it, "backdrop", s.backdrop);
        }
    }

private:
    static SpritePtr ReadPicture(const Json& skin, const char* key, JsonReader& reader) {
        auto found = skin.find(key);
        if (found == skin.end()) return nullptr;
        if (!found->is_object()) {
            reader.Error(key, "must be an object with a picture and a colour");
            return nullptr;
        }
        auto sprite = std::make_shared<Sprite>();
        std::string picture;
        reader.Read(*found, "picture", picture);
        reader.Read(*found, "color", sprite->color);
        sprite->name = picture;
        sprite->texture = CannonPictures::Get(picture);
        // An unknown picture is reported, yet the sprite is still returned with its name and
        // colour and a null texture.
        if (!sprite->texture) reader.Error(key, "unknown picture '" + picture + "'");
        return sprite;
    }
};

struct State {
    std::unique_ptr<Library> library;
    std::set<std::string> warned;
};

State& Get() {
    static State state;
    // This flag stands outside State so that a reset does not clear it; otherwise each reset would
    // lead to another hook being registered.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        StaticState::OnReset([] { state = State(); });
    }
    return state;
}
}  // namespace

void UiCannonSettings::Preload() {
    State& state = ::Get();
    if (state.library) return;
    // The library is stored before loading, so a failed load leaves an empty one in place and is
    // not tried again until a reset.
    state.library = std::make_unique<Library>();
    if (!LoadSettingsAsset("UiCannonSettings", *state.library))
        Log::Warning("No instance of UiCannonSettings found: skins have no pictures");
}

const UiCannonSettings* UiCannonSettings::Get(const std::string& name) {
    Preload();
    State& state = ::Get();
    auto it = state.library->skins.find(name);
    // The pointer leads into the map, whose elements do not move; it holds until a reset drops the
    // library.
    if (it != state.library->skins.end()) return &it->second;
    if (state.warned.insert(name).second) Log::Warning("UiCannonSettings: no pictures for the skin '" + name + "'");
    return nullptr;
}
