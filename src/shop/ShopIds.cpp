#include "shop/ShopIds.h"

#include "platform/core/Random.h"
#include "platform/core/StaticState.h"

namespace {
constexpr int kRandomDraws = 64;

// A random identifier of [0, range) not in `taken`; after a bounded number of draws the
// lowest free one; -1 when the range is full.
int FreeId(const std::set<int>& taken, int range) {
    for (int i = 0; i < kRandomDraws; ++i) {
        int id = Random::Range(0, range);
        if (!taken.count(id)) return id;
    }
    int candidate = 0;
    for (int id : taken) {
        if (id < candidate) continue;
        if (id > candidate) break;
        ++candidate;
    }
    return candidate < range ? candidate : -1;
}
}  // namespace

std::set<int>& UniqueIDCreater::Ids() {
    static std::set<int>* ids = [] {
        static std::set<int> v;
        StaticState::OnReset([] { v.clear(); });
        return &v;
    }();
    return *ids;
}

void UniqueIDCreater::Clear() { Ids().clear(); }

bool UniqueIDCreater::AddID(int id) { return Ids().insert(id).second; }

int UniqueIDCreater::GetNewID() {
    int id = FreeId(Ids(), Range);
    if (id >= 0) Ids().insert(id);
    return id;
}

int IDRandomizer::GetFreeID() const { return FreeId(preparedIds, Range); }

void IDRandomizer::AddID(int id) { preparedIds.insert(id); }

void IDRandomizer::RemoveID(int id) { preparedIds.erase(id); }
