/*
 * Resets a floating label and plays its grow, rise and fade as one sequence, which is kept so that
 * a replay or a disable can kill it. Call Initialize first, then place the label, then
 * PlayAnimation.
 */
#include "gameplay/UiAnnouncer.h"

#include "core/GameSettings.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"

void UiAnnouncer::Initialize(UiAnnouncerType type) {
    Transform* t = GetTransform();
    t->SetPosition(Vector3(0));
    t->SetLocalScale(0.0f);
    if (TextMesh* text = textLabel.Get()) {
        // Restores full alpha, which an earlier fade may have taken to 0.
        text->color = Color(1, 1, 1, 1);
        text->SetText(type == UiAnnouncerType::Ammo ? "+Ammo" : "+1");
    }
}

Sequence UiAnnouncer::PlayAnimation() {
    GameSettings* s = GameSettings::Instance();
    Transform* t = GetTransform();
    if (sequence_) sequence_.Kill();
    sequence_ = Tweens::CreateSequence();
    sequence_.Insert(0, Tweens::Scale(t, Vector3(1), s->ScaleDuration()).SetEase(s->ScaleEaseType()));
    // The target height is fixed here from the current position: at y = 2 with an offset of 1, the
    // label rises to 3.
    sequence_.Insert(s->MoveDelay(),
                     Tweens::MoveY(t, t->Position().y + s->MoveOffset(), s->MoveDuration()).SetEase(s->MoveEaseType()));
    if (TextMesh* text = textLabel.Get()) {
        sequence_.Insert(s->FadeDelay(), Tweens::Fade(text, 0.0f, s->FadeDuration()).SetEase(s->FadeEase()));
    }
    return sequence_;
}

void UiAnnouncer::OnDisable() {
    // An announcer put away or destroyed with its level takes its animation with it.
    if (sequence_) sequence_.Kill();
    sequence_ = Sequence();
}
