#pragma once

#include <array>

namespace qv {

// A 4 x 4 matrix of doubles, rows first.
struct Matrix4d {
    std::array<std::array<double, 4>, 4> m{};

    // m x this: result[i][j] = sum over k of m[i][k] x this[k][j].
    [[nodiscard]] Matrix4d product(const Matrix4d& other) const
    {
        Matrix4d result;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    result.m[i][j] += other.m[i][k] * m[k][j];
        return result;
    }

    bool operator==(const Matrix4d&) const = default;
};

} // namespace qv
