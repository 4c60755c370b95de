#pragma once
// The concrete costs: a fixed coin price, coin and gem prices that grow with a level along an
// authored curve, and a rewarded video (which nothing can pay: no video service exists).
#include <climits>

#include "platform/math/AnimationCurve.h"
#include "platform/reactive/Disposable.h"
#include "shop/CostValue.h"

class CoinsCostValue : public CostValue {
public:
    ~CoinsCostValue() override { DisposeAndReset(_coinsChangeDisposable); }
    CostType CurrentCostType() const override { return CostType::Coins; }
    OpenItemMethodType OpenMethodType() const override { return OpenItemMethodType::SoftMoney; }
    int CoinsValue() const { return coinsValue; }
    void ReadAuthored(const Json& json, JsonReader& reader) override;

    int coinsValue = 0;

protected:
    void InitializeInternal() override;
    void ReleaseInternal() override;
    void DeserializeInternal(const std::string& jsonData) override;
    std::string SerializeInternal() const override;

private:
    DisposablePtr _coinsChangeDisposable;
};

// The price at a level: startCost + (finalCost - startCost) * curve(level / maxLevel),
// rounded toward zero to a multiple of roundValue, then to the nearest integer (halves to
// even). maxLevel <= 0 prices at t = 1; roundValue <= 0 does not round. A result that is not
// finite or lies outside 0..INT_MAX cannot be paid.
class UpgradableCostValue : public CostValue {
public:
    struct Data {
        int maxLevel = 50;
        int startCost = 10;
        int finalCost = 1000;
        int roundValue = 5;
        AnimationCurve growCostCurve;
    };
    static constexpr int UnpayableCost = INT_MAX;

    OpenItemMethodType OpenMethodType() const override { return OpenItemMethodType::SoftMoney; }
    // False when the price at `level` cannot be paid.
    bool TryGetCost(int level, int& cost) const;
    // The price, or UnpayableCost.
    int GetCost(int level) const;
    void ReadAuthored(const Json& json, JsonReader& reader) override;

    int maxLevel = 50;
    int startCost = 10;
    int finalCost = 1000;
    int roundValue = 5;
    AnimationCurve growCostCurve = AnimationCurve::Linear(0, 0, 1, 1);

protected:
    void DeserializeInternal(const std::string& jsonData) override;
    std::string SerializeInternal() const override;
};

class CoinsUpgradableCostValue : public UpgradableCostValue {
public:
    CostType CurrentCostType() const override { return CostType::CoinsUpgradable; }
};

class GemsUpgradableCostValue : public UpgradableCostValue {
public:
    CostType CurrentCostType() const override { return CostType::GemsUpgradable; }
};

class RewardedVideoCostValue : public CostValue {
public:
    CostType CurrentCostType() const override { return CostType::RewardedVideo; }
    OpenItemMethodType OpenMethodType() const override { return OpenItemMethodType::RewardedVideo; }
    const std::string& AdRewardedPlace() const { return adRewardedPlace; }
    void ReadAuthored(const Json& json, JsonReader& reader) override;

    std::string adRewardedPlace;

protected:
    void DeserializeInternal(const std::string&) override {}
    std::string SerializeInternal() const override { return {}; }
};
