/*
 * Keeps a shop item's open flag in the player prefs and wraps its saved state in a two-field JSON
 * envelope. Open tests the flag, runs the subclass's OpenInternal and then tells the listeners
 * shared by all items. Serialize and Deserialize handle the envelope, while the subclass hooks
 * handle the inner text.
 */
#include "shop/ContentItemBase.h"

#include "platform/assets/JsonWriter.h"
#include "platform/core/StaticState.h"
#include "progress/CustomPlayerPrefs.h"

template <>
struct JsonCodec<ContentItemBase::BaseSerializedData> {
    static void Write(JsonWriter& w, const ContentItemBase::BaseSerializedData& d) {
        w.BeginObject()
            .Key("contentKey")
            .String(d.contentKey)
            .Key("serializedData")
            .String(d.serializedData)
            .EndObject();
    }
    static bool Read(const Json& j, ContentItemBase::BaseSerializedData& d) {
        if (!j.is_object()) return false;
        JsonFields::Get(j, "contentKey", d.contentKey);
        JsonFields::Get(j, "serializedData", d.serializedData);
        return true;
    }
};

Event<ContentItemBase*>& ContentItemBase::OnOpened() {
    // The lambda runs once, on the first call, so the reset callback that drops the listeners is
    // registered a single time.
    static Event<ContentItemBase*>* event = [] {
        static Event<ContentItemBase*> e;
        StaticState::OnReset([] { e.Clear(); });
        return &e;
    }();
    return *event;
}

const std::string& ContentItemBase::OpenPrefsKey() const {
    // contentKey is public and can change after the first call, so the cached text is rebuilt when
    // it differs from the key it was made for: "12" gives "12_is_open".
    if (openKey_.empty() || openKeyFor_ != contentKey) {
        openKeyFor_ = contentKey;
        openKey_ = contentKey + "_is_open";
    }
    return openKey_;
}

bool ContentItemBase::IsOpen() const { return CustomPlayerPrefs::GetBool(OpenPrefsKey(), isDefault); }

void ContentItemBase::Open(OpenItemMethodType openMethodType, Transform* transform) {
    if (IsOpen()) return;
    // Stored before OpenInternal and the event, so both already see IsOpen() as true. A consumable
    // stores nothing and can be opened again.
    if (!consumable) CustomPlayerPrefs::SetBool(OpenPrefsKey(), true, false);
    OpenInternal(openMethodType, transform);
    if (!OnOpened().Empty()) OnOpened().Raise(this);
}

void ContentItemBase::OpenInternal(OpenItemMethodType, Transform*) {}

std::string ContentItemBase::Serialize() const {
    return ToJsonText(BaseSerializedData{contentKey, SerializeInternal()});
}

void ContentItemBase::Deserialize(const std::string& jsonData) {
    BaseSerializedData data;
    if (!FromJsonText(jsonData, data)) return;
    DeserializeInternal(data.serializedData);
}

void ContentItemBase::ReadAuthored(const Json& json, JsonReader& reader) {
    reader.Read(json, "contentKey", contentKey);
    reader.Read(json, "consumable", consumable);
    reader.Read(json, "isDefault", isDefault);
}
