#pragma once
// A price: an authored cost with a key (a decimal integer in text, unique among costs).
// Initialise starts whatever the cost watches (a coin cost watches the coin balance and
// announces whether it can be paid); Release stops it.
#include <string>

#include "core/Enums.h"
#include "platform/assets/Json.h"
#include "platform/core/Event.h"

class CostValue {
public:
    struct BaseSerializedData {
        std::string costKey;
        std::string serializedData;
    };

    virtual ~CostValue() = default;
    // The cost and whether it can be paid now.
    static Event<CostValue*, bool>& OnPurchaseAbilityChange();

    virtual CostType CurrentCostType() const = 0;
    virtual OpenItemMethodType OpenMethodType() const = 0;

    const std::string& CostKey() const { return costKey; }
    void SetCostKey(const std::string& key) { costKey = key; }
    bool IsInitialized() const { return _isInitialized; }

    void Initialize();
    void Release();
    std::string Serialize() const;
    void Deserialize(const std::string& jsonData);
    void FireOnPurchaseAbilityChange(bool canBuy);

    virtual void ReadAuthored(const Json& json, JsonReader& reader);

    std::string costKey;

protected:
    virtual void InitializeInternal() {}
    virtual void ReleaseInternal() {}
    virtual void DeserializeInternal(const std::string& jsonData) = 0;
    virtual std::string SerializeInternal() const = 0;

private:
    bool _isInitialized = false;
    bool _currentPurchaseAbility = false;
};
