/* Takes sound in from a pipe as fast as a sound card would play it, and throws it
 * away. The benchmarks route the game's sound here (ALSA's file plugin, whose pipe
 * blocks when full): ALSA's null device alone takes samples without ever waiting, so
 * the mixing thread would spin and steal a core from the software renderer, which a
 * real sound card never makes it do.
 *
 *   audio_pacer [BYTES_PER_SECOND]   default 176400: 16-bit stereo at 44100 Hz
 */
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double Now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

int main(int argc, char** argv)
{
    double rate = argc > 1 ? atof(argv[1]) : 176400.0;
    if (rate <= 0.0) return 2;
    char buffer[4096];
    double start = Now();
    double taken = 0.0;
    for (;;) {
        /* Never run ahead of the clock: wait until the bytes taken so far have played. */
        double due = start + taken / rate;
        double wait = due - Now();
        if (wait > 0.0) {
            struct timespec ts = {(time_t)wait, (long)((wait - (double)(time_t)wait) * 1e9)};
            nanosleep(&ts, NULL);
        }
        ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0) return 0;
        taken += (double)n;
    }
}
