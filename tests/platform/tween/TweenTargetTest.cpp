/*
 * Runs tweens on targets other than transforms: interfaces implemented by a component, materials,
 * and plain getter and setter functions. The fixture's engine advances the frames, while
 * FakeWidget keeps what is written in plain fields and counts the writes, so a stopped tween can
 * be told from one that repeats the same value. Besides the end values, the tests check that
 * writing stops once the target is destroyed or its tweens are killed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace {

// Stands in for the UI label/image/canvas group and the rigid body that implement the targets.
class FakeWidget : public Component,
                   public ITweenAlphaTarget,
                   public ITweenFillTarget,
                   public ITweenColorTarget,
                   public ITweenBodyTarget {
public:
    float alpha = 1, fill = 0;
    Color color{1, 1, 1, 1};
    Vector3 body{0};
    // Shared by the four setters, so one number shows whether a tween of any kind still writes.
    int writes = 0;
    float GetTweenAlpha() const override { return alpha; }
    void SetTweenAlpha(float a) override { alpha = a, ++writes; }
    float GetTweenFill() const override { return fill; }
    void SetTweenFill(float f) override { fill = f, ++writes; }
    Color GetTweenColor() const override { return color; }
    void SetTweenColor(const Color& c) override { color = c, ++writes; }
    Vector3 GetTweenPosition() const override { return body; }
    void SetTweenPosition(const Vector3& p) override { body = p, ++writes; }
};

// An interface implementer that is not an engine object cannot be watched for destruction.
class Loose : public ITweenAlphaTarget {
public:
    float GetTweenAlpha() const override { return 0; }
    void SetTweenAlpha(float) override {}
};

class TweenTargets : public ::testing::Test {
protected:
    // The engine member is constructed before SetUp runs, so the object is created while an engine
    // exists.
    void SetUp() override { widget = GameObject::Create("Widget")->AddComponent<FakeWidget>(); }
    Engine engine;
    MemoryLogSink log;
    FakeWidget* widget = nullptr;
};

TEST_F(TweenTargets, UiAndBodyTargetsReachTheirEndValues) {
    Tweens::Fade(widget, 0, 0.5f);
    Tweens::FillAmount(widget, 1, 0.5f).SetEase(Ease::Linear);
    Tweens::GraphicColor(widget, Color(1, 0, 0, 1), 0.5f);
    Tweens::BodyMove(widget, Vector3(0, 0, 4), 0.5f);
    engine.RunFrames(15);
    // 15 frames are 0.25 s, half the duration. Only the fill has a linear ease, so only its middle
    // value is simply 0.5.
    EXPECT_NEAR(widget->fill, 0.5f, 1e-3);
    engine.RunFrames(20);
    EXPECT_FLOAT_EQ(widget->alpha, 0);
    EXPECT_FLOAT_EQ(widget->fill, 1);
    EXPECT_EQ(widget->color, Color(1, 0, 0, 1));
    EXPECT_EQ(widget->body, Vector3(0, 0, 4));
}

TEST_F(TweenTargets, AComponentDestroyedAloneIsNeverWrittenAgain) {
    Tweens::Fade(widget, 0, 1);
    engine.RunFrames(3);
    Destroy(widget);
    engine.RunFrames(1);  // gone at the end of this frame
    // The tween outlives its component for a moment: it is still counted after the frame that
    // removed the widget, and must notice the loss by itself later.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    engine.RunFrames(60);  // no write to freed memory (the address sanitizer build would tell)
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTargets, KillByTargetReachesInterfaceTargets) {
    Tweens::Fade(widget, 0, 1);
    Tweens::FillAmount(widget, 1, 1);
    engine.RunFrames(3);
    // The tweens were made through different interfaces of the widget, whose addresses differ from
    // the component's own under multiple inheritance. Kill must still match both to the same
    // object.
    EXPECT_EQ(Tweens::Kill(widget), 2);
    int writes = widget->writes;
    engine.RunFrames(5);
    EXPECT_EQ(widget->writes, writes);
}

TEST_F(TweenTargets, MaterialColourByPropertyNameDiesWithTheMaterial) {
    auto material = std::make_shared<Material>();
    material->SetColor("_Color", Color(0, 0, 0, 1));
    material->SetColor("_EmissionColor", Color(0, 0, 0, 1));
    Tweens::MaterialColor(material, Color(1, 1, 1, 1), 0.25f, "_EmissionColor").SetEase(Ease::Linear);
    Tweens::MaterialFade(material, 0, 0.25f);
    engine.RunFrames(20);
    EXPECT_EQ(material->GetColor("_EmissionColor"), Color(1, 1, 1, 1));
    // Without a property name the fade works on "_Color" and changes alpha alone: red, green and
    // blue stay 0.
    EXPECT_EQ(material->GetColor("_Color"), Color(0, 0, 0, 0));

    Tween t = Tweens::MaterialColor(material, Color(1, 0, 0, 1), 1);
    engine.RunFrames(2);
    // Drops the test's reference. The tween ends soon after, so it cannot be the one keeping the
    // material alive.
    material.reset();
    engine.RunFrames(2);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTargets, GetterSetterTweensAndTheirLifetime) {
    float value = 0;
    // The widget is not written here. It only ties the tween's life to an object, as the two
    // functions give nothing to watch.
    Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10, 0.5f, widget).SetEase(Ease::Linear);
    engine.RunFrames(15);
    EXPECT_NEAR(value, 5, 1e-3);
    // The component goes with its game object. A tween still alive would reach 10 within the next
    // 30 frames.
    Destroy(widget->GetGameObject());
    engine.RunFrames(30);
    EXPECT_NEAR(value, 5, 1e-3);  // died with its lifetime object
}

TEST_F(TweenTargets, NullAndForeignTargetsMakeInertTweens) {
    Loose loose;
    Tween a = Tweens::Fade(&loose, 1, 0.1f);
    EXPECT_TRUE(a.IsActive());  // a tween that times but writes nothing
    EXPECT_EQ(log.Count(LogLevel::Error, "does not derive from Object"), 1);
    // A null target is accepted without a crash, and the handle still takes callbacks.
    Tween b = Tweens::Move(nullptr, Vector3(1), 0.1f);
    Tween c = Tweens::MaterialColor(nullptr, Color(), 0.1f);
    EXPECT_TRUE(c.IsActive());
    int completed = 0;
    b.OnComplete([&] { ++completed; });
    engine.RunFrames(10);
    EXPECT_EQ(completed, 1);  // timing still works; nothing is written
}

}  // namespace
