/*
 * Stacks three centred lines around the middle of the window and waits for a key or click, which
 * Step turns into a switch to the menu with one confirm sound. Nothing is remembered between
 * frames.
 */
#include "screens/goodbye.h"

// Each line hangs from the one above, so a larger title pushes the rest down. Unscaled, lineY is
// h/2 - 60 + 40 + 20 = h/2 and hintY is h/2 + 16 + 40 = h/2 + 56.
GoodbyeLayout ComputeGoodbyeLayout(float scale, int h)
{
    GoodbyeLayout g;
    g.titleSize = ScaledPixels(40, scale);
    g.titleY = h / 2 - ScaledPixels(60, scale);
    g.lineSize = ScaledPixels(16, scale);
    g.lineY = g.titleY + g.titleSize + ScaledPixels(20, scale);
    g.hintSize = ScaledPixels(12, scale);
    g.hintY = g.lineY + g.lineSize + ScaledPixels(40, scale);
    return g;
}

// Any key or click boots the menu again.
bool LeavesGoodbye(const ShellInput& input)
{
    return input.anyKey || input.click;
}

// EXIT where the game cannot close itself: the firmware halts and says how to leave.
void DrawGoodbye(float scale, int w, int h)
{
    GoodbyeLayout g = ComputeGoodbyeLayout(scale, h);
    DrawTextCentred("SYSTEM HALTED", w / 2, g.titleY, g.titleSize, cyan);
    DrawTextCentred("IT IS NOW SAFE TO CLOSE THIS TAB", w / 2, g.lineY, g.lineSize, Color{180, 180, 200, 220});
    DrawTextCentred("PRESS ANY KEY TO REBOOT", w / 2, g.hintY, g.hintSize, footerText);
}

ScreenStep GoodbyeScreen::Step(const ScreenInput& input, const ScreenFacts&)
{
    // A default ScreenStep asks for nothing, so the screen stays.
    if (!LeavesGoodbye(input.keys)) return {};
    ScreenStep step = SwitchTo(GameState::MENU);
    step.confirmSounds = 1;
    return step;
}

void GoodbyeScreen::Draw(const ScreenFacts& facts) const
{
    DrawGoodbye(facts.scale, facts.width, facts.height);
}
