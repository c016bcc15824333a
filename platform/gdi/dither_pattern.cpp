// Planning a brush's dither: the 64 cells are chosen one at a time, each the colour that
// brings the running average nearest the target; they are then ordered from dark to light and
// dealt out by the Bayer matrix, so that each share of the mix is spread evenly.
#include "gdi/dither_pattern.h"

#include <algorithm>

namespace gdi {

namespace {

// The threshold order of an 8x8 ordered dither.
constexpr std::array<uint8_t, 64> bayer = {
    0,  32, 8,  40, 2,  34, 10, 42, //
    48, 16, 56, 24, 50, 18, 58, 26, //
    12, 44, 4,  36, 14, 46, 6,  38, //
    60, 28, 52, 20, 62, 30, 54, 22, //
    3,  35, 11, 43, 1,  33, 9,  41, //
    51, 19, 59, 27, 49, 17, 57, 25, //
    15, 47, 7,  39, 13, 45, 5,  37, //
    63, 31, 55, 23, 61, 29, 53, 21,
};

int red(uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int green(uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int blue(uint32_t c) {
    return static_cast<int>(c & 0xFF);
}
int luminance(uint32_t c) {
    return red(c) * 299 + green(c) * 587 + blue(c) * 114;
}

} // namespace

BrushInk dither_pattern(uint32_t rgb, std::span<const uint32_t> colours) {
    rgb &= 0xFFFFFF;
    if (colours.empty() || std::find(colours.begin(), colours.end(), rgb) != colours.end())
        return BrushInk::of(rgb);
    std::array<uint32_t, 64> plan{};
    long sum_r = 0, sum_g = 0, sum_b = 0;
    for (int n = 0; n < 64; ++n) {
        // The target's sum over n + 1 cells, against which each candidate is measured.
        const long want_r = long{red(rgb)} * (n + 1), want_g = long{green(rgb)} * (n + 1),
                   want_b = long{blue(rgb)} * (n + 1);
        long best = -1;
        for (uint32_t c : colours) {
            long dr = want_r - sum_r - red(c), dg = want_g - sum_g - green(c),
                 db = want_b - sum_b - blue(c);
            long distance = dr * dr + dg * dg + db * db;
            if (best < 0 || distance < best) {
                best = distance;
                plan[n] = c;
            }
        }
        sum_r += red(plan[n]);
        sum_g += green(plan[n]);
        sum_b += blue(plan[n]);
    }
    std::stable_sort(plan.begin(), plan.end(),
                     [](uint32_t a, uint32_t b) { return luminance(a) < luminance(b); });
    BrushInk ink;
    ink.solid = std::all_of(plan.begin(), plan.end(), [&](uint32_t c) { return c == plan[0]; });
    for (int i = 0; i < 64; ++i)
        ink.cells[i] = plan[bayer[i]];
    return ink;
}

} // namespace gdi
