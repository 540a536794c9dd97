/*
 * Turns the brightness and contrast settings into one 256-entry lookup table and applies it
 * through the shared table pass, so each sample costs a single lookup.
 */
#include "imaging/effects/BrightnessContrast.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/effects/EffectSupport.h"

namespace tavrik {

Image AdjustContrast(const Image& source, const ContrastSettings& settings,
                     const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    const double contrast = std::clamp(settings.contrast, -100, 100);
    const double brightness = std::clamp(settings.brightness, -100, 100) * 2.55;
    // At +100 the tangent is infinite: every sample goes to black or white.
    const double slope =
        contrast >= 100 ? 1e9 : std::tan((contrast + 100) * std::numbers::pi / 400);
    // Worked values: contrast 0 gives tan(pi/4) = 1, so only brightness moves samples; contrast
    // -100 gives slope 0, so every sample becomes 127.5 plus brightness, which is 128 after
    // rounding at brightness 0.
    uint8_t tables[3][256];
    for (int v = 0; v < 256; ++v) {
        tables[0][v] = effects::RoundByte((v - 127.5) * slope + 127.5 + brightness);
    }
    // The three tables are equal; a grey image reads only the first.
    std::copy(tables[0], tables[0] + 256, tables[1]);
    std::copy(tables[0], tables[0] + 256, tables[2]);
    return effects::ApplyTables(source, tables, selection);
}

}  // namespace tavrik
