/*
 * Checks the order in which the scene calls its components, and how activation, destruction,
 * parenting and routines affect those calls. Recorder components append each hook to one shared
 * list, and the tests compare that list with the expected order after stepping the engine.
 * Creating an object or adding a component acts at once, while Start, the update hooks and final
 * removal wait for a step. Tests therefore clear the list between phases to look at one phase
 * alone. The routine tests use a log kept on the component instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/time/Time.h"

namespace {
// Shared by all Recorders in the process, so entries from different objects interleave in true
// call order. SetUp empties it before each test.
std::vector<std::string> calls;

class Recorder : public Component {
public:
    // Read at the moment of each call. Awake and OnEnable normally run inside AddComponent, so a
    // tag set on its result only shows from Start onwards.
    std::string tag = "r";
    void Awake() override { calls.push_back(tag + ".Awake"); }
    void OnEnable() override { calls.push_back(tag + ".OnEnable"); }
    void Start() override { calls.push_back(tag + ".Start"); }
    void FixedUpdate() override { calls.push_back(tag + ".FixedUpdate"); }
    void Update() override { calls.push_back(tag + ".Update"); }
    void LateUpdate() override { calls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(tag + ".OnDestroy"); }
};

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    Engine engine;
};

TEST_F(KernelTest, LifecycleRunsInFrameOrder) {
    GameObject* o = GameObject::Create("A");
    o->AddComponent<Recorder>();
    // Both hooks have run before AddComponent returns; Start is held back until the first frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    calls.clear();
    // 0.02 s of fixed step inside a 1/60 s frame: the first frame has no fixed step.
    engine.Step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

// Components that take no step cost no call, and an object whose components all took none
// still has the steps of one added later, in order.
TEST_F(KernelTest, StepsReachComponentsAddedToAnObjectThatTookNone) {
    class Still : public Component {};
    GameObject* o = GameObject::Create("A");
    o->AddComponent<Still>();
    engine.RunFrames(3);  // nothing on it updates: it is passed over from now on
    // This component's Awake and OnEnable are logged as "r", because the new tag arrives after
    // them.
    o->AddComponent<Recorder>()->tag = "late";
    engine.Step(0.02f);
    engine.Step(0.02f);
    // Start appears once although two frames ran, and each 0.02 s frame brings exactly one fixed
    // step.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "late.Start", "late.FixedUpdate", "late.Update",
                                        "late.LateUpdate", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

// Whether an object takes the frame's steps follows it being switched off and on, right after
// it was made as well as after objects made before it have gone.
TEST_F(KernelTest, StepsFollowAnObjectSwitchedOffAndOnWhereverItStands) {
    // These stand ahead of the tested objects, so destroying them later shifts the positions of
    // the ones that follow.
    std::vector<GameObject*> before;
    for (int i = 0; i < 5; ++i) before.push_back(GameObject::Create("Before"));
    GameObject* o = GameObject::Create("A");
    o->AddComponent<Recorder>();
    o->SetActive(false);  // straight after it was made
    GameObject* after = GameObject::Create("After");
    after->AddComponent<Recorder>()->tag = "after";
    auto updates = [](const std::string& tag) { return std::count(calls.begin(), calls.end(), tag + ".Update"); };
    engine.Step();
    // Switched off before its first frame, the object gets no Update, while its neighbour made
    // afterwards does.
    EXPECT_EQ(updates("r"), 0);
    EXPECT_EQ(updates("after"), 1);
    for (GameObject* b : before) Destroy(b);
    engine.Step();  // gone at the end of this frame: the others move up
    calls.clear();
    o->SetActive(true);
    engine.Step();
    EXPECT_EQ(updates("r"), 1);
    o->SetActive(false);
    after->SetActive(false);
    engine.Step();
    // Counts add up since the last clear, so an unchanged 1 means that this frame brought no
    // further Update.
    EXPECT_EQ(updates("r"), 1);
    EXPECT_EQ(updates("after"), 1);
    after->SetActive(true);
    engine.Step();
    EXPECT_EQ(updates("after"), 2);
}

TEST_F(KernelTest, FixedStepsFollowScaledTime) {
    GameObject::Create("A")->AddComponent<Recorder>();
    engine.RunSeconds(1.0);
    auto count = [](const char* what) { return std::count(calls.begin(), calls.end(), std::string(what)); };
    // One second is 60 frames of 1/60 s, and 1 / 0.02 = 50 fixed steps.
    EXPECT_EQ(count("r.FixedUpdate"), 50);
    EXPECT_EQ(count("r.Update"), 60);
    // At scale zero no scaled time builds up for fixed steps, but frames, and with them Update, go
    // on.
    Time::SetTimeScale(0);
    calls.clear();
    engine.RunSeconds(1.0);
    EXPECT_EQ(count("r.FixedUpdate"), 0);
    EXPECT_EQ(count("r.Update"), 60);
}

// Between BeginBuild and EndBuild hooks are held back, so Awake already sees the fields set after
// AddComponent. Here that shows as "built.Awake" rather than "r.Awake".
TEST_F(KernelTest, BuildDefersAwakeUntilFieldsAreSet) {
    Scene& scene = engine.GetScene();
    scene.BeginBuild();
    GameObject* o = scene.CreateObject("A");
    Recorder* r = o->AddComponent<Recorder>();
    r->tag = "built";
    EXPECT_TRUE(calls.empty());
    scene.EndBuild();
    EXPECT_EQ(calls, (std::vector<std::string>{"built.Awake", "built.OnEnable"}));
}

TEST_F(KernelTest, DeactivationDisablesTheSubtreeAndReactivationEnablesIt) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent->GetTransform());
    child->AddComponent<Recorder>()->tag = "child";
    calls.clear();
    parent->SetActive(false);
    // Only the parent was switched off: the child keeps its own flag but counts as inactive
    // through its ancestor. That flag is why it comes back with the parent.
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"child.OnDisable"}));
    engine.Step();
    EXPECT_EQ(calls.size(), 1u) << "an inactive object gets no frame calls";
    parent->SetActive(true);
    EXPECT_EQ(calls.back(), "child.OnEnable");
}

TEST_F(KernelTest, InactiveObjectAwakesOnFirstActivation) {
    GameObject* o = GameObject::Create("A");
    o->SetActive(false);
    o->AddComponent<Recorder>();
    // Awake is postponed, not skipped: on an inactive object it waits for the first activation and
    // then runs just before OnEnable.
    EXPECT_TRUE(calls.empty());
    o->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(KernelTest, DestroyDisablesAtOnceAndRemovesAtEndOfFrame) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent->GetTransform());
    Recorder* r = child->AddComponent<Recorder>();
    // Ref tests false once its target has been removed, which a raw pointer could not tell.
    Ref<Recorder> ref(r);
    engine.Step();
    calls.clear();
    Destroy(parent);
    // Destroying the parent disables the child's components at once, and lookup by name stops
    // finding it, though the object itself stays until the frame ends.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnDisable"}));
    EXPECT_TRUE(ref) << "readable until the end of the frame";
    EXPECT_EQ(GameObject::Find("Child"), nullptr);
    engine.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(calls.back(), "r.OnDestroy");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("r.Update")), 0);
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0);
}

TEST_F(KernelTest, DestroyInsideUpdateKeepsOtherComponentsRunning) {
    struct Killer : Component {
        GameObject* victim = nullptr;
        // The test runs a single frame, so the pointer is not used again after the victim has been
        // removed.
        void Update() override { Destroy(victim); }
    };
    GameObject* victim = GameObject::Create("Victim");
    victim->AddComponent<Recorder>()->tag = "victim";
    GameObject* k = GameObject::Create("Killer");
    k->AddComponent<Killer>()->victim = victim;
    // Sits on the killer's own object, after Killer, so its Update comes later in the same frame
    // as the destruction.
    k->AddComponent<Recorder>()->tag = "after";
    engine.Step();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "after.Update"), calls.end());
    EXPECT_EQ(engine.GetScene().ObjectCount(), 1);
}

// Destroyed objects leave their slots empty until the destruction is over; the survivors keep
// their creation order for the frame's steps, whether the dead went one by one, with a parent
// that was itself queued, or immediately.
TEST_F(KernelTest, ManyDestroyedObjectsLeaveTheRestInCreationOrder) {
    GameObject* parent = GameObject::Create("Parent");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 200; ++i) {
        // Odd kids go under the parent and even ones stay at the root, so destroying the parent
        // takes exactly 100 kids with it.
        GameObject* o = GameObject::Create("Kid" + std::to_string(i), i % 2 ? parent->GetTransform() : nullptr);
        o->AddComponent<Recorder>()->tag = std::to_string(i);
        kids.push_back(o);
    }
    engine.Step();
    for (int i = 1; i < 200; i += 4) Destroy(kids[i]);  // queued on their own, then with the parent
    Destroy(parent);
    engine.GetScene().DestroyImmediate(kids[0]);
    // 200 kids and the parent make 201; only kid 0, destroyed immediately, has left.
    EXPECT_EQ(engine.GetScene().ObjectCount(), 200);  // all but the first until the end of the frame
    calls.clear();
    engine.Step();
    // The parent and its 100 odd kids are now gone too: 200 - 101 = 99. The 50 queued twice are
    // removed only once.
    EXPECT_EQ(engine.GetScene().ObjectCount(), 99);
    calls.clear();
    engine.Step();
    std::vector<std::string> updates;
    // The dot in the suffix matters: "2.FixedUpdate" and "2.LateUpdate" end in "Update" as well
    // but must not be counted.
    for (const std::string& c : calls)
        if (c.size() > 7 && c.compare(c.size() - 7, 7, ".Update") == 0) updates.push_back(c);
    ASSERT_EQ(updates.size(), 99u);
    // The survivors are kids 2, 4, up to 198, so entry 0 must be "2.Update" and entry 98
    // "198.Update".
    for (size_t k = 0; k < updates.size(); ++k) EXPECT_EQ(updates[k], std::to_string(2 * (k + 1)) + ".Update");
    EXPECT_EQ(GameObject::Find("Kid100"), kids[100]);
    EXPECT_EQ(GameObject::Find("Kid3"), nullptr);
}

TEST_F(KernelTest, TransformsFollowTheirParent) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent->GetTransform());
    child->GetTransform()->SetLocalPosition({0, 0, 1});
    parent->GetTransform()->SetPosition({1, 2, 3});
    parent->GetTransform()->SetRotation(Quat::Euler(0, 90, 0));
    parent->GetTransform()->SetLocalScale(2);
    // The child's offset of 1 along z doubles to 2 by scale, turns to +x by the yaw, and is added
    // to (1, 2, 3).
    EXPECT_TRUE(Vec::Approximately(child->GetTransform()->Position(), {3, 2, 3}, 1e-4f));
    EXPECT_TRUE(Vec::Approximately(child->GetTransform()->Forward(), {1, 0, 0}, 1e-5f));
    EXPECT_TRUE(Vec::Approximately(child->GetTransform()->LossyScale(), {2, 2, 2}));
    // Re-parenting to the root keeps the world placement.
    child->GetTransform()->SetParent(nullptr);
    EXPECT_TRUE(Vec::Approximately(child->GetTransform()->Position(), {3, 2, 3}, 1e-4f));
    EXPECT_EQ(parent->GetTransform()->Find("Child"), nullptr);
}

// Guards against stale world values: a leaf read once must still notice a later change to itself,
// to any ancestor or to the chain of parents.
TEST_F(KernelTest, WorldRotationAndScaleFollowEveryAncestorChangeAfterBeingRead) {
    Transform* root = GameObject::Create("Root")->GetTransform();
    Transform* mid = GameObject::Create("Mid", root)->GetTransform();
    Transform* leaf = GameObject::Create("Leaf", mid)->GetTransform();
    Transform* other = GameObject::Create("Other")->GetTransform();
    other->SetRotation(Quat::Euler(0, 0, 90));
    other->SetLocalScale(Vector3(1, 3, 1));
    mid->SetLocalRotation(Quat::Euler(0, 45, 0));
    // Each change comes after the leaf's world values were read once.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes run in this order and build on one another. SetParent with false keeps the local
    // values, so the world placement jumps; with true it keeps the world placement.
    const std::vector<Change> changes = {
        {"root turns", [&] { root->SetRotation(Quat::Euler(0, 90, 0)); }},
        {"root scales", [&] { root->SetLocalScale(2); }},
        {"mid turns", [&] { mid->SetLocalEulerAngles(Vector3(30, 0, 0)); }},
        {"leaf turns", [&] { leaf->SetLocalRotation(Quat::Euler(0, 0, 15)); }},
        {"mid moves to another parent", [&] { mid->SetParent(other, false); }},
        {"mid moves back, keeping its place", [&] { mid->SetParent(root, true); }},
    };
    for (const Change& c : changes) {
        (void)leaf->Rotation();
        (void)leaf->LossyScale();
        c.apply();
        Quaternion expected = leaf->LocalRotation();
        Vector3 scale = leaf->LocalScale();
        // Works out the expected values afresh from local ones, walking up to the root. Each
        // parent's rotation goes on the left, and scales multiply per axis.
        for (const Transform* t = leaf->Parent(); t; t = t->Parent()) {
            expected = glm::normalize(t->LocalRotation() * expected);
            scale *= t->LocalScale();
        }
        Vector3 forward = expected * Vec3::Forward;
        EXPECT_TRUE(Vec::Approximately(leaf->Forward(), forward, 1e-5f)) << c.what;
        EXPECT_TRUE(Vec::Approximately(leaf->LossyScale(), scale, 1e-5f)) << c.what;
        EXPECT_TRUE(Vec::Approximately(leaf->TransformDirection(Vec3::Up), expected * Vec3::Up, 1e-5f)) << c.what;
    }
}

// ---- routines ----------------------------------------------------------------------------

class Runner : public Component {
public:
    // Kept per component, so it holds only what this Runner's routines reached.
    std::vector<std::string> log;
    Routine Scaled(float s) {
        log.push_back("begin");
        co_await WaitForSeconds(s);
        log.push_back("scaled");
    }
    Routine Real(float s) {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real");
    }
    // Logs nothing before its first wait, so an empty log after starting it shows that NextFrame
    // really suspends.
    Routine Frames() {
        co_await NextFrame();
        log.push_back("frame1");
        co_await NextFrame();
        log.push_back("frame2");
    }
};

TEST_F(KernelTest, RoutineFirstStepRunsInsideStart) {
    Runner* r = GameObject::Create("R")->AddComponent<Runner>();
    r->StartRoutine(r->Scaled(0.5f));
    // "begin" is there without any engine step: StartRoutine runs the body up to its first wait.
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
}

TEST_F(KernelTest, ScaledWaitsStopAtTimeScaleZeroAndRealTimeWaitsGoOn) {
    Runner* r = GameObject::Create("R")->AddComponent<Runner>();
    Time::SetTimeScale(0);
    r->StartRoutine(r->Scaled(0.5f));
    r->StartRoutine(r->Real(0.5f));
    engine.RunSeconds(1.0);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "real"}));
    Time::SetTimeScale(1);
    // The second at scale zero counted for nothing, so 0.45 s is still short of 0.5; the next 0.1
    // s brings it to 0.55.
    engine.RunSeconds(0.45);
    EXPECT_EQ(r->log.size(), 2u);
    engine.RunSeconds(0.1);
    EXPECT_EQ(r->log.back(), "scaled");
}

TEST_F(KernelTest, NextFrameResumesOncePerFrame) {
    Runner* r = GameObject::Create("R")->AddComponent<Runner>();
    r->StartRoutine(r->Frames());
    EXPECT_TRUE(r->log.empty());
    engine.Step();
    EXPECT_EQ(r->log, (std::vector<std::string>{"frame1"}));
    engine.Step();
    EXPECT_EQ(r->log, (std::vector<std::string>{"frame1", "frame2"}));
}

TEST_F(KernelTest, WaitWhileIsTestedOncePerFrame) {
    struct Waiter : Component {
        int tests = 0;
        bool done = false;
        Routine Run() {
            // The test yields true for 1 and 2 and false for 3, so the third frame resumes the
            // routine. StartRoutine itself must not run the test, or two frames would be enough.
            co_await WaitWhile([this] { return ++tests < 3; });
            done = true;
        }
    };
    Waiter* w = GameObject::Create("W")->AddComponent<Waiter>();
    w->StartRoutine(w->Run());
    engine.Step();
    engine.Step();
    EXPECT_FALSE(w->done);
    engine.Step();
    EXPECT_TRUE(w->done);
    EXPECT_EQ(w->tests, 3);
}

TEST_F(KernelTest, RoutinesEndWhenTheOwnerIsDisabledDestroyedOrStopped) {
    GameObject* o = GameObject::Create("R");
    Runner* r = o->AddComponent<Runner>();
    RoutineHandle h = r->StartRoutine(r->Scaled(0.1f));
    Scene& scene = engine.GetScene();
    EXPECT_TRUE(scene.Routines().IsRunning(h));
    o->SetActive(false);
    EXPECT_FALSE(scene.Routines().IsRunning(h));
    o->SetActive(true);
    // Switching the owner back on does not revive the old routine, so a new one is started to try
    // StopRoutine.
    h = r->StartRoutine(r->Scaled(0.1f));
    r->StopRoutine(h);
    EXPECT_FALSE(scene.Routines().IsRunning(h));
    r->StartRoutine(r->Scaled(0.1f));
    Destroy(o);
    engine.RunSeconds(0.5);
    // Count covers the whole scene, so zero also shows that the routines ended earlier left
    // nothing behind.
    EXPECT_EQ(scene.Routines().Count(), 0);
}
}  // namespace
