/*
 * Turns a scale and a window size into the pixel geometry of a panel page, and paints it with
 * raylib. ComputePanelPage leaves panelHeight at 0, so the caller sets it before DrawPanelPage
 * fills the panel. PanelRowBox derives a row's box from the same page, and ClickedIn tests such a
 * box against the frame's mouse. No state is kept here: StepHighlight changes only the index it is
 * handed.
 */
#include "screens/ui.h"

#include "screens/screen_input.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int ScaledPixels(float k, float scale)
{
    return static_cast<int>(k * scale);
}

PixelBox TextBox(const char* text, int x, int y, int size, TextWidthFn measure)
{
    return PixelBox{x, y, measure(text, size), size};
}

Color WithAlpha(Color c, int alpha)
{
    c.a = static_cast<unsigned char>(alpha);
    return c;
}

void DrawTextCentred(const char* text, int centreX, int y, int size, Color color)
{
    DrawText(text, centreX - MeasureText(text, size) / 2, y, size, color);
}

// The default font has no em dash and would show "?": draw the dash as a line.
void DrawTextWithDash(const char* text, int x, int y, int size, Color color)
{
    const char* dash = strstr(text, "\xE2\x80\x94");
    if (dash == nullptr) {
        DrawText(text, x, y, size, color);
        return;
    }
    char before[128] = {};
    // The precision stops the copy at the dash, so its width tells where the line starts.
    snprintf(before, sizeof before, "%.*s", static_cast<int>(dash - text), text);
    DrawText(before, x, y, size, color);
    int dashX = x + MeasureText(before, size);
    int dashWidth = MeasureText("--", size);
    int dashY = y + size / 2;
    DrawLine(dashX, dashY, dashX + dashWidth, dashY, color);
    // The dash is three bytes in UTF-8; the recursion draws the rest, further dashes included.
    DrawTextWithDash(dash + 3, dashX + dashWidth, y, size, color);
}

int BlinkAlpha(float t, float rate, float swing, float base)
{
    // Maps the sine from -1..1 to 0..1 first: swing 100 and base 50 give 50 to 150.
    return static_cast<int>((sinf(rate * t) + 1.0f) * 0.5f * swing + base);
}

bool ClickedIn(const ShellInput& input, PixelBox box)
{
    return input.click && BoxHolds(box, input.mouse);
}

int StepHighlight(int& index, int count, const ShellInput& input)
{
    int sounds = 0;
    if (input.up) {
        // Adding count first keeps the remainder from going negative: of 5 entries, 0 moves to 4.
        // An empty list would divide by zero.
        index = (index + count - 1) % count;
        sounds++;
    }
    if (input.down) {
        index = (index + 1) % count;
        sounds++;
    }
    // Up and down in one frame cancel out, yet count as two sounds.
    return sounds;
}

PanelPage ComputePanelPage(float scale, int w, int h, float panelShare, int panelGap)
{
    PanelPage p;
    p.titleY = static_cast<int>(static_cast<float>(h) / 7.0f);
    p.titleSize = ScaledPixels(28, scale);
    // At scale 1 and height 450: 64 + 28 + 8 = 100.
    p.ruleY = p.titleY + ScaledPixels(28, scale) + ScaledPixels(8, scale);
    p.panelWidth = static_cast<int>(static_cast<float>(w) * panelShare);
    p.panelX = w / 2 - p.panelWidth / 2;
    p.panelY = p.ruleY + panelGap;
    p.headerY = p.panelY + ScaledPixels(8, scale);
    return p;
}

PixelBox PanelRowBox(const PanelPage& page, int rowY, int rowPitch, float scale)
{
    // Two scaled pixels short of the pitch, which leaves a gap between neighbouring rows.
    return PixelBox{page.panelX + ScaledPixels(6, scale), rowY - ScaledPixels(4, scale),
                    page.panelWidth - ScaledPixels(12, scale), rowPitch - ScaledPixels(2, scale)};
}

void DrawPanelPage(const PanelPage& page, const char* barLeft, const char* barRight, const char* title, float scale,
                   int w)
{
    auto px = [scale](float k) { return ScaledPixels(k, scale); };
    int small = px(10);
    DrawRectangle(0, 0, w, px(22), barFill);
    DrawLine(0, px(22), w, px(22), WithAlpha(cyan, 80));
    DrawText(barLeft, px(16), px(6), small, WithAlpha(cyan, 220));
    DrawText(barRight, w - MeasureText(barRight, small) - px(16), px(6), small, Color{0, 180, 200, 180});
    int titleX = w / 2 - MeasureText(title, page.titleSize) / 2;
    // The shadow goes first, so that the title covers it.
    DrawText(title, titleX + 1, page.titleY + 1, page.titleSize, Color{0, 100, 180, 40});
    DrawText(title, titleX, page.titleY, page.titleSize, cyan);
    DrawLine(w / 6, page.ruleY, (5 * w) / 6, page.ruleY, WithAlpha(cyan, 80));
    DrawRectangle(page.panelX, page.panelY, page.panelWidth, page.panelHeight, panelFill);
    DrawRectangleLines(page.panelX, page.panelY, page.panelWidth, page.panelHeight, WithAlpha(cyan, 80));
}
