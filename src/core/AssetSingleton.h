#pragma once
// Settings assets of which one instance is loaded on first use, by the class's simple name,
// from content/settings/<Name>.json. A missing file gives the code defaults with one warning; a
// malformed file logs one error naming the file and the fault, then gives the defaults.
#include <memory>
#include <string>

#include "core/TypeName.h"
#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"

class SettingsAsset {
public:
    virtual ~SettingsAsset() = default;
    // Reads the asset's fields from its JSON object; absent fields keep their code defaults.
    virtual void Deserialize(const Json& json, JsonReader& reader) = 0;
};

// Loads content/settings/<name>.json into `asset`. Returns false when there is no usable file
// (missing: silent; malformed: one error logged).
bool LoadSettingsAsset(const std::string& name, SettingsAsset& asset);

enum class SettingsReload { NotLoaded, Reloaded, Failed };
// Reads content/settings/<name>.json again into the loaded asset of that name, in place, so
// that every holder of the instance sees the new values. NotLoaded when no asset of that name
// has been loaded yet (nothing to update); Failed (the fault logged) keeps the old values.
SettingsReload ReloadSettingsAsset(const std::string& name);
// Called by AssetSingleton when it loads an asset: how to reload it.
void RegisterSettingsReloader(const std::string& name, SettingsReload (*reload)());

template <class T>
class AssetSingleton : public SettingsAsset {
public:
    virtual void OnInstanceCreated() {}

    static std::string FileName() { return TypeNameOf<T>(); }

    static T* Instance() {
        auto& cached = Cached();
        if (cached) return cached.get();
        auto loaded = Load();
        if (!loaded) {
            Log::Warning("No instance of " + FileName() + " found, using default values");
            loaded = std::make_unique<T>();
        }
        cached = std::move(loaded);
        cached->OnInstanceCreated();
        return cached.get();
    }

    // Plain value assets say so (`static constexpr bool kReloadInPlace = true;`) and are read
    // again in place when their file is saved; assets that hand out pointers into themselves
    // (the shop catalogue) are read at start only.
    static constexpr bool kReloadInPlace = false;

    static SettingsReload Reload() {
        auto& cached = Cached();
        if (!cached) return SettingsReload::NotLoaded;
        if constexpr (!T::kReloadInPlace) {
            Log::Warning("settings/" + FileName() + ".json is read at start only: restart the game to use the change");
            return SettingsReload::NotLoaded;
        } else {
            auto loaded = Load();
            if (!loaded) return SettingsReload::Failed;
            *cached = std::move(*loaded);
            return SettingsReload::Reloaded;
        }
    }

    static bool DoesInstanceExist() {
        auto& cached = Cached();
        if (!cached) cached = Load();
        return cached != nullptr;
    }

    // Replaces the loaded instance (tests and tools); OnInstanceCreated is not called.
    static void SetInstanceForTests(std::unique_ptr<T> instance) { Cached() = std::move(instance); }

private:
    static std::unique_ptr<T> Load() {
        auto asset = std::make_unique<T>();
        if (!LoadSettingsAsset(FileName(), *asset)) return nullptr;
        return asset;
    }
    static std::unique_ptr<T>& Cached() {
        static std::unique_ptr<T>* cached = [] {
            static std::unique_ptr<T> c;
            StaticState::OnReset([] { c.reset(); });
            RegisterSettingsReloader(FileName(), &Reload);
            return &c;
        }();
        return *cached;
    }
};
