// A turn from the player's side: the burst timings, the bounces and the ten-contact return,
// the step toward the death line, fire balls from the combo, pickups.
#include "GameplayFixture.h"

#include "gameplay/CannonBallSettings.h"
#include "gameplay/CannonBall.h"
#include "gameplay/Wall.h"
#include "platform/physics/Collider.h"
#include "platform/render/TextMesh.h"

namespace {
// Trace events carry their time in seconds under "t"; the timing checks below compare these values
// instead of counting steps.
double T(const Json& e) { return e["t"].get<double>(); }
}  // namespace

TEST_F(GameplayTest, BurstFiresFiveBallsAtTheShotIntervalThenStepsOnce) {
    LevelData d = Arena();
    // The block stands at x = -3.8, off the straight line that a 90 degree shot follows, so the
    // timings don't depend on hitting it.
    d.blocks = {Block(CubeType::Small, 50, -3.8f, 12)};
    Level* level = Start(d);
    ASSERT_NE(level, nullptr);
    float z0 = level->blocksTransform->Position().z;
    Fire(level, 90);
    ASSERT_TRUE(RunUntilIdle(level));

    auto shots = Events("shot");
    ASSERT_EQ(shots.size(), 5u);
    for (size_t i = 0; i < shots.size(); ++i) {
        // Each shot is measured from the first one, so small delays may not add up: the fifth is
        // due at 4 * 0.3 = 1.2 s and may miss that by one 60 Hz frame at most.
        EXPECT_NEAR(T(shots[i]) - T(shots[0]), 0.3 * static_cast<double>(i), 1.0 / 60 + 1e-6) << i;
        EXPECT_EQ(shots[i]["kind"], "CannonBall");
    }
    auto steps = Events("turn_step");
    ASSERT_EQ(steps.size(), 1u);
    // The level waits for its balls only after the last ball's interval (1.5 s).
    EXPECT_GE(T(steps[0]) - T(shots[0]), 1.5 - 1e-6);
    // Every ball of the burst came back before the step.
    auto returns = Events("ball_return");
    ASSERT_EQ(returns.size(), 5u);
    for (const Json& r : returns) EXPECT_LE(T(r), T(steps[0]));
    EXPECT_NEAR(level->blocksTransform->Position().z, z0 - 1.0f, 1e-4f);
    EXPECT_EQ(level->CurrentCannonBallCount(), 5);
    EXPECT_EQ(CannonOf(level)->cannonBallsCountText->Text(), "x5");
}

TEST_F(GameplayTest, CannonLabelCountsDownDuringTheBurst) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 50, -3.8f, 12)};
    Level* level = Start(d);
    Fire(level, 90);
    // The first ball has already left when Fire returns, so the label starts at four, not five.
    EXPECT_EQ(CannonOf(level)->cannonBallsCountText->Text(), "x4");
    // The other four shots fall at 0.3, 0.6, 0.9 and 1.2 s; 1.35 s is past the last of them.
    engine.RunSeconds(1.35);
    EXPECT_EQ(CannonOf(level)->cannonBallsCountText->Text(), "x0");
}

TEST_F(GameplayTest, BallInAClosedBoxReturnsAtItsTenthContact) {
    LevelData d = Arena();
    d.walls.push_back({Vector3(0, 0, -7.25f), Vector3(10, 2, 0.5f), 0});  // close the near end
    // The death line and the zone before it move far behind the new wall, so that a ball can end
    // its flight only by running out of health.
    d.deathLine = {Vector3(0, 0, -40), Vector3(1, 1, 1), 0};
    d.preDeathZone = {Vector3(0, 0, -40), Vector3(1, 1, 1), 0};
    d.blocks = {Block(CubeType::Small, 50, 0, -20)};  // far outside the box
    Level* level = Start(d);
    // Ten degrees off straight ahead, so the balls also drift sideways as they bounce between the
    // ends.
    Fire(level, 100);
    ASSERT_TRUE(RunUntilIdle(level, 60));

    auto contacts = Events("contact");
    auto returns = Events("ball_return");
    ASSERT_EQ(returns.size(), 5u);
    for (const Json& r : returns) {
        int ball = r["ball"].get<int>();
        std::vector<int> healths;
        // The balls are in flight together and their contacts can interleave in the trace, so each
        // ball's are picked out by its id.
        for (const Json& c : contacts)
            if (c["ball"].get<int>() == ball) {
                EXPECT_EQ(c["kind"], "wall");
                healths.push_back(c["health"].get<int>());
            }
        ASSERT_EQ(healths.size(), 10u) << "ball " << ball;
        // The health logged is what remains after the contact: 9 at the first, 0 at the tenth,
        // which sends the ball back.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(healths[i], 9 - i);
        EXPECT_EQ(r["cause"], "health");
    }
}

