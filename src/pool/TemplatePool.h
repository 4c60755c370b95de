#pragma once
// A pool of scene objects instantiated from templates (one picked at random per new item).
#include <string>
#include <vector>

#include "platform/scene/Template.h"
#include "pool/ScenePool.h"

class TemplatePool : public ScenePool {
public:
    const std::vector<TemplateRef>& Templates() const { return templates; }
    void SetTemplates(std::vector<TemplateRef> value) { templates = std::move(value); }

    // Sets the identifier (made unique when the pool had none), settings and templates, and
    // restarts the pacing clock; prewarms when the settings say so.
    void Initialize(const std::string& ident, const PoolSettings& poolSettings, std::vector<TemplateRef> poolTemplates);

    // The longest-waiting item, or a new one when the pool is empty and auto-create is on;
    // null when neither can be had. The item is shown, parented under `parent` (keeping its
    // world placement), activated (with autoEnableDisable) and told "OnAfterPop".
    GameObject* Pop(Transform* parent = nullptr);
    // Fills to minItems, then trims to threshold.
    void Reset() override;

protected:
    void Fill(int periods) override;

private:
    // A new, deactivated (with autoEnableDisable) child of the pool, not yet listed.
    GameObject* Create();

    std::vector<TemplateRef> templates;
};
