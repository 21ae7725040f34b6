#include "world/atmosphere/white_balance.h"

namespace qv {

namespace {

// Linear colour to cone responses and back.
constexpr float kToCones[9] = {0.390405f,   0.549941f,  0.00892632f, 0.0708416f, 0.963172f,
                               0.00135775f, 0.0231082f, 0.128021f,   0.936245f};
constexpr float kFromCones[9] = {2.85847f,   -1.62879f,  -0.024891f, -0.210182f, 1.1582f,
                                 0.0003243f, -0.041812f, -0.118169f, 1.06867f};

void balanced(const float gains[3], float out[9])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += kFromCones[r * 3 + k] * gains[k] * kToCones[k * 3 + c];
            out[r * 3 + c] = sum;
        }
}

} // namespace

WhiteBalance whiteBalanceMatrices(float temperature, float tint)
{
    WhiteBalance look;
    if (temperature == 0.0f && tint == 0.0f)
        return look;
    look.active = true;
    const float t = temperature / 65.0f;
    const float u = tint / 65.0f;
    const float x = 0.31271f - t * (t < 0.0f ? 0.1f : 0.05f);
    const float y = 2.87f * x - 3.0f * x * x - 0.27509508f + 0.05f * u;
    const float cx = x / y;
    const float cz = (1.0f - x - y) / y;
    const float l = 0.7328f * cx + 0.4296f - 0.1624f * cz;
    const float m = -0.7036f * cx + 1.6975f + 0.0061f * cz;
    const float s = 0.003f * cx + 0.0136f + 0.9834f * cz;
    const float gains[3] = {0.949237f / l, 1.03542f / m, 1.08728f / s};
    const float undo[3] = {1.0f / gains[0], 1.0f / gains[1], 1.0f / gains[2]};
    balanced(gains, look.forward);
    balanced(undo, look.inverse);
    return look;
}

} // namespace qv
