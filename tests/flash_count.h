#pragma once
// Counts flashes in a sequence of frames by the general-flash rule of WCAG 2.3.1:
// a flash is a pair of opposing changes in relative luminance of 0.1 or more of
// the maximum, where the darker state is below 0.8, over a quarter or more of the
// screen. Changes are taken from one frame to the next, pixel by pixel: a frame
// brightens (or darkens) when at least a quarter of its pixels do by that much.

#include "raylib.h"

#include <cmath>
#include <vector>

// The relative luminance of an sRGB colour, 0 for black to 1 for white.
inline float RelativeLuminance(Color c)
{
    auto linear = [](unsigned char v) {
        float s = static_cast<float>(v) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : powf((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

inline std::vector<float> LuminanceOf(const Image& image)
{
    // The sRGB curve per channel value, once.
    static const std::vector<float> linear = [] {
        std::vector<float> table(256);
        for (int v = 0; v < 256; v++) {
            unsigned char b = static_cast<unsigned char>(v);
            table[static_cast<size_t>(v)] = RelativeLuminance(Color{b, b, b, 255});
        }
        return table;
    }();
    std::vector<float> luminance(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    Color* colors = LoadImageColors(image);
    for (size_t i = 0; i < luminance.size(); i++) {
        const Color& c = colors[i];
        luminance[i] = 0.2126f * linear[c.r] + 0.7152f * linear[c.g] + 0.0722f * linear[c.b];
    }
    UnloadImageColors(colors);
    return luminance;
}

class FlashCounter {
public:
    static constexpr float minChange = 0.1f;
    static constexpr float darkerBelow = 0.8f;
    static constexpr float minArea = 0.25f;  // of the screen

    explicit FlashCounter(int framesPerSecond) : framesPerSecond(framesPerSecond) {}

    // Frames come in order, all of one size.
    void AddFrame(std::vector<float> luminance)
    {
        if (!previous.empty() && previous.size() == luminance.size()) {
            size_t brighter = 0;
            size_t darker = 0;
            for (size_t i = 0; i < luminance.size(); i++) {
                float before = previous[i];
                float after = luminance[i];
                if (fminf(before, after) >= darkerBelow) continue;
                if (after - before >= minChange) brighter++;
                if (before - after >= minChange) darker++;
            }
            size_t area = static_cast<size_t>(ceilf(minArea * static_cast<float>(luminance.size())));
            int direction = 0;
            if (brighter >= area && brighter >= darker) direction = 1;
            if (darker >= area && darker > brighter) direction = -1;
            if (direction != 0) Transition(direction);
        }
        previous = std::move(luminance);
        frame++;
    }

    int Flashes() const { return static_cast<int>(flashFrames.size()); }
    int Transitions() const { return static_cast<int>(transitionFrames.size()); }
    // The frames at which the large changes came, negative for a darkening.
    const std::vector<int>& TransitionFrames() const { return transitionFrames; }
    // The most flashes that end within any one second of frames.
    int MostFlashesInOneSecond() const
    {
        int most = 0;
        for (size_t i = 0; i < flashFrames.size(); i++) {
            int count = 0;
            for (size_t j = i; j < flashFrames.size() && flashFrames[j] - flashFrames[i] < framesPerSecond; j++) count++;
            if (count > most) most = count;
        }
        return most;
    }

private:
    // A change opposite to the one before it completes a flash; the next change
    // starts the next pair.
    void Transition(int direction)
    {
        transitionFrames.push_back(direction * frame);
        if (pending != 0 && pending != direction) {
            flashFrames.push_back(frame);
            pending = 0;
        } else {
            pending = direction;
        }
    }

    int framesPerSecond;
    std::vector<float> previous;
    int frame = 0;
    int pending = 0;  // direction of an unpaired change, 0 for none
    std::vector<int> transitionFrames;
    std::vector<int> flashFrames;
};
