#include "model/gltf_asset.h"
#include "model/matrix4d.h"

#include <cmath>
#include <cstring>

namespace qv::gltf {

namespace {

void identity(double out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = i % 5 == 0 ? 1.0 : 0.0;
}

} // namespace

double* trsMatrix(double out[16], const double translation[3], const double rotation[4], const double scale[3])
{
    double x = rotation[0], y = rotation[1], z = rotation[2], w = rotation[3];
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length > 0) {
        x /= length;
        y /= length;
        z /= length;
        w /= length;
    } else {
        x = y = z = 0;
        w = 1;
    }
    const double columns[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                                  {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                                  {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            out[c * 4 + r] = scale[c] * columns[c][r];
        out[c * 4 + 3] = 0;
    }
    out[12] = translation[0];
    out[13] = translation[1];
    out[14] = translation[2];
    out[15] = 1;
    return out;
}

double* Asset::nodeWorldMatrix(double out[16], int32_t node) const
{
    identity(out);
    if (node < 0 || size_t(node) >= nodes.size())
        return out;
    // The chain from the node up; it holds at most one entry more than there are nodes.
    std::vector<int32_t> chain;
    for (int32_t at = node; at >= 0 && size_t(at) < nodes.size() && chain.size() <= nodes.size();
         at = nodes[size_t(at)].parent)
        chain.push_back(at);
    for (size_t i = chain.size(); i-- > 0;) {
        const Node& link = nodes[size_t(chain[i])];
        const std::array<double, 16> local = link.localMatrix();
        double product[16];
        multiplyMatrix4(out, local.data(), product);
        std::memcpy(out, product, sizeof product);
    }
    return out;
}

std::array<double, 16> Node::localMatrix() const
{
    std::array<double, 16> out;
    if (hasMatrix)
        std::memcpy(out.data(), matrix, sizeof matrix);
    else
        trsMatrix(out.data(), translation, rotation, scale);
    return out;
}

std::vector<int32_t> Asset::sceneRoots() const
{
    if (scene >= 0 && size_t(scene) < scenes.size())
        return scenes[size_t(scene)].nodes;
    std::vector<int32_t> roots;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent == -1)
            roots.push_back(int32_t(i));
    return roots;
}

} // namespace qv::gltf

namespace qv {

void multiplyMatrix4(const double a[16], const double b[16], double out[16])
{
    // Column-major a and b are, read rows first, their transposes A and B; a x b is then
    // (B x A) read back, which is A's product with B.
    Matrix4d first, second;
    std::memcpy(first.m.data(), a, sizeof first.m);
    std::memcpy(second.m.data(), b, sizeof second.m);
    const Matrix4d result = first.product(second);
    std::memcpy(out, result.m.data(), sizeof result.m);
}

bool invertMatrix4(const double m[16], double inverse[16])
{
    // The 3 x 3 minor of m without row `skipRow` and column `skipColumn` (indices of the
    // column-major array: element (row, column) at column * 4 + row).
    const auto minor = [m](int skipRow, int skipColumn) {
        double a[9];
        int n = 0;
        for (int column = 0; column < 4; ++column) {
            if (column == skipColumn)
                continue;
            for (int row = 0; row < 4; ++row)
                if (row != skipRow)
                    a[n++] = m[column * 4 + row];
        }
        // a is column-major 3 x 3.
        return a[0] * (a[4] * a[8] - a[7] * a[5]) - a[3] * (a[1] * a[8] - a[7] * a[2]) +
               a[6] * (a[1] * a[5] - a[4] * a[2]);
    };
    double cofactor[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            cofactor[column * 4 + row] = ((row + column) % 2 ? -1.0 : 1.0) * minor(row, column);
    double determinant = 0;
    for (int column = 0; column < 4; ++column)
        determinant += m[column * 4] * cofactor[column * 4];
    if (determinant == 0) {
        gltf::identity(inverse);
        return false;
    }
    // The inverse is the adjugate (the cofactors transposed) over the determinant.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            inverse[column * 4 + row] = cofactor[row * 4 + column] / determinant;
    return true;
}

} // namespace qv
