/*
 * Carries components through their life: attached, awoken, enabled, started, stepped each frame,
 * disabled and destroyed. Activity flows down the transform tree through RefreshActive, which
 * hands components to Scene::Activate or Deactivate; Activate queues Start, RunStarts performs it,
 * and RunStep calls the frame methods. Destruction is split: Destroy disables and queues,
 * FlushDestroyed frees. The objects_ and steps_ lists share indexes, so both must change together.
 * Callbacks may create, switch or destroy things, hence the flags set before callbacks run and the
 * index loops.
 */
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/scene/Layers.h"

namespace {
Scene* currentScene = nullptr;
}

// ---- Component ---------------------------------------------------------------------------

Transform* Component::GetTransform() const { return gameObject_ ? gameObject_->GetTransform() : nullptr; }

const std::string& Component::Name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->Name() : none;
}

// Gives the unqualified class name. The search for "::" stops at the first '<' so that template
// arguments stay whole: "game::Pool<ns::Item>" finds the separator at 4 and yields
// "Pool<ns::Item>".
std::string Component::TypeName() const {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*this).name();
    std::free(demangled);
    size_t colon = name.rfind("::", name.find('<'));
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Before Awake, or without an object, only the flag is stored; Activate reads it later. Afterwards
// the change takes effect at once, though enabling on an inactive object still waits, since
// Activate checks the hierarchy first.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Scene* scene = gameObject_ ? gameObject_->GetScene() : nullptr;
    if (!scene || !awoken_) return;
    if (enabled)
        scene->Activate(this);
    else
        scene->Deactivate(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Awake may start routines too: what counts is an enabled component on an active object.
    if (destroying_ || !enabled_ || !gameObject_ || !gameObject_->ActiveInHierarchy()) {
        Log::Warning("Routine could not be started because " + TypeName() + " on " + Name() + " is inactive");
        return {};
    }
    return gameObject_->GetScene()->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (gameObject_) gameObject_->GetScene()->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (gameObject_) gameObject_->GetScene()->Routines().StopAll(this);
}

// ---- GameObject --------------------------------------------------------------------------

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return Scene::Current()->CreateObject(name, parent);
}

GameObject* GameObject::Find(const std::string& name) { return Scene::Current()->Find(name); }

std::string GameObject::Path() const {
    std::string path = name_;
    for (const Transform* t = transform_.Parent(); t; t = t->Parent()) path = t->GetGameObject()->Name() + "/" + path;
    return path;
}

bool GameObject::SetLayer(const std::string& layerName) {
    int l = Layers::NameToLayer(layerName);
    if (l < 0) return false;
    layer_ = l;
    return true;
}

void GameObject::SetLayerRecursively(int layer) {
    layer_ = layer;
    for (Transform* c : transform_.Children()) c->GetGameObject()->SetLayerRecursively(layer);
}

Component* GameObject::FirstScriptedComponent() const {
    for (const auto& c : components_)
        if (!c->destroying_ && !c->IsEngineComponent()) return c.get();
    return nullptr;
}

// Reads the parent's stored flag instead of walking to the root, so the parent must be up to date
// first; RefreshActive ensures that by working from the top down.
bool GameObject::ComputeActive() const {
    if (!activeSelf_ || destroying_) return false;
    const Transform* p = transform_.Parent();
    return !p || p->GetGameObject()->activeInHierarchy_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

void GameObject::OnHierarchyActiveMaybeChanged(bool) { RefreshActive(); }

void GameObject::RefreshActive() {
    bool now = ComputeActive();
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        if (transform_.UiRect()) Transform::MarkUiLayoutChanged();
        scene_->NoteSteps(this);
        // Index loops: callbacks may add components or children.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (now)
                scene_->Activate(c);
            else
                scene_->Deactivate(c);
        }
    }
    // Children are visited even when this object did not change. One with activeSelf_ false stays
    // off when its parent comes on.
    auto& children = transform_.children_;
    for (size_t i = 0; i < children.size(); ++i) children[i]->GetGameObject()->RefreshActive();
}

