#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/scene/Scene.h"

namespace {

constexpr int DebrisLayer = 15;

// Pushes its body along x with MovePosition every step, so what it meets is shoved along.
class Pusher : public Component {
public:
    float speed = 1.5f;
    void FixedUpdate() override {
        Rigidbody* body = GetComponent<Rigidbody>();
        body->MovePosition(GetTransform()->Position() + Vector3(speed * Time::FixedDeltaTime(), 0, 0));
    }
};

struct Outcome {
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> debrisPositions;  // the last batch of pieces
    float debrisRestHeight = -1;
    bool rayHitTheFloor = false;
};

// A kinematic pusher shoves a row of loose boxes against a wall for three seconds. With
// `debris`, batches of falling pieces come and go on the far side of the same floor meanwhile.
Outcome Play(bool debris) {
    Engine engine;  // settings back to their defaults
    PhysicsWorld physics(engine);
    Layers::Define(DebrisLayer, "Fx");
    Physics::SetDebrisLayer(DebrisLayer);
    GameObject* floor = MakeBox("Floor", {0, -0.5f, 0}, {200, 1, 200});
    MakeBox("Wall", {7, 1, 0}, {0.5f, 2, 10});
    std::vector<Transform*> watched;
    for (int i = 0; i < 4; ++i) {
        GameObject* box = MakeBox("Loose", {2.0f + 1.05f * float(i), 0.5f, 0.1f * float(i)}, {1, 1, 1});
        box->AddComponent<Rigidbody>();
        watched.push_back(box->GetTransform());
    }
    GameObject* pusher = GameObject::Create("Pusher");
    pusher->GetTransform()->SetPosition({-1, 0.5f, 0.2f});
    pusher->AddComponent<SphereCollider>()->SetRadius(0.5f);
    pusher->AddComponent<Rigidbody>()->SetIsKinematic(true);
    pusher->AddComponent<Pusher>();
    watched.push_back(pusher->GetTransform());

    Outcome out;
    GameObject* keeper = nullptr;
    if (debris) {
        keeper = MakeBox("Piece", {40, 3, 8}, {0.5f, 0.5f, 0.5f});
        keeper->SetLayer(DebrisLayer);
        keeper->AddComponent<Rigidbody>();
    }
    std::vector<GameObject*> batch;
    for (int tick = 0; tick < 12; ++tick) {
        if (debris) {
            for (GameObject* piece : batch) Scene::Current()->Destroy(piece);
            batch.clear();
            for (int k = 0; k < 8; ++k) {
                GameObject* piece = MakeBox("Piece", {30.0f + float(k), 2.0f + 0.1f * float(tick), float(k % 3) - 1},
                                            {0.4f, 0.3f, 0.5f});
                piece->SetLayer(DebrisLayer);
                piece->AddComponent<Rigidbody>()->AddForce({float(k) - 4, 3, 1}, ForceMode::VelocityChange);
                batch.push_back(piece);
            }
        }
        engine.RunSeconds(0.25);
    }
    for (Transform* t : watched) {
        out.positions.push_back(t->Position());
        out.rotations.push_back(t->Rotation());
    }
    for (GameObject* piece : batch) out.debrisPositions.push_back(piece->GetTransform()->Position());
    if (keeper) {
        out.debrisRestHeight = keeper->GetTransform()->Position().y;
        RaycastHit hit;
        out.rayHitTheFloor = Physics::Raycast({40, 10, 8}, {0, -1, 0}, hit, 100, Physics::AllLayers) &&
                             hit.collider == floor->GetComponent<BoxCollider>();
    }
    return out;
}

TEST(DebrisTest, PiecesOnADebrisLayerLeaveTheGameExactlyAsItWas) {
    const Outcome plain = Play(false);
    const Outcome withDebris = Play(true);
    ASSERT_EQ(plain.positions.size(), withDebris.positions.size());
    // The loose boxes were shoved: the scene is not at rest by construction.
    EXPECT_GT(plain.positions[3].x, 5.0f);
    for (size_t i = 0; i < plain.positions.size(); ++i) {
        // Bit for bit: not one float of the game's bodies changes.
        EXPECT_EQ(plain.positions[i], withDebris.positions[i]) << i;
        EXPECT_EQ(plain.rotations[i], withDebris.rotations[i]) << i;
    }
    // Debris still lands on the game's floor, and queries see through it.
    EXPECT_NEAR(withDebris.debrisRestHeight, 0.25f, 0.03f);
    EXPECT_TRUE(withDebris.rayHitTheFloor);
}

// Marches its object on along -z each frame, as a level's contents do while it steps on.
class Marcher : public Component {
public:
    float speed = 2;
    void Update() override { GetTransform()->Translate(Vector3(0, 0, -speed * Time::DeltaTime())); }
};

// Now and then (after the march) wakes one piece and resizes another: the game touches pieces
// their parent has carried on since their step.
class Meddler : public Component {
public:
    Rigidbody* woken = nullptr;
    BoxCollider* resized = nullptr;
    int frame = 0;
    void Update() override {
        if (++frame % 5 != 0) return;
        woken->WakeUp();
        resized->SetSize(frame % 10 == 0 ? Vector3(0.4f, 0.3f, 0.5f) : Vector3(0.4f, 0.3f, 0.45f));
    }
};

// Where three drifting pieces (no gravity) stand after two seconds on a level marching on, and
// where their drift and the march alone put them.
struct Drift {
    std::vector<Vector3> at, expected;
};
Drift DriftOnAMarchingLevel(bool meddle) {
    Engine engine;  // settings back to their defaults
    Physics::SetGravity(Vector3(0));
    PhysicsWorld physics(engine);
    Layers::Define(DebrisLayer, "Fx");
    Physics::SetDebrisLayer(DebrisLayer);
    GameObject* level = GameObject::Create("Level");
    level->AddComponent<Marcher>();
    std::vector<GameObject*> pieces;
    const Vector3 drift[3] = {{1.2f, 0, 0}, {0, 1, 0}, {-1, 0, 1}};  // too fast to fall asleep
    for (int i = 0; i < 3; ++i) {
        GameObject* piece = MakeBox("Piece", {4.0f * float(i), 2, 0}, {0.4f, 0.3f, 0.5f});
        piece->GetTransform()->SetParent(level->GetTransform(), true);
        piece->SetLayer(DebrisLayer);
        piece->AddComponent<Rigidbody>()->AddForce(drift[i], ForceMode::VelocityChange);
        pieces.push_back(piece);
    }
    if (meddle) {
        auto* meddler = GameObject::Create("Meddler")->AddComponent<Meddler>();
        meddler->woken = pieces[0]->GetComponent<Rigidbody>();
        meddler->resized = pieces[1]->GetComponent<BoxCollider>();
    }
    engine.RunSeconds(2);
    Drift out;
    const float moved = float(Time::FixedTime());
    for (int i = 0; i < 3; ++i) {
        out.at.push_back(pieces[size_t(i)]->GetTransform()->Position());
        out.expected.push_back(Vector3(4.0f * float(i), 2, 0) + drift[i] * moved + level->GetTransform()->Position());
    }
    Physics::ResetSettings();
    return out;
}

// Pieces whose parent moves on between their steps follow it, whether or not the game touches
// them meanwhile.
TEST(DebrisTest, PiecesFollowTheLevelThatCarriesThemWhateverTheGameDoesMeanwhile) {
    for (bool meddle : {false, true}) {
        const Drift drift = DriftOnAMarchingLevel(meddle);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_LT(Vec::Distance(drift.at[i], drift.expected[i]), 0.05f) << meddle << " piece " << i;
    }
}

// Writes down the collision events its object gets: "enter|exit self other".
class ContactLog : public Component {
public:
    std::vector<std::string>* log = nullptr;
    void OnCollisionEnter(const Collision& c) override { Write("enter", c); }
    void OnCollisionExit(const Collision& c) override { Write("exit", c); }

private:
    void Write(const char* what, const Collision& c) {
        log->push_back(std::string(what) + " " + GetGameObject()->Name() + " " + c.gameObject->Name());
    }
};

// Ten pieces that meet no other debris land on a floor together; one is then put away while it
// rests there and another lifted off and let fall.
std::vector<std::string> LandingEvents() {
    Engine engine;  // settings back to their defaults
    PhysicsWorld physics(engine);
    Layers::Define(DebrisLayer, "Fx");
    Physics::SetDebrisLayer(DebrisLayer);
    Physics::IgnoreLayerCollision(DebrisLayer, DebrisLayer);
    std::vector<std::string> log;
    GameObject* floor = MakeBox("Floor", {0, -0.5f, 0}, {200, 1, 200});
    floor->AddComponent<ContactLog>()->log = &log;
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 10; ++i) {
        GameObject* piece = MakeBox("P" + std::to_string(i), {2.0f * float(i), 0.3f, 0}, {0.5f, 0.5f, 0.5f});
        piece->SetLayer(DebrisLayer);
        piece->AddComponent<Rigidbody>();
        piece->AddComponent<ContactLog>()->log = &log;
        pieces.push_back(piece);
    }
    engine.RunSeconds(1);
    log.push_back("-");
    pieces[3]->SetActive(false);
    pieces[7]->GetTransform()->SetPosition({14, 3, 0});
    pieces[7]->GetComponent<Rigidbody>()->WakeUp();  // asleep on the floor by now
    engine.RunSeconds(1.5);
    Physics::ResetSettings();
    return log;
}

// Debris contacts come as the game's do: one enter on each side when a piece lands, in the order
// of the colliders, an exit when one is lifted off, none for one put away while touching.
TEST(DebrisTest, PiecesLandingRaiseTheirContactEventsInTheGamesOrder) {
    const std::vector<std::string> events = LandingEvents();
    std::vector<std::string> landing;
    for (int i = 0; i < 10; ++i) {
        landing.push_back("enter Floor P" + std::to_string(i));
        landing.push_back("enter P" + std::to_string(i) + " Floor");
    }
    landing.push_back("-");
    const std::vector<std::string> after = {"exit Floor P7", "exit P7 Floor", "enter Floor P7", "enter P7 Floor"};
    landing.insert(landing.end(), after.begin(), after.end());
    EXPECT_EQ(events, landing);
}

}  // namespace
