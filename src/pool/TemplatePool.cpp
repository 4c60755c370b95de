/*
 * Supplies pooled scene objects made from templates, creating new ones when the list runs dry.
 * Initialize stores the settings and templates that everything else reads, so it comes before the
 * first Pop. Create builds an item that is not yet listed: Reset and Fill append it to the shared
 * list, while Pop passes it straight to HandOut.
 */
#include "pool/TemplatePool.h"

#include <algorithm>

#include "util/ArrayExtention.h"
#include "pool/TemplatePoolableObject.h"

void TemplatePool::Initialize(const std::string& ident, const PoolSettings& poolSettings,
                              std::vector<TemplateRef> poolTemplates) {
    SetIdentifier(ident);
    SetSettings(poolSettings);
    templates = std::move(poolTemplates);
    // The pacing reads settings, so it starts after SetSettings; Reset below needs the templates
    // already stored.
    StartPacing();
    if (settings.Prewarm()) Reset();
}

GameObject* TemplatePool::Pop(Transform* parent) {
    // Dead entries go first, so the empty test that follows sees whether a live item is left at
    // the front.
    DropDeadFront();
    GameObject* item = nullptr;
    if (_objects.Empty()) {
        if (!settings.AutoCreate()) return nullptr;
        Write("Auto create item");
        item = Create();
    } else {
        item = TakeFront();
    }
    if (item) HandOut(item, parent);
    return item;
}

void TemplatePool::Reset() {
    while (Count() < settings.MinItems()) {
        GameObject* item = Create();
        if (!item) break;  // no templates: nothing can be added
        Append(item);
    }
    while (Count() > settings.Threshold()) DestroyFront();
    Write("Prewarm/Reset");
}

void TemplatePool::Fill(int periods) {
    // With 3 periods elapsed, MinItems 10 and 8 items held, min(3, 2) adds two; a full pool gives
    // zero or less and adds none.
    for (int n = std::min(periods, settings.MinItems() - Count()); n > 0; --n) {
        Write("Below MinItems: Adding item");
        GameObject* item = Create();
        if (!item) return;
        Append(item);
    }
}

GameObject* TemplatePool::Create() {
    if (templates.empty()) return nullptr;
    TemplateRef chosen = ArrayExtention::RandomObject(templates);
    // Made at the root first, so the pool's placement does not move it: it keeps the template's
    // own world placement.
    GameObject* item = ::Instantiate(chosen, nullptr);
    if (!item) return nullptr;
    TemplatePoolableObject* poolable = item->GetComponent<TemplatePoolableObject>();
    // A template need not carry the component; without it the item could not find its way back.
    if (!poolable) poolable = item->AddComponent<TemplatePoolableObject>();
    poolable->Initialize(this);
    item->GetTransform()->SetParent(GetTransform(), true);
    item->SetName(chosen.name);
    if (settings.AutoEnableDisable()) item->SetActive(false);
    return item;
}
