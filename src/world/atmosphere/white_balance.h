#pragma once

// The white-balance look of a temperature and tint (both -100..100): a matrix on linear
// colour through a cone-response space, and its inverse.

namespace qv {

struct WhiteBalance {
    float forward[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float inverse[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool active = false; // both identities while temperature and tint are 0
};

WhiteBalance whiteBalanceMatrices(float temperature, float tint);

} // namespace qv