// Balls that can neither return nor hit anything (a closed box, endless health) would hold the
// attempt for ever: after a minute of play the attempt is logged and lost, the balls called back.
TEST_F(GameplayTest, AnAttemptWhereNoBallReturnsAndNothingIsHitIsLostAfterAMinute) {
    LevelData d = Arena();
    d.walls.push_back({Vector3(0, 0, -7.25f), Vector3(10, 2, 0.5f), 0});  // close the near end
    d.deathLine = {Vector3(0, 0, -40), Vector3(1, 1, 1), 0};
    d.preDeathZone = {Vector3(0, 0, -40), Vector3(1, 1, 1), 0};
    d.blocks = {Block(CubeType::Small, 50, 0, -20)};  // far outside the box
    for (const char* name : {"CannonBallSettings", "FireBallSettings"})
        CannonBallSettings::Load(name)->health = 1000000;
    Level* level = Start(d);
    Fire(level, 100);
    ASSERT_TRUE(engine.RunUntil([&] { return level->IsResultDecided(); }, 90));
    EXPECT_TRUE(level->isLevelLose);
    auto dead = Events("dead_attempt");
    ASSERT_EQ(dead.size(), 1u);
    EXPECT_GE(dead[0]["t"].get<double>(), Level::DeadAttemptSeconds);
    EXPECT_LT(dead[0]["t"].get<double>(), Level::DeadAttemptSeconds + 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no ball returned and nothing was hit"), 1);
    EXPECT_EQ(Count("ball_return"), 5);  // every ball called back
}

TEST_F(GameplayTest, BallLeavesAWallAtTheMirrorAngleAndKeepsItsSpeed) {
    GameObject* wall = GameObject::Create("Wall");
    wall->SetLayer(GameplayLayers::Wall());
    wall->GetTransform()->SetPosition(Vector3(3, 0, 0));
    wall->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f, 2, 20));
    wall->AddComponent<Wall>();
    GameObject* ballObject = Instantiate(TemplateRef("CannonBall"), nullptr, Vector3(0), Quat::Identity);
    auto* ball = ballObject->GetComponent<CannonBall>();
    ball->Play(Vec::Normalized(Vector3(1, 0, 1)), nullptr);
    // Stops at the first step that sees the bounce. If none comes within 2 s, x is still positive
    // and the check on v.x below fails.
    engine.RunUntil([&] { return ball->currentVelocity.x < 0; }, 2);
    Vector3 v = ball->currentVelocity;
    EXPECT_NEAR(glm::length(v), 20.0f, 1e-3f);
    // At speed 20 along the diagonal each component is about 14.14; the wall faces x, so only x
    // changes sign.
    EXPECT_NEAR(v.x, -20.0f / std::sqrt(2.0f), 0.02f);
    EXPECT_NEAR(v.z, 20.0f / std::sqrt(2.0f), 0.02f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_EQ(ball->Health(), 9);
    // The ball stopped at the wall's face instead of passing into it.
    EXPECT_LT(ballObject->GetTransform()->Position().x, 3.0f);
}

