#include "screens/ui.h"

#include "screens/screen_input.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int ScaledPixels(float k, float scale)
{
    return static_cast<int>(k * scale);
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
    snprintf(before, sizeof before, "%.*s", static_cast<int>(dash - text), text);
    DrawText(before, x, y, size, color);
    int dashX = x + MeasureText(before, size);
    int dashWidth = MeasureText("--", size);
    int dashY = y + size / 2;
    DrawLine(dashX, dashY, dashX + dashWidth, dashY, color);
    DrawTextWithDash(dash + 3, dashX + dashWidth, y, size, color);
}

int BlinkAlpha(float t, float rate, float swing, float base)
{
    return static_cast<int>((sinf(rate * t) + 1.0f) * 0.5f * swing + base);
}

int StepHighlight(int& index, int count, const ShellInput& input)
{
    int sounds = 0;
    if (input.up) {
        index = (index + count - 1) % count;
        sounds++;
    }
    if (input.down) {
        index = (index + 1) % count;
        sounds++;
    }
    return sounds;
}
