#include "ui/GUIManager.h"

#include "platform/scene/GameObject.h"
#include "ui/UICollectEffect.h"
#include "ui/UISharedObjects.h"
#include "ui/UIValueCounter.h"

namespace {
GUIScreenManager* Screens() {
    GUIManager* m = GUIManager::InstanceIfExist();
    return m ? m->ScreenManager() : nullptr;
}
}  // namespace

UICollectEffect* GUIManager::CollectEffectFor(ItemType type) {
    GUIScreenManager* s = Screens();
    if (!s) return nullptr;
    if (type == ItemType::Coins) return s->CoinsCollectEffect();
    if (type == ItemType::Gems) return s->GemsCollectEffect();
    return nullptr;
}

UIValueCounter* GUIManager::CounterFor(ItemType type) {
    GUIScreenManager* s = Screens();
    UISharedObjects* shared = s ? s->UiSharedObjects() : nullptr;
    if (!shared) return nullptr;
    if (type == ItemType::Coins) return shared->CoinsCounter();
    if (type == ItemType::Gems) return shared->GemsCounter();
    return nullptr;
}

void GUIManager::CollectPack(ItemType type, int amount, const Vector3* from, std::function<void()> credit) {
    UICollectEffect* effect = CollectEffectFor(type);
    if (!effect) {
        if (credit) credit();
        return;
    }
    Vector3 start = from ? *from : effect->GetTransform()->Position();
    effect->CollectGuaranteed(amount, amount, start, std::move(credit));
}

bool GUIManager::RunCounter(ItemType type, int from, int to, float duration) {
    UIValueCounter* counter = CounterFor(type);
    if (!counter) return false;
    counter->SetValue(from, to, duration, 0, nullptr);
    return true;
}
