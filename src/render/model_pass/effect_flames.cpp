#include "render/model_pass/effect_flames.h"

namespace qv {

void flameRecords(std::span<const EffectFlame> flames, const std::array<double, 3>& eye, std::vector<FlameRecord>& out)
{
    out.clear();
    for (const EffectFlame& flame : flames) {
        if (!(flame.intensity > 0.0f) || !(flame.length > 0.0f))
            continue;
        out.push_back({{{float(flame.position[0] - eye[0]), float(flame.position[1] - eye[1]),
                         float(flame.position[2] - eye[2]), flame.radius},
                        {flame.axis[0], flame.axis[1], flame.axis[2], flame.length},
                        {flame.colour[0], flame.colour[1], flame.colour[2], flame.intensity}}});
    }
}

} // namespace qv
