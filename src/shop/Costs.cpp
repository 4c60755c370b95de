/*
 * Implements the prices: their JSON forms, the announcements of whether a cost can be paid, and
 * the level-based price formula. Initialize and Release guard the subclass hooks with a flag, and
 * a coin cost uses them to follow the balance and pass each change to FireOnPurchaseAbilityChange.
 * Upgradable costs compute their price on request and watch nothing.
 */
#include "shop/Costs.h"

#include <cmath>

#include "core/GameSettings.h"
#include "platform/assets/JsonWriter.h"
#include "platform/core/StaticState.h"
#include "progress/StatisticsManager.h"

template <>
struct JsonCodec<CostValue::BaseSerializedData> {
    static void Write(JsonWriter& w, const CostValue::BaseSerializedData& d) {
        w.BeginObject().Key("costKey").String(d.costKey).Key("serializedData").String(d.serializedData).EndObject();
    }
    static bool Read(const Json& j, CostValue::BaseSerializedData& d) {
        if (!j.is_object()) return false;
        JsonFields::Get(j, "costKey", d.costKey);
        JsonFields::Get(j, "serializedData", d.serializedData);
        return true;
    }
};

Event<CostValue*, bool>& CostValue::OnPurchaseAbilityChange() {
    static Event<CostValue*, bool>* event = [] {
        static Event<CostValue*, bool> e;
        StaticState::OnReset([] { e.Clear(); });
        return &e;
    }();
    return *event;
}

void CostValue::Initialize() {
    // Repeated calls do nothing, so InitializeInternal and ReleaseInternal run in strict
    // alternation and a coin cost holds at most one subscription.
    if (_isInitialized) return;
    _isInitialized = true;
    InitializeInternal();
}

void CostValue::Release() {
    if (!_isInitialized) return;
    _isInitialized = false;
    ReleaseInternal();
}

std::string CostValue::Serialize() const { return ToJsonText(BaseSerializedData{costKey, SerializeInternal()}); }

void CostValue::Deserialize(const std::string& jsonData) {
    BaseSerializedData data;
    // Text that cannot be read leaves the cost as it was. The costKey in the envelope is not
    // applied either; only the inner data reaches the subclass.
    if (!FromJsonText(jsonData, data)) return;
    DeserializeInternal(data.serializedData);
}

void CostValue::FireOnPurchaseAbilityChange(bool canBuy) {
    // Raises on changes only. The remembered state starts as false, so a cost that cannot be paid
    // at first announces nothing. With a price of 100, balances of 50, 120, 150 and 80 raise true
    // at 120 and false at 80.
    if (canBuy == _currentPurchaseAbility) return;
    _currentPurchaseAbility = canBuy;
    if (!OnPurchaseAbilityChange().Empty()) OnPurchaseAbilityChange().Raise(this, canBuy);
}

void CostValue::ReadAuthored(const Json& json, JsonReader& reader) { reader.Read(json, "costKey", costKey); }

// --- coins

void CoinsCostValue::ReadAuthored(const Json& json, JsonReader& reader) {
    CostValue::ReadAuthored(json, reader);
    reader.Read(json, "coinsValue", coinsValue);
}

void CoinsCostValue::InitializeInternal() {
    StatisticsManager* stats = StatisticsManager::Instance();
    if (!stats) return;
    // The callback holds a raw pointer to this cost, so the subscription must end before the cost
    // does; both ReleaseInternal and the destructor dispose of it. coinsValue is read at every
    // balance change, so a changed price counts from the next one.
    _coinsChangeDisposable = stats->CoinsCount().Subscribe(
        [this](const int& balance) { FireOnPurchaseAbilityChange(balance >= coinsValue); });
}

void CoinsCostValue::ReleaseInternal() { DisposeAndReset(_coinsChangeDisposable); }

void CoinsCostValue::DeserializeInternal(const std::string& jsonData) {
    Json json;
    if (!ParseJson(jsonData, json)) return;
    JsonFields::Get(json, "coinsValue", coinsValue);
}

std::string CoinsCostValue::SerializeInternal() const {
    JsonWriter w;
    w.BeginObject().Key("coinsValue").Int(coinsValue).EndObject();
    return w.Text();
}

// --- upgradable

