#include "base/frame_change.h"

#include <cmath>

namespace qv {

namespace {

Rows3 multiply(const Rows3& a, const Rows3& b)
{
    Rows3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out[i][j] += a[i][k] * b[k][j];
    return out;
}

Rows3 transposed(const Rows3& a)
{
    Rows3 out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[j][i];
    return out;
}

double length(const std::array<double, 3>& row)
{
    return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
}

} // namespace

Rows3 frameChangeRows(const float r[9], const Rows3& m)
{
    Rows3 rows;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rows[i][j] = r[i * 3 + j];
    return multiply(multiply(transposed(rows), m), rows);
}

Rows3 frameChangeColumns(const Rows3& p, const Rows3& m)
{
    return multiply(multiply(p, m), transposed(p));
}

void applyMatrixToThree(const Rows3& m, float vectors[3][3])
{
    for (int v = 0; v < 3; ++v) {
        double out[3] = {};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                out[i] += m[i][k] * vectors[v][k];
        for (int i = 0; i < 3; ++i)
            vectors[v][i] = float(out[i]);
    }
}

double verticalStretch(const Rows3& m)
{
    const double d = length(m[0]);
    if (!(d > 0))
        return 1;
    if (std::fabs(length(m[2]) / d - 1) > 0.01)
        return 1;
    const double s = length(m[1]) / d;
    return std::fabs(s - 1) > 0.01 ? s : 1;
}

} // namespace qv
