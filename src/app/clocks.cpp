#include "app/clocks.h"

#include <cmath>

namespace {
// The menus' moving parts (the disk, the blinking marks) move this many times a second:
// slow as they are, each move is a few pixels, and the frames between them show the
// same picture, so they are not drawn or presented at all.
constexpr double movingPartsPerSecond = 12.0;
}  // namespace

void GameClocks::StartFrame(double now)
{
    if (fixedFrameTime > 0.0f) fixedClock += fixedFrameTime;
    frameSeconds = updatedAt > 0.0 ? static_cast<float>(now - updatedAt) : 0.0f;
    updatedAt = now;
}

int64_t GameClocks::MovingPartsTick(double now) const
{
    double t = fixedFrameTime > 0.0f ? static_cast<double>(fixedClock) : now;
    return static_cast<int64_t>(std::floor(t * movingPartsPerSecond));
}

float GameClocks::ScreenTime(double now) const
{
    return static_cast<float>(static_cast<double>(MovingPartsTick(now)) / movingPartsPerSecond);
}

float GameClocks::SceneTime(double now, float runClock) const
{
    if (fixedFrameTime > 0.0f) return runClock;
    return static_cast<float>(sceneClock.Read(now));
}

void GameClocks::FreezeSceneAt(float time)
{
    sceneClock = PausableClock();
    sceneClock.Pause(time);
}