bool UpgradableCostValue::TryGetCost(int level, int& cost) const {
    // With the default values and linear curve, level 1 gives t = 0.02 and x = 10 + 990 * 0.02 =
    // 29.8, which the rounding step lowers to 25. Level 25 gives 505, already a multiple of 5.
    float t = maxLevel > 0 ? static_cast<float>(level) / static_cast<float>(maxLevel) : 1.0f;
    float c = growCostCurve.Evaluate(t);
    float x = static_cast<float>(startCost) + (static_cast<float>(finalCost) - static_cast<float>(startCost)) * c;
    float y = x;
    if (roundValue > 0) y = x - std::fmod(x, static_cast<float>(roundValue));
    // This has to come before the range test: NaN fails both comparisons there and would reach the
    // cast to int, which is undefined for it.
    if (!std::isfinite(y)) return false;
    float rounded = std::nearbyint(y);  // halves to even in the default rounding mode
    // The bound is 2^31 because a float cannot hold INT_MAX exactly. `cost` is written only past
    // this point, so a failed call leaves the caller's variable untouched.
    if (rounded < 0.0f || rounded >= 2147483648.0f) return false;
    cost = static_cast<int>(rounded);
    return true;
}

int UpgradableCostValue::GetCost(int level) const {
    int cost;
    return TryGetCost(level, cost) ? cost : UnpayableCost;
}

namespace {
void WriteCurve(JsonWriter& w, const AnimationCurve& curve) {
    w.BeginArray();
    for (const Keyframe& k : curve.Keys())
        w.BeginObject()
            .Key("time")
            .Float(k.time)
            .Key("value")
            .Float(k.value)
            .Key("inTangent")
            .Float(k.inTangent)
            .Key("outTangent")
            .Float(k.outTangent)
            .EndObject();
    w.EndArray();
}

bool ReadCurveQuiet(const Json& json, AnimationCurve& out) {
    // Keys are gathered in a separate list and assigned at the end, so a missing array or a key
    // without time or value leaves `out` as it was. Tangents are optional.
    const Json* keys = JsonFields::Array(json, "growCostCurve");
    if (!keys) return false;
    std::vector<Keyframe> frames;
    for (const Json& k : *keys) {
        Keyframe f;
        if (!JsonFields::Get(k, "time", f.time) || !JsonFields::Get(k, "value", f.value)) return false;
        JsonFields::Get(k, "inTangent", f.inTangent);
        JsonFields::Get(k, "outTangent", f.outTangent);
        frames.push_back(f);
    }
    out = AnimationCurve(std::move(frames));
    return true;
}
}  // namespace

void UpgradableCostValue::ReadAuthored(const Json& json, JsonReader& reader) {
    CostValue::ReadAuthored(json, reader);
    reader.Read(json, "maxLevel", maxLevel);
    reader.Read(json, "startCost", startCost);
    reader.Read(json, "finalCost", finalCost);
    reader.Read(json, "roundValue", roundValue);
    ReadCurve(json, "growCostCurve", growCostCurve, reader);
}

void UpgradableCostValue::DeserializeInternal(const std::string& jsonData) {
    Json json;
    if (!ParseJson(jsonData, json) || !json.is_object()) return;
    JsonFields::Get(json, "maxLevel", maxLevel);
    JsonFields::Get(json, "startCost", startCost);
    JsonFields::Get(json, "finalCost", finalCost);
    JsonFields::Get(json, "roundValue", roundValue);
    // The result is ignored on purpose: without a usable curve the present one stays, while the
    // numbers read above still apply.
    ReadCurveQuiet(json, growCostCurve);
}

std::string UpgradableCostValue::SerializeInternal() const {
    JsonWriter w;
    w.BeginObject()
        .Key("maxLevel")
        .Int(maxLevel)
        .Key("startCost")
        .Int(startCost)
        .Key("finalCost")
        .Int(finalCost)
        .Key("roundValue")
        .Int(roundValue)
        .Key("growCostCurve");
    // Must directly follow Key("growCostCurve"), since the array it writes becomes that key's
    // value.
    WriteCurve(w, growCostCurve);
    w.EndObject();
    return w.Text();
}

void RewardedVideoCostValue::ReadAuthored(const Json& json, JsonReader& reader) {
    CostValue::ReadAuthored(json, reader);
    // RewardedVideoShop asks for and shows the placement under this name. It comes from the
    // authored data alone, as this cost serializes no inner data.
    reader.Read(json, "adRewardedPlace", adRewardedPlace);
}
