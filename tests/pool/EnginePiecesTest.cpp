// The engine pieces the pools stand on: asset loading by reference and named messages.
#include "PoolFixture.h"
#include "platform/assets/AssetLoader.h"
#include "platform/scene/Scene.h"

namespace pooltest {
namespace {

class AssetLoaderTest : public PoolTest {};

// Follows one load through its whole life: pending, finished by a frame, instantiated, and
// released. "Crate" is the template that the fixture registers.
TEST_F(AssetLoaderTest, LoadCompletesOnALaterFrame) {
    AssetLoadHandle handle = AssetLoader::LoadAsync(AssetReference("Crate"));
    EXPECT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.Status(), AssetLoadStatus::Loading);
    int calls = 0;
    AssetLoader::OnCompleted(handle, [&](const AssetLoadHandle& h) {
        ++calls;
        EXPECT_EQ(h, handle);
        EXPECT_EQ(h.Status(), AssetLoadStatus::Succeeded);
    });
    // Instantiating too early returns null and logs an error; it does not wait for the load or
    // queue the request.
    EXPECT_EQ(AssetLoader::Instantiate(handle), nullptr) << "not loaded yet";
    EXPECT_EQ(log.Count(LogLevel::Error, "not finished"), 1);
    engine.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handle.IsDone());
    // A callback added after the load has finished runs inside this call, without another Step.
    AssetLoader::OnCompleted(handle, [&](const AssetLoadHandle&) { ++calls; });
    EXPECT_EQ(calls, 2) << "a finished load calls at once";

    GameObject* parent = GameObject::Create("Parent");
    GameObject* crate = AssetLoader::Instantiate(handle, parent->GetTransform());
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->Name(), "Crate");
    EXPECT_EQ(crate->GetTransform()->Parent(), parent->GetTransform());
    EXPECT_EQ(AssetLoader::InstanceCount(), 1);
    // The loader keeps track of the instances it made. Releasing one starts its destruction and
    // forgets it, so a second release returns false, just as for an object made elsewhere.
    EXPECT_TRUE(AssetLoader::ReleaseInstance(crate));
    EXPECT_TRUE(crate->IsDestroying());
    EXPECT_FALSE(AssetLoader::ReleaseInstance(crate)) << "already forgotten";
    EXPECT_FALSE(AssetLoader::ReleaseInstance(parent)) << "not made by the loader: left alone";
    EXPECT_FALSE(parent->IsDestroying());

    // Copies refer to the same load and do not keep it alive: one Release invalidates them all.
    AssetLoadHandle copy = handle;
    AssetLoader::Release(handle);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.Status(), AssetLoadStatus::None);
    EXPECT_EQ(AssetLoader::HandleCount(), 0);
    AssetLoader::Release(copy);  // harmless
}

