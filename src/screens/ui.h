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

// The box a text drawn at (x, y) covers: its measured width, its size high.
PixelBox TextBox(const char* text, int x, int y, int size, TextWidthFn measure);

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
constexpr Color refusedText = {255, 120, 150, 230};  // what the board refused or could not do

Color WithAlpha(Color c, int alpha);
void DrawTextCentred(const char* text, int centreX, int y, int size, Color color);
// Draws an em dash as a line, where the default font would show "?".
void DrawTextWithDash(const char* text, int x, int y, int size, Color color);

// An alpha that swings between base and base + swing, rate radians a second.
int BlinkAlpha(float t, float rate, float swing, float base);

// The frame of the setup and board pages: a status bar, a title with its shadow and its
// rule, and a panel centred under them, the window's panelShare wide.
struct PanelPage {
    int titleY = 0;
    int titleSize = 0;
    int ruleY = 0;
    int panelX = 0;
    int panelY = 0;  // panelGap below the rule
    int panelWidth = 0;
    int panelHeight = 0;  // the page's own, set by its layout
    int headerY = 0;      // the panel's column headers
};
PanelPage ComputePanelPage(float scale, int w, int h, float panelShare, int panelGap);
// The row at rowY's highlight and mouse box in the panel, rows rowPitch apart.
PixelBox PanelRowBox(const PanelPage& page, int rowY, int rowPitch, float scale);
// The status bar with barLeft at its left and barRight at its right, the title, its
// rule and the empty panel.
void DrawPanelPage(const PanelPage& page, const char* barLeft, const char* barRight, const char* title, float scale,
                   int w);

struct ShellInput;
// Whether this frame's click or tap landed in box.
bool ClickedIn(const ShellInput& input, PixelBox box);
// Up and down move the highlight through count entries, wrapping at both ends; each
// move is one select sound, which is returned.
int StepHighlight(int& index, int count, const ShellInput& input);
