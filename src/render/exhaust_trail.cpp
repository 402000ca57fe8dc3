#include "render/exhaust_trail.h"

#include "sim/player.h"

#include "raymath.h"

namespace {

constexpr int cubesPerFrame = 3;
// About 50 cubes live at a time and never more than ~75 at 60 fps, so the stream
// does not allocate during play.
constexpr size_t reservedCubes = 256;

// A run's exhaust starts from its seed, apart from the run's own generators.
uint32_t ExhaustSeed(uint32_t runSeed)
{
    return runSeed ^ 0x9E3779B9u;
}

}  // namespace

ExhaustLook ExhaustParticleLook(const ExhaustParticle& particle)
{
    float r = particle.life / particle.maxLife;
    ExhaustLook look = {};
    look.edge = (r * 0.5f + 0.5f) * particle.size;
    unsigned char alpha = static_cast<unsigned char>(static_cast<int>(r * 200.0f));
    if (r > 0.7f) {
        look.color = {240, 230, 210, alpha};
    } else if (r > 0.4f) {
        look.color = {210, 195, 170, alpha};
    } else {
        look.color = {180, 165, 145, alpha};
    }
    return look;
}

ExhaustTrail::ExhaustTrail()
{
    particles.reserve(reservedCubes);
}

void ExhaustTrail::Follow(const RunState& run)
{
    if (followedSteps < 0 || run.steps < followedSteps) {
        followedSteps = 0;
        random.Seed(ExhaustSeed(run.seed));
    }
    // Step by step, as the flight step aged them, so a frame's cubes are where one
    // step after another would have put them.
    for (; followedSteps < run.steps; followedSteps++) Age(stepSeconds);
    EmitAt(run.camera);
}

void ExhaustTrail::Age(float dt)
{
    // Backward walk, so the last element swapped into a dead slot was already aged.
    for (int i = static_cast<int>(particles.size()) - 1; i >= 0; i--) {
        ExhaustParticle& p = particles[i];
        p.position = Vector3Add(p.position, Vector3Scale(p.velocity, dt));
        p.life -= dt;
        if (p.life <= 0.0f) {
            particles[i] = particles.back();
            particles.pop_back();
        }
    }
}

void ExhaustTrail::Emit(Vector3 origin, Vector3 direction)
{
    for (int n = 0; n < cubesPerFrame; n++) {
        // Seven draws per particle, always in this order.
        float ox = random.Range(-5, 5) / 100.0f;
        float oy = random.Range(-5, 5) / 100.0f;
        float speed = random.Range(20, 50) / 10.0f;
        float jx = random.Range(-15, 15) / 10.0f;
        float jy = random.Range(-15, 15) / 10.0f;
        float life = random.Range(15, 40) / 100.0f;
        float size = random.Range(2, 6) / 100.0f;
        ExhaustParticle p = {};
        p.position = {origin.x + ox, origin.y + oy, origin.z};
        p.velocity = {jx - speed * direction.x, jy - speed * direction.y, -speed * direction.z};
        p.life = life;
        p.maxLife = life;
        p.size = size;
        particles.push_back(p);
    }
}

void ExhaustTrail::EmitAt(Camera3D camera)
{
    Vector3 forward = Vector3Normalize(Vector3Subtract(camera.target, camera.position));
    Emit(ShipWorldPosition(camera), forward);
}

void ExhaustTrail::Draw() const
{
    for (const ExhaustParticle& p : particles) {
        ExhaustLook look = ExhaustParticleLook(p);
        DrawCube(p.position, look.edge, look.edge, look.edge, look.color);
    }
}
