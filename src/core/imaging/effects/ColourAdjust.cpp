/*
 * Implements the HSV, HSL and RGB adjustments. For grey images, HSV and HSL reduce to one lookup
 * table on value or lightness. Colour pixels are split per pixel into hue, chroma and smallest
 * sample, adjusted, and rebuilt by FromHue inside ForEachColourPixel, which spreads rows over
 * threads and skips unselected pixels. RGB is a set of per-channel tables, and a grey image is
 * first converted to colour when the channels would diverge.
 */
#include "imaging/effects/ColourAdjust.h"

#include <algorithm>
#include <cmath>

#include "imaging/effects/EffectSupport.h"

namespace tavrik {

namespace {

// Moves x (0..1) the share `amount` / 100 of the way to 1 (positive) or to 0 (negative).
float Shift(float x, int amount) {
    // Example: x 0.4 with amount 50 gives 0.4 + 0.6 * 0.5 = 0.7, and with amount -50 gives 0.4 *
    // 0.5 = 0.2. The clamp keeps the result in 0..1 whenever x is.
    const float share = std::clamp(amount, -100, 100) / 100.0f;
    return share >= 0 ? x + (1 - x) * share : x * (1 + share);
}

// The hue turn in sixths of a circle, 0..6.
float HueTurn(int degrees) {
    // The double modulo also maps negative angles, e.g. -90 becomes 270, which is 4.5 sixths; the
    // turn is always below 6.
    const int wrapped = ((degrees % 360) + 360) % 360;
    return wrapped / 60.0f;
}

// Hue 0..6 of a colour with the given largest and smallest sample (delta > 0).
float HueOf(float r, float g, float b, float max, float delta) {
    float h;
    // Red is tested first, so a tie for the largest sample uses the red formula. The red case can
    // go negative when g < b, e.g. (255, 0, 255) gives -1, wrapped to 5.
    if (max == r) {
        h = (g - b) / delta;
        if (h < 0) h += 6;
    } else if (max == g) {
        h = (b - r) / delta + 2;
    } else {
        h = (r - g) / delta + 4;
    }
    return h;
}

// The colour of hue h (0..6) with chroma c and the smallest sample m, in 0..255.
void FromHue(float h, float c, float m, uint8_t* out) {
    // A hue below 6 plus a turn below 6 stays below 12, so one subtraction brings it back into
    // 0..6 and the sector into 0..5.
    if (h >= 6) h -= 6;
    const int sector = static_cast<int>(h);
    // x is the middle component: it rises from 0 to c across even sectors and falls from c to 0
    // across odd ones.
    const float x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    switch (sector) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    // Clamped first, so adding a half and truncating rounds to nearest.
    out[0] = static_cast<uint8_t>(std::clamp(r + m, 0.0f, 255.0f) + 0.5f);
    out[1] = static_cast<uint8_t>(std::clamp(g + m, 0.0f, 255.0f) + 0.5f);
    out[2] = static_cast<uint8_t>(std::clamp(b + m, 0.0f, 255.0f) + 0.5f);
}

// Runs `adjust(pixel)` on every selected colour pixel, rows split over the cores.
template <typename Adjust>
Image ForEachColourPixel(const Image& source, const SelectionMask* selection, Adjust adjust) {
    // The copy carries alpha and unselected pixels over untouched. Only three samples per pixel
    // are edited, which is why the callers send Grey8 images down the table path instead.
    Image result = source;
    effects::ForEachRowBand(
        source.Height(),
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                uint8_t* row = result.Row(y);
                const uint8_t* selected = selection ? selection->Row(y) : nullptr;
                for (int x = 0; x < source.Width(); ++x) {
                    if (!selected || selected[x]) adjust(row + x * 3);
                }
            }
        },
        static_cast<int64_t>(source.Stride()) * 8);
    return result;
}

// The same table for every channel.
Image ApplyTable(const Image& source, const uint8_t (&table)[256], const SelectionMask* selection) {
    uint8_t tables[3][256];
    for (auto& t : tables) std::copy(table, table + 256, t);
    return effects::ApplyTables(source, tables, selection);
}

}  // namespace