// Ownership passes to components_ before any callback, so Awake can already find the component
// through GetComponent. While a build is open it waits in pendingAwake_; on an inactive object
// Activate returns at once and Awake comes when the object is first active.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    c->OnAttached();
    skipSteps_ = 0;  // the newcomer may take any step
    scene_->NoteSteps(this);
    if (scene_->Building())
        scene_->pendingAwake_.push_back(c);
    else
        scene_->Activate(c);
}

// ---- Scene -------------------------------------------------------------------------------

Scene::Scene() {
    currentScene = this;
    // A level's pooled objects switched on at once start through these.
    pendingStart_.reserve(1024);
    startScratch_.reserve(1024);
}

Scene::~Scene() {
    tearingDown_ = true;
    routines_.StopAllRoutines();
    // One root at a time, each taking its subtree with it. A list of roots taken up front
    // could go stale: an OnDestroy may remove other roots or add new objects.
    while (!objects_.empty()) {
        GameObject* root = nullptr;
        for (const auto& o : objects_)
            if (o && !o->transform_.Parent()) {
                root = o.get();
                break;
            }
        // Destroyed objects leave null slots, so the list does not shrink by itself: the loop ends
        // here once no root is left.
        if (!root) break;
        DestroySubtreeNow(root);
    }
    objects_.clear();
    steps_.clear();
    if (currentScene == this) currentScene = nullptr;
}

void Scene::NoteSteps(GameObject* object) {
    // Objects only move toward the front (when one before them goes): look back from where it was.
    size_t i = std::min(object->sceneIndex_ + 1, objects_.size());
    while (i > 0 && objects_[i - 1].get() != object) --i;
    if (i == 0) return;  // not (yet) in the list: CreateObject notes it
    object->sceneIndex_ = i - 1;
    steps_[i - 1] = static_cast<uint8_t>(object->skipSteps_ | (object->activeInHierarchy_ ? 0 : kOff));
}

Scene* Scene::Current() { return currentScene; }

GameObject* Scene::CreateObject(const std::string& name, Transform* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, name)));
    GameObject* obj = objects_.back().get();
    obj->sceneIndex_ = objects_.size() - 1;
    if (parent) {
        obj->transform_.parent_ = parent;
        parent->children_.push_back(&obj->transform_);
        obj->activeInHierarchy_ = obj->ComputeActive();
    }
    steps_.push_back(static_cast<uint8_t>(obj->skipSteps_ | (obj->activeInHierarchy_ ? 0 : kOff)));
    return obj;
}

GameObject* Scene::Find(const std::string& name) const {
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

void Scene::Roots(std::vector<GameObject*>& out) const {
    for (const auto& o : objects_)
        if (o && !o->transform_.Parent()) out.push_back(o.get());
}

// Awake runs once, even for a disabled component, as long as the object is active. It may switch
// off or destroy its own object, hence the second check. Start is only queued, so it runs later in
// RunStarts; a component that has started is not queued again when re-enabled.
void Scene::Activate(Component* c) {
    GameObject* o = c->gameObject_;
    if (c->destroying_ || !o->activeInHierarchy_) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        if (c->destroying_ || !o->activeInHierarchy_) return;
    }
    if (c->enabled_ && !c->enabledState_) {
        c->enabledState_ = true;
        c->OnEnable();
        if (!c->started_) QueueStart(c);
    }
}

// Each OnDisable answers one OnEnable: enabledState_ is cleared first, so a repeated or nested
// call returns at once. Routines stop with it.
void Scene::Deactivate(Component* c) {
    if (!c->enabledState_) return;
    c->enabledState_ = false;
    routines_.StopAll(c);
    c->OnDisable();
}

