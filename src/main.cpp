#include "game.h"

int main()
{
    Game game;
    // A game that could not start has said why on stderr.
    return game.Run() ? 0 : 1;
}
