/*
 * Polls the arrow keys and WASD into separate flags, leaving them unmerged.
 */
#include "app/input.h"

#include "raylib.h"

FlightKeys ReadFlightKeys()
{
    FlightKeys keys;
    // IsKeyDown stays true while a key is held; IsKeyPressed would report one frame only.
    keys.left = IsKeyDown(KEY_LEFT);
    keys.right = IsKeyDown(KEY_RIGHT);
    keys.up = IsKeyDown(KEY_UP);
    keys.down = IsKeyDown(KEY_DOWN);
    keys.a = IsKeyDown(KEY_A);
    keys.d = IsKeyDown(KEY_D);
    keys.w = IsKeyDown(KEY_W);
    keys.s = IsKeyDown(KEY_S);
    return keys;
}