void Scene::QueueStart(Component* c) {
    if (c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart_.push_back(Ref<Component>(c));
}

void Scene::EndBuild() {
    if (--building_ > 0) return;
    building_ = 0;
    // Components added by Awake/OnEnable below activate at once (the build is closed).
    std::vector<Component*> batch;
    // Swapped out so a build opened by one of these callbacks collects into an empty list, not the
    // one being walked.
    batch.swap(pendingAwake_);
    for (Component* c : batch) Activate(c);
}

void Scene::RunStarts() {
    while (!pendingStart_.empty()) {
        // A Start may enable other components; they land in the emptied pendingStart_ and run in
        // the next turn of the outer loop, within this same call. Swapping also keeps both
        // buffers' capacity.
        startScratch_.swap(pendingStart_);
        for (auto& ref : startScratch_) {
            Component* c = ref.Get();
            if (!c) continue;
            // Cleared even when Start is not run below; otherwise QueueStart would refuse the
            // component when it is enabled again.
            c->startQueued_ = false;
            if (c->started_) continue;
            if (!c->enabledState_) continue;  // queued again when it is next enabled
            c->started_ = true;
            c->Start();
        }
        startScratch_.clear();
    }
}

// One of the frame's steps for every object, in creation order. An object none of whose
// components takes the step (each marked itself on its first default call) is passed over from
// then on, until a component is added.
template <uint8_t Skip, void (Component::*Step)()>
void Scene::RunStep() {
    // Fixed at the start: objects created during the step are first visited in the next one.
    size_t count = objects_.size();
    for (size_t i = 0; i < count; ++i) {
        // Null slots carry kOff too, so the pointer read below is not null.
        if (steps_[i] & (kOff | Skip)) continue;
        GameObject* o = objects_[i].get();
        bool allSkip = true;
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (c->enabledState_ && c->started_ && !(c->skipSteps_ & Skip)) (c->*Step)();
            // Judged after the call, so a component that marked itself just now counts. One that
            // has not been called yet carries no mark and keeps the object in the loop. An object
            // with no components is skipped until Attach clears skipSteps_.
            allSkip = allSkip && (c->skipSteps_ & Skip);
        }
        if (allSkip) {
            o->skipSteps_ |= Skip;
            NoteSteps(o);
        }
    }
}

void Scene::FixedUpdate() { RunStep<Component::kSkipFixedUpdate, &Component::FixedUpdate>(); }
void Scene::Update() { RunStep<Component::kSkipUpdate, &Component::Update>(); }
void Scene::LateUpdate() { RunStep<Component::kSkipLateUpdate, &Component::LateUpdate>(); }

void Scene::MarkSubtreeDestroying(GameObject* object) {
    object->destroying_ = true;
    for (auto& c : object->components_) c->destroying_ = true;
    for (Transform* child : object->transform_.children_) MarkSubtreeDestroying(child->GetGameObject());
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroying_) return;
    // Disable first, while everything can still be read, then mark.
    object->destroying_ = true;
    // With destroying_ set on the object alone, ComputeActive turns false and OnDisable runs
    // across the subtree while GetComponent can still find its components; MarkSubtreeDestroying
    // then hides them.
    object->RefreshActive();
    MarkSubtreeDestroying(object);
    // Lets DestroySubtreeNow blank this slot without a search when an ancestor takes the object
    // with it first.
    object->queueIndex_ = destroyQueue_.size();
    destroyQueue_.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    Deactivate(component);
    component->destroying_ = true;
    componentDestroyQueue_.push_back(component);
}

void Scene::DestroySubtreeNow(GameObject* object) {
    if (!object->destroying_) {
        object->destroying_ = true;
        object->RefreshActive();
        MarkSubtreeDestroying(object);
    }
    // Children first, so a parent's OnDestroy still sees nothing half gone beneath it.
    while (!object->transform_.children_.empty())
        DestroySubtreeNow(object->transform_.children_.back()->GetGameObject());
    for (size_t i = 0; i < object->components_.size(); ++i) {
        Component* c = object->components_[i].get();
        Deactivate(c);
        // Deactivate returns early when the component is not in its enabled state, so a routine
        // started in Awake, for example, may still have to be stopped here.
        routines_.StopAll(c);
        if (c->awoken_) c->OnDestroy();
    }
    object->transform_.DetachFromParent();
    // Its slots are emptied, not erased: erasing from the middle of the lists made tearing
    // down n objects O(n^2). The lists are compacted once the destruction is over.
    if (object->queueIndex_ < destroyQueue_.size() && destroyQueue_[object->queueIndex_] == object)
        destroyQueue_[object->queueIndex_] = nullptr;
    size_t i = std::min(object->sceneIndex_ + 1, objects_.size());
    while (i > 0 && objects_[i - 1].get() != object) --i;
    if (i > 0) {
        steps_[i - 1] = kOff;
        // Moved out first, so the slot is already null while the destructor runs. holes_ keeps
        // ObjectCount right until CompactObjects.
        std::unique_ptr<GameObject> owned = std::move(objects_[i - 1]);
        ++holes_;
        owned.reset();
    }
}

