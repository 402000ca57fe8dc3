// The plate's glyph-cell table as the manager hands it to the shader each frame:
// which atlas cell each glyph number reads, and how bright a cell's glyphs are
// before the sweep beam boosts them, with the alert cells pulsing.

#include "render/gate_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct CellCase {
    float glyph;
    float cellSeed;
    float time;
    float column;
    float row;
    float brightness;
};

// Alert cells (seed 0.92 and up) pulse as 0.55 + 0.35 * (0.5 + 0.5 sin(6 t + 12 seed)).
const float pulseTop = (3.14159265f / 2.0f - 12.0f * 0.95f) / 6.0f;      // sin = 1 for seed 0.95
const float pulseBottom = (-3.14159265f / 2.0f - 12.0f * 0.95f) / 6.0f;  // sin = -1

const CellCase cellCases[] = {
    // Glyph number to atlas column and row: eight to a row.
    {0.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.10f},
    {7.0f, 0.1f, 0.0f, 7.0f, 0.0f, 0.10f},
    {8.0f, 0.1f, 0.0f, 0.0f, 1.0f, 0.10f},
    {45.0f, 0.1f, 0.0f, 5.0f, 5.0f, 0.10f},
    {63.0f, 0.1f, 0.0f, 7.0f, 7.0f, 0.10f},
    // An ordinary cell does not pulse, whatever the clock.
    {3.0f, 0.9199f, 12.34f, 3.0f, 0.0f, 0.10f},
    // The alert threshold is inclusive; at seed 0.92 and time 0 the pulse is at
    // 0.5 + 0.5 sin(11.04).
    {3.0f, 0.92f, 0.0f, 3.0f, 0.0f, 0.55f + 0.35f * (0.5f + 0.5f * std::sin(11.04f))},
    // An alert cell at the top and the bottom of its pulse.
    {9.0f, 0.95f, pulseTop, 1.0f, 1.0f, 0.90f},
    {9.0f, 0.95f, pulseBottom, 1.0f, 1.0f, 0.55f},
};

TEST(GateCells, TableGivesAtlasCellAndBrightness)
{
    for (const CellCase& c : cellCases) {
        SCOPED_TRACE(testing::Message() << "glyph " << c.glyph << " seed " << c.cellSeed << " time " << c.time);
        std::vector<GlyphCell> cells(glyphCellCount, GlyphCell{0.0f, 0.0f});
        cells[37] = GlyphCell{c.glyph, c.cellSeed};
        std::vector<float> table(4 * glyphCellCount, -1.0f);
        FillGlyphCellTable(cells.data(), c.time, table.data());
        EXPECT_EQ(table[4 * 37 + 0], c.column);
        EXPECT_EQ(table[4 * 37 + 1], c.row);
        EXPECT_NEAR(table[4 * 37 + 2], c.brightness, 1e-5f);
        // The neighbours are glyph 0 in a quiet cell.
        EXPECT_EQ(table[4 * 36 + 0], 0.0f);
        EXPECT_EQ(table[4 * 36 + 1], 0.0f);
        EXPECT_NEAR(table[4 * 36 + 2], 0.10f, 1e-6f);
    }
}

// The CPU's version of the hash: whole glyph numbers 0 to 63, seeds in 0 to 1, and
// about 8 % alert cells over the plate, as the design means the hash to spread them.
TEST(GateCells, CpuHashSpreadsGlyphsAndAlerts)
{
    int alerts = 0;
    std::vector<int> seen(64, 0);
    for (int cy = -1; cy <= 12; cy++) {
        for (int cx = -1; cx <= 12; cx++) {
            GlyphCell cell = HashGlyphCellOnCpu(cx, cy);
            ASSERT_GE(cell.glyph, 0.0f);
            ASSERT_LE(cell.glyph, 63.0f);
            ASSERT_EQ(cell.glyph, std::floor(cell.glyph));
            ASSERT_GE(cell.cellSeed, 0.0f);
            ASSERT_LT(cell.cellSeed, 1.0f);
            seen[static_cast<int>(cell.glyph)]++;
            if (cell.cellSeed >= 0.92f) alerts++;
        }
    }
    int distinct = 0;
    for (int count : seen) distinct += count > 0 ? 1 : 0;
    EXPECT_GT(distinct, 40);
    EXPECT_GE(alerts, 5);
    EXPECT_LE(alerts, 35);
}

}  // namespace
