// The exhaust trail, a look the renderer keeps of its own: its cubes' ageing and
// birth, how it follows a run's steps, and that however often a run is drawn it
// flies and rolls as its record says.

#include "render/exhaust_trail.h"

#include "run_pilot.h"
#include "sim/replay.h"
#include "sim/run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

ExhaustParticle Particle(float life, float tag)
{
    ExhaustParticle p = {};
    p.position = {0.0f, 0.0f, 0.0f};
    p.velocity = {1.0f, 2.0f, -4.0f};
    p.life = life;
    p.maxLife = 0.4f;
    p.size = tag;  // identifies the particle after the shuffle of removal
    return p;
}

}  // namespace

TEST(ExhaustTrail, StartsEmpty)
{
    ExhaustTrail trail;
    EXPECT_TRUE(trail.particles.empty());
}

TEST(ExhaustTrail, DeadParticlesAreSwappedOutAndEachIsAgedOnce)
{
    ExhaustTrail p;
    // Tags 0 … 4; those with 0.05 s or less to live die this step.
    const float lives[] = {0.05f, 0.5f, 0.02f, 0.3f, 0.04f};
    for (int i = 0; i < 5; i++) p.particles.push_back(Particle(lives[i], static_cast<float>(i)));
    p.Age(0.05f);
    // Walking backward: tag 4 dies, tag 2 takes tag 3 (already aged), tag 0 takes it in turn.
    ASSERT_EQ(p.particles.size(), 2u);
    EXPECT_EQ(p.particles[0].size, 3.0f);
    EXPECT_EQ(p.particles[1].size, 1.0f);
    EXPECT_NEAR(p.particles[0].life, 0.25f, 1e-6f);
    EXPECT_NEAR(p.particles[1].life, 0.45f, 1e-6f);
    for (const ExhaustParticle& e : p.particles) {
        EXPECT_NEAR(e.position.x, 0.05f, 1e-6f);
        EXPECT_NEAR(e.position.y, 0.1f, 1e-6f);
        EXPECT_NEAR(e.position.z, -0.2f, 1e-6f);
        EXPECT_EQ(e.maxLife, 0.4f);
    }

    p.Age(1.0f);
    EXPECT_TRUE(p.particles.empty());
    p.Age(0.05f);  // nothing to do on an empty array
    EXPECT_TRUE(p.particles.empty());
}

TEST(ExhaustTrail, SpawnDrawsSevenValuesPerParticleInOrder)
{
    const Vector3 origin = {1.0f, 2.0f, 3.0f};
    const Vector3 direction = {0.6f, 0.0f, -0.8f};
    ExhaustTrail p;
    p.random.Seed(77);
    p.particles.push_back(Particle(0.3f, 9.0f));
    p.Emit(origin, direction);
    ASSERT_EQ(p.particles.size(), 4u);
    EXPECT_EQ(p.particles[0].size, 9.0f);  // appended after what was there

    RunRandom same(77);
    for (int i = 1; i <= 3; i++) {
        SCOPED_TRACE(i);
        float ox = same.Range(-5, 5) / 100.0f;
        float oy = same.Range(-5, 5) / 100.0f;
        float speed = same.Range(20, 50) / 10.0f;
        float jx = same.Range(-15, 15) / 10.0f;
        float jy = same.Range(-15, 15) / 10.0f;
        float life = same.Range(15, 40) / 100.0f;
        float size = same.Range(2, 6) / 100.0f;
        const ExhaustParticle& e = p.particles[i];
        EXPECT_FLOAT_EQ(e.position.x, origin.x + ox);
        EXPECT_FLOAT_EQ(e.position.y, origin.y + oy);
        EXPECT_FLOAT_EQ(e.position.z, origin.z);
        EXPECT_FLOAT_EQ(e.velocity.x, jx - speed * direction.x);
        EXPECT_FLOAT_EQ(e.velocity.y, jy - speed * direction.y);
        EXPECT_FLOAT_EQ(e.velocity.z, -speed * direction.z);
        EXPECT_FLOAT_EQ(e.life, life);
        EXPECT_FLOAT_EQ(e.maxLife, life);
        EXPECT_FLOAT_EQ(e.size, size);
    }
}

TEST(ExhaustTrail, SpawnedParticlesStayInTheirRanges)
{
    ExhaustTrail p;
    const Vector3 forward = {0.0f, 0.0f, -1.0f};
    for (int i = 0; i < 300; i++) p.Emit({0.0f, 0.0f, 0.0f}, forward);
    ASSERT_EQ(p.particles.size(), 900u);
    float minSpeed = 10.0f;
    float maxSpeed = 0.0f;
    for (const ExhaustParticle& e : p.particles) {
        EXPECT_LE(std::fabs(e.position.x), 0.05f + 1e-6f);
        EXPECT_LE(std::fabs(e.position.y), 0.05f + 1e-6f);
        EXPECT_LE(std::fabs(e.velocity.x), 1.5f + 1e-6f);
        EXPECT_LE(std::fabs(e.velocity.y), 1.5f + 1e-6f);
        EXPECT_GE(e.life, 0.15f - 1e-6f);
        EXPECT_LE(e.life, 0.40f + 1e-6f);
        EXPECT_GE(e.size, 0.02f - 1e-6f);
        EXPECT_LE(e.size, 0.06f + 1e-6f);
        minSpeed = std::fmin(minSpeed, e.velocity.z);
        maxSpeed = std::fmax(maxSpeed, e.velocity.z);
    }
    // Backward, against the forward direction, at 2 … 5 units per second.
    EXPECT_NEAR(minSpeed, 2.0f, 1e-6f);
    EXPECT_NEAR(maxSpeed, 5.0f, 1e-6f);
}

