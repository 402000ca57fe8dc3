#pragma once
// How close a picture is to the exact one: PSNR and SSIM on luma, the two figures
// the frame benchmark prints. Pure: 8-bit RGBA pixels in, numbers out.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// Luma of each pixel (BT.601 weights, 0 to 255) of a top-row-first RGBA image.
inline std::vector<float> LumaOf(const uint8_t* rgba, int width, int height)
{
    std::vector<float> luma(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < luma.size(); i++) {
        const uint8_t* p = rgba + 4 * i;
        luma[i] = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
    return luma;
}

// Peak signal-to-noise ratio in dB over 8-bit luma; infinity for equal pictures.
inline double LumaPsnr(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); i++) {
        double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    double mse = sum / static_cast<double>(a.size());
    if (mse == 0.0) return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Mean structural similarity of two luma pictures, with the usual 11 x 11 Gaussian
// window of sigma 1.5 and the usual constants for 8-bit values, over every window that
// lies wholly inside the picture. 1 for equal pictures.
inline double LumaSsim(const std::vector<float>& a, const std::vector<float>& b, int width, int height)
{
    constexpr int radius = 5;
    constexpr double sigma = 1.5;
    constexpr double c1 = (0.01 * 255.0) * (0.01 * 255.0);
    constexpr double c2 = (0.03 * 255.0) * (0.03 * 255.0);
    double kernel[2 * radius + 1];
    double kernelSum = 0.0;
    for (int i = -radius; i <= radius; i++) {
        kernel[i + radius] = std::exp(-(i * i) / (2.0 * sigma * sigma));
        kernelSum += kernel[i + radius];
    }
    for (double& k : kernel) k /= kernelSum;

    // The five local moments, blurred along rows and then along columns.
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<double> fields[5];
    for (auto& f : fields) f.assign(n, 0.0);
    for (size_t i = 0; i < n; i++) {
        double x = a[i];
        double y = b[i];
        fields[0][i] = x;
        fields[1][i] = y;
        fields[2][i] = x * x;
        fields[3][i] = y * y;
        fields[4][i] = x * y;
    }
    std::vector<double> rows(n);
    for (auto& f : fields) {
        for (int y = 0; y < height; y++) {
            for (int x = radius; x < width - radius; x++) {
                double s = 0.0;
                for (int k = -radius; k <= radius; k++) {
                    s += kernel[k + radius] * f[static_cast<size_t>(y) * width + x + k];
                }
                rows[static_cast<size_t>(y) * width + x] = s;
            }
        }
        for (int y = radius; y < height - radius; y++) {
            for (int x = radius; x < width - radius; x++) {
                double s = 0.0;
                for (int k = -radius; k <= radius; k++) {
                    s += kernel[k + radius] * rows[static_cast<size_t>(y + k) * width + x];
                }
                f[static_cast<size_t>(y) * width + x] = s;
            }
        }
    }
    double total = 0.0;
    long windows = 0;
    for (int y = radius; y < height - radius; y++) {
        for (int x = radius; x < width - radius; x++) {
            size_t i = static_cast<size_t>(y) * width + x;
            double mx = fields[0][i];
            double my = fields[1][i];
            double vx = fields[2][i] - mx * mx;
            double vy = fields[3][i] - my * my;
            double cov = fields[4][i] - mx * my;
            total += ((2.0 * mx * my + c1) * (2.0 * cov + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
            windows++;
        }
    }
    return windows > 0 ? total / static_cast<double>(windows) : 1.0;
}
