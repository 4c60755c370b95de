/*
 * Maps template names to builder functions and turns a name into a live object tree. Instantiate
 * creates the root, places it, lets the builder fill it, then applies the decorators, all inside
 * one open build, so that Awake and OnEnable wait until the fields are set. A name must be
 * registered before it is instantiated.
 */
#include "platform/scene/Template.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace {
std::map<std::string, TemplateBuilder>& Registry() {
    static std::map<std::string, TemplateBuilder> registry;
    return registry;
}
std::map<std::string, TemplateDecorator>& Decorators() {
    static std::map<std::string, TemplateDecorator> decorators;
    return decorators;
}
}  // namespace

// An empty decorator removes the entry, so Instantiate can call each stored one without a check.
void Templates::SetDecorator(const std::string& key, TemplateDecorator decorator) {
    if (decorator)
        Decorators()[key] = std::move(decorator);
    else
        Decorators().erase(key);
}

void Templates::Register(const std::string& name, TemplateBuilder builder) { Registry()[name] = std::move(builder); }

bool Templates::Exists(const std::string& name) { return Registry().count(name) > 0; }

void Templates::Clear() { Registry().clear(); }

int Templates::Count() { return static_cast<int>(Registry().size()); }

GameObject* Instantiate(const TemplateRef& ref, Transform* parent) {
    return Instantiate(ref, parent, parent ? parent->Position() : Vector3(0),
                       parent ? parent->Rotation() : Quat::Identity);
}

GameObject* Instantiate(const TemplateRef& ref, Transform* parent, const Vector3& position,
                        const Quaternion& rotation) {
    if (ref.IsEmpty()) {
        Log::Warning("Template is empty: nothing instantiated");
        return nullptr;
    }
    auto it = Registry().find(ref.name);
    if (it == Registry().end()) {
        Log::Error("Unknown template \"" + ref.name + "\": nothing instantiated");
        return nullptr;
    }
    Scene* scene = Scene::Current();
    // Copy: a builder may register templates while it runs.
    TemplateBuilder builder = it->second;
    scene->BeginBuild();
    GameObject* root = scene->CreateObject(ref.name, parent);
    root->GetTransform()->SetPositionAndRotation(position, rotation);
    builder(*root);
    for (const auto& [key, decorate] : Decorators()) decorate(*root, ref.name);
    // A builder that instantiates another template nests its build, so the inner end starts
    // nothing and this outermost one wakes the whole tree. Under an inactive parent, Awake waits
    // for activation.
    scene->EndBuild();
    return root;
}