TEST(ExhaustTrail, FollowingARunAgesByItsStepsThenEmitsThree)
{
    RunState run;
    StartRun(run, 7);
    ExhaustTrail trail;
    trail.Follow(run);  // the run's first frame, before its first step
    ASSERT_EQ(trail.particles.size(), 3u);
    const ExhaustParticle first = trail.particles[0];
    EXPECT_EQ(first.life, first.maxLife) << "a new cube is drawn once where it was born";

    // A frame that ran no step emits and ages nothing.
    trail.Follow(run);
    ASSERT_EQ(trail.particles.size(), 6u);
    EXPECT_EQ(trail.particles[0].life, first.life);

    // Two steps in one frame age every cube by two steps, one after the other.
    for (int i = 0; i < 2; i++) StepRun(run, StepInput{}, false, 1.0f);
    trail.Follow(run);
    ASSERT_EQ(trail.particles.size(), 9u);
    ExhaustTrail byHand;
    byHand.particles.push_back(first);
    byHand.Age(stepSeconds);
    byHand.Age(stepSeconds);
    EXPECT_EQ(trail.particles[0].life, byHand.particles[0].life);
    EXPECT_EQ(trail.particles[0].position.z, byHand.particles[0].position.z);

    // Many steps between two draws (a slow frame): the old cubes die out.
    for (int i = 0; i < 30; i++) StepRun(run, StepInput{}, false, 1.0f);
    trail.Follow(run);
    EXPECT_EQ(trail.particles.size(), 3u) << "0.5 s outlives every cube";
}

TEST(ExhaustTrail, ANewRunStartsItsStreamAgainAndTheOldCubesAgeOut)
{
    RunState run;
    ExhaustTrail trail;
    StartRun(run, 99);
    for (int i = 0; i < 20; i++) StepRun(run, StepInput{}, false, 1.0f);
    trail.Follow(run);
    const std::vector<ExhaustParticle> left = trail.particles;

    // The same seed again: the stream is the one the first run's first frame had.
    StartRun(run, 99);
    ExhaustTrail fresh;
    fresh.Follow(run);
    trail.Follow(run);
    ASSERT_EQ(trail.particles.size(), left.size() + 3);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(trail.particles[left.size() + i].position.x, fresh.particles[i].position.x);
        EXPECT_EQ(trail.particles[left.size() + i].life, fresh.particles[i].life);
    }
    // What the last run left was not aged by the restart, and ages with the new steps.
    EXPECT_EQ(trail.particles[0].life, left[0].life);
    StepRun(run, StepInput{}, false, 1.0f);
    trail.Follow(run);
    EXPECT_FLOAT_EQ(trail.particles[0].life, left[0].life - stepSeconds);
}

namespace {

// The way each gate pass rolled the ship, "+" or "-", with the run drawn at a frame
// rate (0: never drawn): frames of that length are turned into steps by the game's
// own StepClock, and each frame the trail follows the run, as Game::Draw3DScene does.
std::string RollsDrawnAt(const Replay& replay, double framesPerSecond, int& frames)
{
    RunState run;
    StartRun(run, replay.seed);
    ExhaustTrail trail;
    StepClock clock;
    std::string rolls;
    size_t next = 0;
    frames = 0;
    while (next < replay.steps.size() && !run.detected) {
        int steps = framesPerSecond > 0.0 ? clock.Advance(1.0 / framesPerSecond) : 1;
        for (int i = 0; i < steps && next < replay.steps.size() && !run.detected; i++) {
            float before = run.player.rollTarget;
            StepOutcome outcome = StepRun(run, replay.steps[next++], replay.invertY, replay.sensitivity);
            // A pass starts a roll unless one is still under way.
            if (outcome.passed > 0 && run.player.rollTarget != before && run.player.rollTarget != 0.0f)
                rolls += run.player.rollTarget > 0.0f ? '+' : '-';
        }
        if (framesPerSecond > 0.0) {
            trail.Follow(run);
            frames++;
        }
    }
    return rolls;
}

}  // namespace

TEST(ExhaustTrail, ARunRollsTheSameHoweverOftenItIsDrawn)
{
    const Replay replay = FlyAndRecord(42);
    ASSERT_GE(replay.sectors, 20) << "the pilot flies enough gates to roll at";
    int frames = 0;
    const std::string undrawn = RollsDrawnAt(replay, 0.0, frames);
    ASSERT_GE(undrawn.size(), 15u) << undrawn;
    EXPECT_NE(undrawn.find('+'), std::string::npos) << undrawn;
    EXPECT_NE(undrawn.find('-'), std::string::npos) << undrawn;
    struct Case {
        double framesPerSecond;
        const char* what;
    } cases[] = {
        {120.0, "two draws a step"},
        {60.0, "one draw a step"},
        {30.0, "a draw every two steps"},
        {7.0, "a draw every eight or nine steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RollsDrawnAt(replay, c.framesPerSecond, frames), undrawn);
        EXPECT_GT(frames, 0);
    }
    // And as the check without a window plays it, which draws nothing at all.
    EXPECT_TRUE(VerifyReplay(replay).reproduced);
}
