#include "render/d3d12/upscale/matrix4.h"

#include <cmath>
#include <utility>

namespace qv {

namespace {

constexpr double kSmallestPivot = 1e-30;
constexpr double kNearWithoutOne = 0.0625;

} // namespace

Matrix4 multiply4x4(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[row * 4 + k] * b[k * 4 + column];
            out[row * 4 + column] = sum;
        }
    return out;
}

bool invert4x4(const Matrix4& matrix, Matrix4& inverse)
{
    Matrix4 left = matrix;
    Matrix4 right{};
    for (int i = 0; i < 4; ++i)
        right[i * 4 + i] = 1.0;
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(left[row * 4 + column]) > std::fabs(left[pivot * 4 + column]))
                pivot = row;
        if (std::fabs(left[pivot * 4 + column]) < kSmallestPivot)
            return false;
        if (pivot != column)
            for (int k = 0; k < 4; ++k) {
                std::swap(left[pivot * 4 + k], left[column * 4 + k]);
                std::swap(right[pivot * 4 + k], right[column * 4 + k]);
            }
        const double scale = 1.0 / left[column * 4 + column];
        for (int k = 0; k < 4; ++k) {
            left[column * 4 + k] *= scale;
            right[column * 4 + k] *= scale;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == column)
                continue;
            const double factor = left[row * 4 + column];
            if (factor == 0.0)
                continue;
            for (int k = 0; k < 4; ++k) {
                left[row * 4 + k] -= factor * left[column * 4 + k];
                right[row * 4 + k] -= factor * right[column * 4 + k];
            }
        }
    }
    inverse = right;
    return true;
}

Matrix4 consoleProjectionMatrix(double distance, double centreX, double centreY, double nearDistance, double shiftX,
                                double shiftY, double width, double height)
{
    const double n = nearDistance > 0.0 ? nearDistance : kNearWithoutOne;
    Matrix4 p{};
    p[0] = 2.0 * distance / width;
    p[2] = 2.0 * (centreX - shiftX) / width - 1.0;
    p[5] = -2.0 * distance / height;
    p[6] = 1.0 - 2.0 * (centreY - shiftY) / height;
    p[11] = n;
    p[14] = 1.0;
    return p;
}

} // namespace qv