TEST_F(AssetLoaderTest, HandleReleasedWhileLoadingNeverCompletes) {
    AssetLoadHandle handle = AssetLoader::LoadAsync(AssetReference("Crate"));
    bool called = false;
    AssetLoader::OnCompleted(handle, [&](const AssetLoadHandle&) { called = true; });
    AssetLoader::Release(handle);
    // One frame is enough for a load to finish, so two would expose a completion that is merely
    // late.
    engine.RunFrames(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(AssetLoader::PendingCount(), 0);
}

// Separates two ways to fail. A refused key is invalid from the start and logs an error; a
// well-formed key that names no template is valid and fails without a refusal. In both cases the
// caller gets a handle that ends as Failed and yields no instance.
TEST_F(AssetLoaderTest, OnlyKeysOfThePackagedContentLoad) {
    struct Case {
        const char* key;
        bool refused;
    };
    const Case cases[] = {{"../secrets", true},           {"/etc/passwd", true},   {"levels/../../x", true},
                          {"http://cdn.example/a", true}, {"C:\\assets\\a", true}, {"", true},
                          {"NoSuchTemplate", false}};
    for (const Case& c : cases) {
        // The refusals are counted for each key, so messages from the previous case must go first.
        log.Clear();
        EXPECT_EQ(AssetReference(c.key).RuntimeKeyIsValid(), !c.refused) << c.key;
        AssetLoadHandle h = AssetLoader::LoadAsync(AssetReference(c.key));
        EXPECT_EQ(log.Count(LogLevel::Error, "refused"), c.refused ? 1 : 0) << c.key;
        engine.Step();
        EXPECT_EQ(h.Status(), AssetLoadStatus::Failed) << c.key;
        EXPECT_EQ(AssetLoader::Instantiate(h), nullptr);
        AssetLoader::Release(h);
    }
    EXPECT_TRUE(AssetReference("Crate").RuntimeKeyIsValid());
    // A slash inside a key is allowed; only its form is checked here, nothing is loaded.
    EXPECT_TRUE(AssetReference("fx/Spark").RuntimeKeyIsValid());
}

// Uses no fixture, because PoolTest owns an engine for the whole test and this one needs two in
// succession. The inner block destroys the first before the second is built.
TEST(AssetLoaderRunTest, NewEngineRunStartsWithoutLoads) {
    {
        Engine first;
        // The handle is dropped at once, yet the loader still counts the load: entries go away by
        // Release or with a new engine, not when the handle goes out of scope.
        AssetLoader::LoadAsync(AssetReference("Crate"));
        EXPECT_EQ(AssetLoader::HandleCount(), 1);
    }
    Engine second;
    EXPECT_EQ(AssetLoader::HandleCount(), 0);
    EXPECT_EQ(AssetLoader::PendingCount(), 0);
    Templates::Register("Crate", [](GameObject&) {});
    AssetLoadHandle h = AssetLoader::LoadAsync(AssetReference("Crate"));
    second.Step();
    EXPECT_EQ(h.Status(), AssetLoadStatus::Succeeded) << "the loader follows the new engine";
}

class MessagesTest : public PoolTest {};

// A receiver registered on a base class, reached through the virtual.
class Greeter : public Component {
public:
    virtual void Greet() { said.push_back("Greeter"); }
    std::vector<std::string> said;
};
// Never registered itself; it is reached because it is a Greeter, and the member pointer
// registered for the base calls the override.
class LoudGreeter : public Greeter {
public:
    void Greet() override { said.push_back("LoudGreeter"); }
};

TEST_F(MessagesTest, ReachesEveryReceiverAndNoOtherComponent) {
    Messages::Register<Greeter>("Greet", &Greeter::Greet);
    GameObject* obj = GameObject::Create("Host");
    obj->AddComponent<Bystander>();
    Greeter* plain = obj->AddComponent<Greeter>();
    LoudGreeter* loud = obj->AddComponent<LoudGreeter>();
    obj->SetActive(false);  // inactive objects still receive messages
    // Send returns the number of components it called: both greeters, but not the bystander.
    EXPECT_EQ(Messages::Send(obj, "Greet"), 2);
    EXPECT_EQ(plain->said, std::vector<std::string>{"Greeter"});
    EXPECT_EQ(loud->said, std::vector<std::string>{"LoudGreeter"});
    EXPECT_EQ(Messages::Send(obj, "NoOneListens"), 0);
    EXPECT_EQ(Messages::Send(nullptr, "Greet"), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "missing receivers are no error";

    Messages::Register<Greeter>("Greet", &Greeter::Greet);
    // This counts registrations and not components, so it is 1 although the object holds two
    // greeters.
    EXPECT_EQ(Messages::ReceiverCount("Greet"), 1) << "registering again replaces";
    EXPECT_TRUE(Messages::Unregister<Greeter>("Greet"));
    EXPECT_EQ(Messages::Send(obj, "Greet"), 0);
}

}  // namespace
}  // namespace pooltest