void Scene::CompactObjects() {
    if (holes_ == 0) return;
    size_t out = 0;
    // Survivors slide forward: from [A, null, C], C goes from 2 to 1 with its steps_ byte and
    // sceneIndex_, and both lists shrink to 2. out does not pass i, so no unread slot is
    // overwritten.
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]) continue;
        objects_[i]->sceneIndex_ = out;
        steps_[out] = steps_[i];
        objects_[out++] = std::move(objects_[i]);
    }
    objects_.resize(out);
    steps_.resize(out);
    holes_ = 0;
}

void Scene::DestroyImmediate(GameObject* object) {
    if (!object) return;
    DestroySubtreeNow(object);
    CompactObjects();
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more: loop until nothing is queued.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        while (!componentDestroyQueue_.empty()) {
            Component* c = componentDestroyQueue_.back();
            componentDestroyQueue_.pop_back();
            GameObject* o = c->gameObject_;
            if (o->destroying_) continue;  // goes with its object
            routines_.StopAll(c);
            if (c->awoken_) c->OnDestroy();
            auto& list = o->components_;
            // Looked up after OnDestroy, since that call may have changed the list. Erasing frees
            // the component.
            list.erase(std::find_if(list.begin(), list.end(),
                                    [&](const std::unique_ptr<Component>& p) { return p.get() == c; }));
        }
        if (!destroyQueue_.empty()) {
            // Objects removed with an ancestor have already left the queue (a null slot).
            GameObject* next = destroyQueue_.back();
            // The entry is not popped here: DestroySubtreeNow nulls its slot, and a later turn
            // pops it. Only the back is removed, so the queueIndex_ of the others stays valid.
            if (next)
                DestroySubtreeNow(next);
            else
                destroyQueue_.pop_back();
        }
    }
    destroyQueue_.clear();
    CompactObjects();
}

// Only the flag of a root counts; a child follows its root whatever its own flag says. Destroy
// merely queues, and the flush also removes what was queued earlier.
void Scene::Unload() {
    std::vector<GameObject*> roots;
    Roots(roots);
    for (GameObject* r : roots)
        if (!r->dontDestroyOnLoad_) Destroy(r);
    FlushDestroyed();
}

void Scene::BroadcastApplicationPause(bool paused) {
    for (size_t i = 0; i < objects_.size(); ++i)
        for (size_t k = 0; objects_[i] && k < objects_[i]->components_.size(); ++k)
            if (objects_[i]->components_[k]->enabledState_) objects_[i]->components_[k]->OnApplicationPause(paused);
}

void Scene::BroadcastApplicationFocus(bool focused) {
    for (size_t i = 0; i < objects_.size(); ++i)
        for (size_t k = 0; objects_[i] && k < objects_[i]->components_.size(); ++k)
            if (objects_[i]->components_[k]->enabledState_) objects_[i]->components_[k]->OnApplicationFocus(focused);
}

// Reaches disabled components too, as long as they were awoken; pause and focus go only to enabled
// ones.
void Scene::BroadcastApplicationQuit() {
    for (size_t i = 0; i < objects_.size(); ++i)
        for (size_t k = 0; objects_[i] && k < objects_[i]->components_.size(); ++k)
            if (objects_[i]->components_[k]->awoken_) objects_[i]->components_[k]->OnApplicationQuit();
    ApplicationQuitting().Raise();
}

Event<>& Scene::ApplicationQuitting() {
    // Never destroyed: settings assets held in statics unsubscribe from it at exit.
    static Event<>* quitting = new Event<>();
    return *quitting;
}

void Destroy(GameObject* object) {
    if (Scene* s = Scene::Current()) s->Destroy(object);
}

void Destroy(Component* component) {
    if (Scene* s = Scene::Current()) s->Destroy(component);
}
