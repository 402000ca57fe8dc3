/*
 * Makes the screens from the DAZO_SCREENS table and holds what they share. SwitchTo changes
 * nothing itself: it fills in a request for the step's caller.
 */
#include "screens/screen.h"

#include "screens/board_screen.h"
#include "screens/boot_menu.h"
#include "screens/detection.h"
#include "screens/goodbye.h"
#include "screens/run_screen.h"
#include "screens/setup_screen.h"

ScreenStep SwitchTo(GameState to, int row)
{
    ScreenStep step;
    step.switches = true;
    step.to = to;
    step.row = row;
    return step;
}

// Every look holds the screen, the window's size and whether its hints name touch.
FrameLook Screen::Look(const ScreenFacts& facts) const
{
    return FrameLook(static_cast<int>(id), facts.width, facts.height).With(int64_t{facts.touch});
}

std::vector<std::unique_ptr<Screen>> MakeScreens()
{
    std::vector<std::unique_ptr<Screen>> screens;
// The enum expands the same table, so a screen's index equals its GameState value. Without SetId
// each would keep the default id, MENU.
#define DAZO_MAKE_SCREEN(name, type)                                                                                   \
    screens.push_back(std::make_unique<type>());                                                                       \
    screens.back()->SetId(GameState::name);
    DAZO_SCREENS(DAZO_MAKE_SCREEN)
#undef DAZO_MAKE_SCREEN
    return screens;
}
