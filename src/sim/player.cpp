#include "sim/player.h"

#include "sim/score_math.h"

#include "raymath.h"

#include <cmath>

namespace {

constexpr float maxFrameTime = 0.05f;      // longer frames count as this for motion
constexpr float mouseDeltaLimit = 80.0f;   // pixels per frame
constexpr float boundRadius = 5.4f;        // collision centre stays this close to the axis
constexpr float collisionDrop = 0.5f;      // collision centre lies this far below the offset
constexpr float mouseTiltGain = 0.12f;     // per pixel of mouse motion
constexpr float tiltLimit = 0.28f;         // radians at full tilt input
constexpr float tiltRate = 10.0f;          // per second
constexpr float rollArrivedEpsilon = 0.05f;
constexpr float rollRetriggerEpsilon = 0.1f;
constexpr float fullTurn = 6.2831855f;

constexpr float shipAheadDistance = 3.0f;
constexpr float shipDropBelowCamera = 0.5f;

float Clamp1(float v, float limit) { return fminf(fmaxf(v, -limit), limit); }

}  // namespace

Vector3 ShipWorldPosition(Camera3D camera) {
    Vector3 forward = Vector3Normalize(Vector3Subtract(camera.target, camera.position));
    Vector3 ship = Vector3Add(camera.position, Vector3Scale(forward, shipAheadDistance));
    // Down in world y, not along the camera's rolled up vector.
    ship.y -= shipDropBelowCamera;
    return ship;
}

void Player::ResetPosition() {
    position = {0.0f, 0.0f};
    velocity = {0.0f, 0.0f};
    bankTilt = 0.0f;
    pitchTilt = 0.0f;
    rollAngle = 0.0f;
    rollTarget = 0.0f;
}

void Player::Fly(float frameTime, FlightKeys keys, Vector2 mouseDelta, bool invertY,
                 float sensitivity) {
    float dt = fminf(frameTime, maxFrameTime);

    // Arrows and letters add up; the sum is then kept within unit length.
    float ix = 0.0f;
    float iy = 0.0f;
    if (keys.left) ix -= 1.0f;
    if (keys.a) ix -= 1.0f;
    if (keys.right) ix += 1.0f;
    if (keys.d) ix += 1.0f;
    if (keys.up) iy += 1.0f;
    if (keys.w) iy += 1.0f;
    if (keys.down) iy -= 1.0f;
    if (keys.s) iy -= 1.0f;
    ix += keys.pad.x;
    iy += keys.pad.y;
    float inputLength = sqrtf(ix * ix + iy * iy);
    if (inputLength > 1.0f) {
        ix /= inputLength;
        iy /= inputLength;
    }

    float mx = Clamp1(mouseDelta.x, mouseDeltaLimit);
    float my = Clamp1(mouseDelta.y, mouseDeltaLimit);
    // Screen y grows downward, so by default a downward move lowers the ship.
    float ySign = invertY ? 1.0f : -1.0f;

    float k = 1.0f - ScoreExp(-responsiveness * dt);
    velocity.x += (ix * maxSpeed - velocity.x) * k;
    velocity.y += (iy * maxSpeed - velocity.y) * k;

    // The mouse moves the ship by a distance per frame, whatever the frame time.
    float m = sensitivity * mouseScale;
    position.x += velocity.x * dt + mx * m;
    position.y += velocity.y * dt + my * m * ySign;

    float dx = position.x;
    float dy = position.y - collisionDrop;
    float d = sqrtf(dx * dx + dy * dy);
    if (d > boundRadius) {
        Vector2 n = {dx / d, dy / d};
        position = {n.x * boundRadius, n.y * boundRadius + collisionDrop};
        // Only the outward speed is taken: the ship slides along the wall.
        float outward = velocity.x * n.x + velocity.y * n.y;
        if (outward > 0.0f) {
            velocity.x -= n.x * outward;
            velocity.y -= n.y * outward;
        }
    }

    float bankInput = Clamp1(mx * mouseTiltGain + velocity.x / maxSpeed, 1.0f);
    float pitchInput = -Clamp1(my * ySign * mouseTiltGain + velocity.y / maxSpeed, 1.0f);
    float k2 = 1.0f - ScoreExp(-tiltRate * dt);
    bankTilt += (bankInput * tiltLimit - bankTilt) * k2;
    pitchTilt += (pitchInput * tiltLimit - pitchTilt) * k2;

    if (fabsf(rollTarget - rollAngle) > rollArrivedEpsilon) {
        float step = rollSpeed * dt;
        if (rollTarget > rollAngle) {
            rollAngle += step;
            if (rollAngle >= rollTarget) rollAngle = rollTarget;
        } else {
            rollAngle -= step;
            if (rollAngle <= rollTarget) rollAngle = rollTarget;
        }
    } else {
        // A full turn looks like none, so snapping back to idle is invisible.
        rollAngle = 0.0f;
        rollTarget = 0.0f;
    }
}

void Player::TriggerBarrelRoll() {
    if (!(fabsf(rollTarget - rollAngle) < rollRetriggerEpsilon)) return;
    rollAngle = 0.0f;
    rollTarget = cosmetic.Range(0, 1) == 0 ? fullTurn : -fullTurn;
}
