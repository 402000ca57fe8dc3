#include "platform/frame_pace.h"

double NextFrameSlot(double lastSlot, double now, double period)
{
    double next = lastSlot + period;
    // Behind by a whole period or more: those slots are gone.
    if (next + period <= now) return now;
    return next;
}
