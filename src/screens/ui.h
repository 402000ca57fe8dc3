#pragma once
// What every screen shares: the scale rule, the palette, the blink and the highlight
// step, and text drawn centred or with a dash the default font lacks.

#include "raylib.h"
#include "render/partial_redraw.h"

// ---------------------------------------------------------------------------
// Screen layout. Everything scales with the window height (scale = h / 450) and a
// pixel size k is drawn as int(k * scale). Text widths come from raylib's default
// font, which needs a window, so the layouts take them as values or as a measurer.

constexpr float layoutHeight = 450.0f;  // the window height at which scale is 1

// Width in pixels of a text at a font size; MeasureText in the game.
using TextWidthFn = int (*)(const char* text, int fontSize);

// int(k * scale), truncated toward zero.
int ScaledPixels(float k, float scale);

// The screens' palette.
constexpr Color cyan = {0, 220, 255, 255};
constexpr Color barFill = {0, 20, 30, 200};
constexpr Color panelFill = {0, 25, 35, 180};
constexpr Color highlightFill = {0, 220, 255, 28};
constexpr Color highlightLine = {0, 220, 255, 140};
constexpr Color footerText = {80, 120, 140, 180};
constexpr Color bestText = {0, 180, 200, 200};
constexpr Color onValue = {120, 255, 180, 230};
constexpr Color offValue = {120, 120, 140, 200};

Color WithAlpha(Color c, int alpha);
void DrawTextCentred(const char* text, int centreX, int y, int size, Color color);
// Draws an em dash as a line, where the default font would show "?".
void DrawTextWithDash(const char* text, int x, int y, int size, Color color);

// An alpha that swings between base and base + swing, rate radians a second.
int BlinkAlpha(float t, float rate, float swing, float base);

struct ShellInput;
// Up and down move the highlight through count entries, wrapping at both ends; each
// move is one select sound, which is returned.
int StepHighlight(int& index, int count, const ShellInput& input);
