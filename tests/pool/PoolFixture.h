#pragma once
// A headless engine with two templates ("Ball" with a message recorder, "Crate") and helpers
// to run frames while watching a pool.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Messages.h"
#include "platform/scene/Template.h"
#include "platform/time/Time.h"
#include "pool/TemplatePoolableObject.h"

namespace pooltest {

// Records every pool message any recorder receives, in order.
inline std::vector<std::string>& Received() {
    static std::vector<std::string> events;
    return events;
}

// A plain component that takes the messages through registered handlers.
class MessageRecorder : public Component {
public:
    void OnBeforePush() { Received().push_back(Name() + ":OnBeforePush"); }
    void OnAfterPop() { Received().push_back(Name() + ":OnAfterPop"); }
};

// A poolable subclass that reacts through the virtual hooks.
class BallPoolable : public TemplatePoolableObject {
public:
    void OnBeforePush() override { Received().push_back("BallPoolable:OnBeforePush"); }
    void OnAfterPop() override { Received().push_back("BallPoolable:OnAfterPop"); }
};

// A component without any receiver.
class Bystander : public Component {};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::Seed(20240611);
        Received().clear();
        Messages::Register<MessageRecorder>("OnBeforePush", &MessageRecorder::OnBeforePush);
        Messages::Register<MessageRecorder>("OnAfterPop", &MessageRecorder::OnAfterPop);
        Templates::Register("Ball", [](GameObject& root) {
            root.AddComponent<Bystander>();
            root.AddComponent<MessageRecorder>();
            root.AddComponent<BallPoolable>();
            root.GetTransform()->SetLocalPosition(Vector3(1, 2, 3));
        });
        Templates::Register("Crate", [](GameObject& root) { root.AddComponent<Bystander>(); });
    }

    double Now() const { return Time::TimeSinceStart(); }

    // Runs frames for `seconds`, recording the time of each change of `count()`.
    std::vector<std::pair<double, int>> Watch(const std::function<int()>& count, double seconds) {
        std::vector<std::pair<double, int>> changes;
        int last = count();
        double end = Now() + seconds;
        while (Now() < end) {
            engine.Step();
            int c = count();
            if (c != last) changes.push_back({Now(), c});
            last = c;
        }
        return changes;
    }

    static constexpr double kFrame = 1.0 / 60.0;

    Engine engine;
    MemoryLogSink log;
};

}  // namespace pooltest
