// The cost of the store and the persistent values: a committed SQLite write, a read, a
// persistent value's set, and the equipped-items JSON text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/storage/memory/MemoryStore.h"
#include "platform/storage/sqlite/SqliteStore.h"
#include "progress/PrefsReactiveProperty.h"
#include "shop/ShopEquippedItems.h"

namespace {
// mkdtemp overwrites the X characters in pattern itself, so on success pattern holds the path of
// the new directory. An empty string means that it could not be made.
std::string TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ricochet-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void BM_SqliteSetInt(benchmark::State& state) {
    std::string dir = TempDirectory();
    auto store = SqliteStore::Open(dir);
    int i = 0;
    // The value goes up on each pass, so no iteration writes the number that is already stored.
    for (auto _ : state) benchmark::DoNotOptimize(store->SetInt("coins_count", ++i));
    // The store is let go before its directory is removed, so the delete does not run under an
    // open database.
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqliteSetInt);

void BM_SqliteSetString(benchmark::State& state) {
    std::string dir = TempDirectory();
    auto store = SqliteStore::Open(dir);
    std::string text = R"({"equippedShopItems":[{"itemType":11,"itemKey":"1004"}]})";
    // Unlike the integer case, the same text is written each time.
    for (auto _ : state) benchmark::DoNotOptimize(store->SetString("shop_equipped_items_key", text));
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqliteSetString);

void BM_StoreGetInt(benchmark::State& state) {
    std::string dir = TempDirectory();
    auto store = SqliteStore::Open(dir);
    // The read then has to find one key among 100; key_42 holds 42, so the fallback 0 is not what
    // comes back.
    for (int k = 0; k < 100; ++k) store->SetInt("key_" + std::to_string(k), k);
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("key_42", 0));
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreGetInt);

void BM_IntPrefsPropertySet(benchmark::State& state) {
    Engine engine;  // an in-memory store
    // Declared after the engine, so it is destroyed first and does not outlive the engine's store.
    IntPrefsReactiveProperty coins("coins_count", 0);
    int i = 0;
    // A new value each time, so every Set is a real change.
    for (auto _ : state) coins.Set(++i);
}
BENCHMARK(BM_IntPrefsPropertySet);

void BM_EquippedItemsJson(benchmark::State& state) {
    ShopEquippedItems items;
    items.equippedShopItems.push_back({ItemType::PlayerSkin, "1004"});
    for (auto _ : state) benchmark::DoNotOptimize(ToJsonText(items));
}
BENCHMARK(BM_EquippedItemsJson);
}  // namespace

BENCHMARK_MAIN();
