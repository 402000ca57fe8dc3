/* Paces and measures the sound the game plays into an ALSA file device; built
   by the audio tests with the compiler that built the game.
     probe pace FILE             copy stdin to FILE no faster than a sound card
     probe now                   the monotonic clock, in seconds
     probe onset|silence|length FILE
     probe level|peak FILE FROM LEN HZ
     probe rms FILE FROM LEN */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define RATE 44100
#define FRAME_BYTES 4 /* S16_LE stereo */
#define PI 3.14159265358979323846

static double Now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* Copies stdin to a file no faster than a sound card plays it; the time of
   the first byte goes to FILE.start. */
static int Pace(const char *path)
{
    FILE *out = fopen(path, "wb");
    if (!out) return 1;
    char buf[RATE * FRAME_BYTES / 100];
    double start = -1.0;
    long long total = 0;
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, stdin)) > 0) {
        if (start < 0.0) {
            start = Now();
            char startPath[4096];
            snprintf(startPath, sizeof startPath, "%s.start", path);
            FILE *s = fopen(startPath, "w");
            if (s) { fprintf(s, "%.6f\n", start); fclose(s); }
        }
        fwrite(buf, 1, n, out);
        fflush(out);
        total += (long long)n;
        double delay = start + (double)total / (RATE * FRAME_BYTES) - Now();
        if (delay > 0) {
            struct timespec ts = {(time_t)delay, (long)((delay - (time_t)delay) * 1e9)};
            nanosleep(&ts, NULL);
        }
    }
    fclose(out);
    return 0;
}

/* The left channel of the capture, as doubles. */
static double *Load(const char *path, long *count)
{
    FILE *f = fopen(path, "rb");
    if (!f) { *count = 0; return NULL; }
    fseek(f, 0, SEEK_END);
    long frames = ftell(f) / FRAME_BYTES;
    fseek(f, 0, SEEK_SET);
    short *raw = malloc((size_t)frames * FRAME_BYTES + 4);
    frames = (long)fread(raw, FRAME_BYTES, (size_t)frames, f);
    fclose(f);
    double *left = malloc((size_t)frames * sizeof(double) + 8);
    for (long i = 0; i < frames; i++) left[i] = raw[2 * i];
    free(raw);
    *count = frames;
    return left;
}

/* Amplitude of one frequency over a stretch (Goertzel), in sample units. */
static double Level(const double *s, long from, long len, double hz)
{
    double c = 2.0 * cos(2.0 * PI * hz / RATE), s1 = 0.0, s2 = 0.0;
    for (long i = from; i < from + len; i++) {
        double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2.0 * sqrt(fabs(s1 * s1 + s2 * s2 - c * s1 * s2)) / len;
}

static double Rms(const double *s, long from, long len)
{
    double sum = 0.0;
    for (long i = from; i < from + len; i++) sum += s[i] * s[i];
    return sqrt(sum / len);
}

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "now") == 0) { printf("%.6f\n", Now()); return 0; }
    if (argc == 3 && strcmp(argv[1], "pace") == 0) return Pace(argv[2]);
    long count = 0;
    double *s = (argc >= 3) ? Load(argv[2], &count) : NULL;
    if (!s) return 2;
    /* silence FILE: seconds from which the capture is digital silence to its end (-1 if its end is not). */
    if (strcmp(argv[1], "silence") == 0) {
        long i = count;
        while (i > 0 && s[i - 1] == 0.0) i--;
        printf("%.4f\n", i == count ? -1.0 : (double)i / RATE);
        return 0;
    }
    /* onset FILE: seconds to the first sound (-1 if none yet). */
    if (strcmp(argv[1], "onset") == 0) {
        long i = 0;
        while (i < count && s[i] == 0.0) i++;
        printf("%.4f\n", i == count ? -1.0 : (double)i / RATE);
        return 0;
    }
    if (strcmp(argv[1], "length") == 0) { printf("%.4f\n", (double)count / RATE); return 0; }
    if (argc < 5) return 2;
    long from = (long)(atof(argv[3]) * RATE), len = (long)(atof(argv[4]) * RATE);
    if (from < 0) { len += from; from = 0; }
    if (from + len > count) len = count - from;
    if (len <= 0) { printf("0\n"); return 0; }
    /* level FILE FROM LEN HZ: amplitude of HZ over the window. */
    if (strcmp(argv[1], "level") == 0 && argc == 6) {
        printf("%.1f\n", Level(s, from, len, atof(argv[5])));
    } else if (strcmp(argv[1], "peak") == 0 && argc == 6) {
        /* peak FILE FROM LEN HZ: the highest level of HZ over 20 ms steps of the window. */
        long step = RATE / 50;
        double best = 0.0;
        for (long at = from; at + step <= from + len; at += step / 2) {
            double l = Level(s, at, step, atof(argv[5]));
            if (l > best) best = l;
        }
        printf("%.1f\n", best);
    } else if (strcmp(argv[1], "rms") == 0) {
        printf("%.1f\n", Rms(s, from, len));
    } else {
        return 2;
    }
    return 0;
}
