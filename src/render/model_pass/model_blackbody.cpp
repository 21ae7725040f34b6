#include "render/model_pass/model_blackbody.h"

#include "render/model_pass/blackbody.h"

#include <algorithm>
#include <cmath>

namespace qv {

void fillBlackbodyTable(ModelBlackbody& block)
{
    block.mbRange = {ModelBlackbody::lowKelvin, ModelBlackbody::highKelvin, 0.0f, 0.0f};
    const double y1000 = std::max(blackbodyXyz(1000.0)[1], 1e-300);
    const double span = double(ModelBlackbody::highKelvin - ModelBlackbody::lowKelvin);
    for (int a = 0; a < ModelBlackbody::entries; ++a) {
        const double kelvin = a * span / (ModelBlackbody::entries - 1) + ModelBlackbody::lowKelvin;
        const std::array<double, 3> xyz = blackbodyXyz(kelvin);
        const double y = std::max(xyz[1], 1e-300);
        const double x = xyz[0] / y;
        const double z = xyz[2] / y;
        // XYZ to linear sRGB (D65) at unit Y.
        const double r = std::max(3.2404542 * x - 1.5371385 - 0.4985314 * z, 0.0);
        const double g = std::max(-0.969266 * x + 1.8760108 + 0.041556 * z, 0.0);
        const double b = std::max(0.0556434 * x - 0.2040259 + 1.0572252 * z, 0.0);
        const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        const double scale = luminance > 0.0 ? 1.0 / luminance : 0.0;
        block.mbEntry[size_t(a)] = float4Of(r * scale, g * scale, b * scale, std::log2(xyz[1] / y1000));
    }
}

} // namespace qv
