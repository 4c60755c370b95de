#include "shop/preview/PreviewModelLook.h"

#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"

void DressPreviewModel(GameObject* model) {
    if (!model) return;
    std::vector<TextMesh*> labels;
    model->GetComponentsInChildren<TextMesh>(labels, true);
    for (TextMesh* label : labels) label->GetGameObject()->SetActive(false);
    // The stage's fill light: the scene's key light comes from behind the camera's side of
    // the level, so the side the shop looks at glows a little in its own colour.
    std::vector<MeshRenderer*> renderers;
    model->GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers) {
        MaterialPtr m = r->SharedMaterial();
        if (!m) continue;
        Color c = m->GetColor();
        r->overrides.colors["_EmissionColor"] = Color(c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, 1);
    }
}
