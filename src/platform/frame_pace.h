#pragma once
// When the next frame is due. The frames keep to slots a fixed period apart: a frame
// that finished early waits for its slot, by sleeping (a busy wait would cost a core's
// share on a screen that does nothing); a frame a little late starts the next one at
// once and the slots keep their phase; a frame later than a whole period (a stall,
// a window drag) starts the slots afresh from now instead of racing to catch up.
// Pure: the platform layer reads the clock and sleeps.

// The slot the frame that has just finished should wait for: lastSlot is the one
// the previous frame waited for (0 before the first), now the time its work ended.
double NextFrameSlot(double lastSlot, double now, double period);