Image AdjustHsv(const Image& source, const HsvSettings& settings, const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    // Grey pixels have no hue or saturation, so only the value amount matters and a table
    // suffices.
    if (source.Kind() == PixelKind::Grey8) {
        uint8_t table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = effects::RoundByte(255 * Shift(v / 255.0f, settings.value));
        return ApplyTable(source, table, selection);
    }
    const float turn = HueTurn(settings.hue);
    return ForEachColourPixel(source, selection, [&](uint8_t* p) {
        const float r = p[0], g = p[1], b = p[2];
        const float max = std::max({r, g, b}), min = std::min({r, g, b});
        const float delta = max - min;
        const float value = 255 * Shift(max / 255.0f, settings.value);
        // The test on max avoids dividing by zero for black pixels.
        const float saturation = max > 0 ? Shift(delta / max, settings.saturation) : 0;
        const float hue = delta > 0 ? HueOf(r, g, b, max, delta) + turn : 0;
        const float chroma = value * saturation;
        // Worked example with zero settings: (200, 100, 50) gives value 200, saturation 0.75, hue
        // 1/3, chroma 150 and minimum 50. Sector 0 then gives r = 150 and x = 50, and adding the
        // minimum rebuilds 200, 100, 50.
        FromHue(hue, chroma, value - chroma, p);
    });
}

Image AdjustHsl(const Image& source, const HslSettings& settings, const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    if (source.Kind() == PixelKind::Grey8) {
        uint8_t table[256];
        for (int v = 0; v < 256; ++v) {
            table[v] = effects::RoundByte(255 * Shift(v / 255.0f, settings.lightness));
        }
        return ApplyTable(source, table, selection);
    }
    const float turn = HueTurn(settings.hue);
    return ForEachColourPixel(source, selection, [&](uint8_t* p) {
        const float r = p[0], g = p[1], b = p[2];
        const float max = std::max({r, g, b}), min = std::min({r, g, b});
        const float delta = max - min;
        // Lightness and saturation in 0..1; the chroma a lightness allows is 1 - |2l - 1|.
        const float l = (max + min) / 510.0f;
        const float room = 1 - std::fabs(2 * l - 1);
        // There is no room only for pure black or white, where saturation is taken as 0; the min
        // keeps float error from pushing it above 1.
        const float s = room > 0 ? std::min(1.0f, delta / 255.0f / room) : 0;
        const float lightness = Shift(l, settings.lightness);
        const float saturation = Shift(s, settings.saturation);
        const float hue = delta > 0 ? HueOf(r, g, b, max, delta) + turn : 0;
        const float chroma = 255 * (1 - std::fabs(2 * lightness - 1)) * saturation;
        // The smallest sample is lightness minus half the chroma, so the mean of the largest and
        // smallest sample comes out at 255 times lightness.
        FromHue(hue, chroma, 255 * lightness - chroma / 2, p);
    });
}

Image AdjustRgb(const Image& source, const RgbSettings& settings, const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    const int amounts[3] = {std::clamp(settings.red, -255, 255),
                            std::clamp(settings.green, -255, 255),
                            std::clamp(settings.blue, -255, 255)};
    uint8_t tables[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) tables[c][v] = effects::ClampByte(v + amounts[c]);
    }
    // Equal amounts keep a grey image grey, so it keeps its kind and ApplyTables uses only the
    // first table.
    const bool staysGrey = amounts[0] == amounts[1] && amounts[1] == amounts[2];
    if (source.Kind() == PixelKind::Grey8 && !staysGrey) {
        Image colour = source;
        // The conversion happens before the tables so that each channel receives its own amount.
        colour.ConvertTo(PixelKind::Rgb8);
        return effects::ApplyTables(colour, tables, selection);
    }
    return effects::ApplyTables(source, tables, selection);
}

}  // namespace tavrik