TEST_F(GameplayTest, ComboTurnsIntoFireBallsForTheNextBurstOnly) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 50, -3.8f, 12)};
    Level* level = Start(d);
    Fire(level, 90);
    // Set while the burst is in flight, because the end of the turn converts the combo: 25 becomes
    // two fire balls and the combo returns to 0.
    level->comboSystem->SetComboValue(25);  // as if the burst had touched 25 blocks
    ASSERT_TRUE(RunUntilIdle(level));
    EXPECT_EQ(level->fireBallCount, 2);
    EXPECT_EQ(level->comboSystem->ComboValue(), 0);
    auto combos = Events("combo");
    ASSERT_FALSE(combos.empty());
    EXPECT_EQ(combos.back()["previous"], 25);
    EXPECT_EQ(combos.back()["current"], 0);

    // Without clearing, Events would also return the first burst's five shots.
    trace.lines.clear();
    Fire(level, 90);
    ASSERT_TRUE(RunUntilIdle(level));
    auto shots = Events("shot");
    ASSERT_EQ(shots.size(), 5u);
    const char* expected[] = {"FireBall", "FireBall", "CannonBall", "CannonBall", "CannonBall"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shots[i]["kind"], expected[i]) << i;
    // What matters is that no fire ball is left; a counter below zero passes too.
    EXPECT_LE(level->fireBallCount, 0);

    trace.lines.clear();
    Fire(level, 90);
    ASSERT_TRUE(RunUntilIdle(level));
    for (const Json& s : Events("shot")) EXPECT_EQ(s["kind"], "CannonBall");
}

TEST_F(GameplayTest, BlockContactsFeedTheComboOnePerContact) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Large, 999, 0.45f, 6)};
    Level* level = Start(d);
    int scoreChanges = 0;
    level->OnScoreChange.Subscribe([&](int, int) { ++scoreChanges; });
    Fire(level, 92);
    // Stops as soon as the turn is due instead of running until idle, since finishing the turn
    // resets the combo compared below.
    engine.RunUntil([&] { return level->IsNeedTurn(); }, 30);
    int blockContacts = 0;
    for (const Json& c : Events("contact")) blockContacts += c["kind"] == "block" ? 1 : 0;
    // Guards the equalities below, which would also hold at zero if every ball missed.
    EXPECT_GT(blockContacts, 0);
    EXPECT_EQ(level->comboSystem->ComboValue(), blockContacts);
    EXPECT_EQ(scoreChanges, blockContacts);
}

TEST_F(GameplayTest, PickupsAreCollectedOnceByBallsFlyingThrough) {
    LevelData d = Arena();
    d.blocks = {Block(CubeType::Small, 50, -3.8f, 12)};
    // On the line of fire straight ahead (90 degrees): every ball of the burst passes here.
    d.ammo = {{Vector3(0, 0, 0)}, {Vector3(0, 0, 2)}};
    d.coins = {{Vector3(0, 0, 4)}, {Vector3(0, 0, 6)}, {Vector3(0, 0, 8)}};
    Level* level = Start(d);
    Fire(level, 90);
    ASSERT_TRUE(RunUntilIdle(level));

    int ammo = 0, coins = 0;
    // Five balls cross each pickup, yet each may be logged only once. Any kind other than ammo
    // counts as a coin.
    for (const Json& p : Events("pickup")) (p["kind"] == "ammo" ? ammo : coins) += 1;
    EXPECT_EQ(ammo, 2);
    EXPECT_EQ(coins, 3);
    // Five balls plus the two ammo pickups.
    EXPECT_EQ(level->cannonBallCount, 7);
    EXPECT_EQ(level->collectedCoins, 3);
    // Each coin adds 5 to the level's 125, giving 140.
    EXPECT_EQ(level->RewardedCoinsOnLevel(), 125 + 3 * 5);
    // Passing through costs a ball nothing: no contact before the back wall.
    auto contacts = Events("contact");
    ASSERT_FALSE(contacts.empty());
    EXPECT_EQ(contacts[0]["health"], 9);
    // The current burst kept its five balls; the next one has seven.
    EXPECT_EQ(Count("shot"), 5);
    // Drops the first burst's five shots, which would otherwise make the count 12.
    trace.lines.clear();
    Fire(level, 90);
    ASSERT_TRUE(RunUntilIdle(level));
    EXPECT_EQ(Count("shot"), 7);
    EXPECT_EQ(level->CurrentCannonBallCount(), 7);
}
