#include "game.h"

int main(int argc, char** argv)
{
    Game game;
    game.SetFullResolution(WantsFullResolution(argc, argv));
    game.Run();
    return 0;
}
