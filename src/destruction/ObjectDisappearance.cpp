#include "destruction/ObjectDisappearance.h"

#include "core/GameSettings.h"
#include "destruction/FragmentPool.h"
#include "platform/scene/Scene.h"

void ObjectDisappearance::AddObject(GameObject* disappearObject) { disappearObjects.emplace_back(disappearObject); }

void ObjectDisappearance::Play() {
    const GameSettings* settings = GameSettings::Instance();
    const float duration = settings->MeshDisappearenceDuration();
    const float delay = settings->MeshDisappearenceDelay();
    delayCall.Kill();
    sequence.Kill();
    Ref<ObjectDisappearance> self(this);
    delayCall = Tweens::DelayedCall(
                    delay,
                    [self, duration] {
                        ObjectDisappearance* d = self.Get();
                        if (!d || d->GetGameObject()->IsDestroying()) return;
                        d->delayCall = Tween();
                        d->Disappear(duration);
                    },
                    /*ignoreTimeScale*/ true)
                    .SetId(DelayCallId);
}

void ObjectDisappearance::Disappear(float duration) {
    sequence = Tweens::CreateSequence();
    for (const Ref<GameObject>& object : disappearObjects)
        if (GameObject* o = object.Get()) sequence.Insert(0, Tweens::Scale(o->GetTransform(), 0.0f, duration));
    Ref<ObjectDisappearance> self(this);
    // Real time like the delay: the fragments go even while the game's time stands still.
    sequence.SetUpdate(true).OnComplete([self] {
        if (ObjectDisappearance* d = self.Get()) d->ReleaseAndDestroy();
    });
}

void ObjectDisappearance::Finish() {
    if (GetGameObject()->IsDestroying()) return;
    delayCall.Kill();
    sequence.Kill();
    ReleaseAndDestroy();
}

void ObjectDisappearance::ReleaseAndDestroy() {
    GameObject* self = GetGameObject();
    if (self->IsDestroying()) return;
    Transform* container = self->GetTransform();
    for (const Ref<GameObject>& object : disappearObjects)
        if (GameObject* o = object.Get())
            if (o->GetTransform()->Parent() == container) FragmentPool::Return(o);
    disappearObjects.clear();
    Destroy(self);
}

void ObjectDisappearance::OnDestroy() {
    delayCall.Kill();
    sequence.Kill();
}
