#pragma once
// The goodbye screen, where EXIT cannot close the program (a browser tab): the firmware
// halts and says how to leave, and any key or click boots the menu again.

#include "screens/screen.h"
#include "screens/screen_input.h"
#include "screens/ui.h"

// The goodbye screen where the game cannot close itself (a browser tab): a title, the
// way out and the way back, centred.
struct GoodbyeLayout {
    int titleY = 0;
    int titleSize = 0;
    int lineY = 0;
    int lineSize = 0;
    int hintY = 0;
    int hintSize = 0;
};
GoodbyeLayout ComputeGoodbyeLayout(float scale, int h);
// Whether this frame's input leaves the goodbye screen for the menu.
bool LeavesGoodbye(const ShellInput& input);
void DrawGoodbye(float scale, int w, int h);

// The goodbye as a screen: it has no state of its own.
class GoodbyeScreen : public Screen {
public:
    ScreenStep Step(const ScreenInput& input, const ScreenFacts& facts) override;
    void Draw(const ScreenFacts& facts) const override;
    PadScreen Pad() const override { return PadScreen::MENU; }
};
