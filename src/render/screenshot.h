#pragma once
// F12's screenshots: the window's finished picture saved as screenshot000.png,
// screenshot001.png and so on, counted from 000 at each start, as raylib's own
// capture named them (that capture is built out: it saw only a press read inside
// EndDrawing, and a waiting screen's frame that is not presented reads the input
// itself). raylib's TakeScreenshot writes the file where raylib keeps its files on
// each platform: the working directory found at start (Windows: the saves folder).

class Screenshots {
public:
    // Saves the frame drawn on the window's back buffer so far: call after the frame
    // is drawn and before it is presented (EndDrawing), so the file is the picture
    // the player is shown.
    void TakeFinishedFrame();
    // How many screenshots this session has taken.
    int Taken() const { return taken; }

private:
    int taken = 0;
};
