#pragma once
// The detection screen: "DETECTED" over the frozen world, the run's result and the
// ways on, drawn on the window after the bloom.

#include "screens/ui.h"

struct GameOverLayout {
    int titleY = 0;
    int titleSize = 0;
    int resultY = 0;  // first result line
    int bestY = 0;    // second result line, when there is one
    int resultSize = 0;
    int retryY = 0;
    int retrySize = 0;
    int menuY = 0;
    int menuSize = 0;
};
GameOverLayout ComputeGameOverLayout(float scale, int h);

struct DetectionView {
    int sectors = 0;
    int bestSectors = 0;
};
void DrawGameOver(const DetectionView& view, float scale, int w, int h);
