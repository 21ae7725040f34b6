#include "world/host/pose_model_nodes.h"

#include "world/bodies/pose_maths.h"

#include <algorithm>

namespace qv {

namespace {

using Matrix4 = std::array<double, 16>;

constexpr Matrix4 identity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Column-major product a·b.
Matrix4 product(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = sum;
        }
    }
    return out;
}

Vector3 times(const Matrix3& m, const Vector3& v)
{
    return applyMatrix(m, v);
}

// The pose's turn and move carried into the model's frame: R' = S·R·Sᵀ, and the move
// pivot' + offset' − R'·pivot'.
Matrix4 poseDelta(const BodyPart& pose, const Matrix3& s, double inverse)
{
    const Matrix3 r = quatToMatrix({pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]});
    const Matrix3 turned = mat3Multiply(mat3Multiply(s, r), transposed(s));
    Vector3 pivot = times(s, pose.pivot), offset = times(s, pose.translation);
    for (int i = 0; i < 3; ++i) {
        pivot[i] *= inverse;
        offset[i] *= inverse;
    }
    const Vector3 swung = times(turned, pivot);
    Matrix4 delta = identity4;
    for (int r0 = 0; r0 < 3; ++r0) {
        for (int c = 0; c < 3; ++c)
            delta[4 * c + r0] = turned[3 * r0 + c];
        delta[12 + r0] = pivot[r0] + offset[r0] - swung[r0];
    }
    return delta;
}

// Each node's posed delta and rest matrix carried down its parents, as one 4 x 4 matrix a
// node: the posed chain times the rest chain.
void chainMatrices(const BodyMesh& model, const std::vector<Matrix4>& delta, std::vector<float>& drawn)
{
    const size_t count = model.nodes.size();
    std::vector<Matrix4> rest(count), posed(count);
    std::vector<uint8_t> done(count, 0);
    std::vector<size_t> chain;
    for (size_t i = 0; i < count; ++i) {
        // Up the parent chain to the first node done; a parent out of range or met twice
        // (a loop) ends the chain as a root.
        chain.clear();
        for (size_t j = i; j < count && !done[j];) {
            if (std::find(chain.begin(), chain.end(), j) != chain.end())
                break;
            chain.push_back(j);
            const int32_t parent = model.nodes[j].parent;
            j = parent >= 0 ? size_t(parent) : count;
        }
        for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
            const size_t n = *at;
            const int32_t parent = model.nodes[n].parent;
            const bool hasParent = parent >= 0 && size_t(parent) < count && done[size_t(parent)];
            rest[n] = hasParent ? product(rest[size_t(parent)], model.nodes[n].local) : model.nodes[n].local;
            posed[n] = hasParent ? product(posed[size_t(parent)], delta[n]) : delta[n];
            done[n] = 1;
        }
    }
    drawn.reserve(count * 16);
    for (size_t n = 0; n < count; ++n) {
        const Matrix4 m = product(posed[n], rest[n]);
        for (double v : m)
            drawn.push_back(float(v));
    }
}

} // namespace

int32_t poseModelNodes(const BodyMesh& model, const std::vector<BodyPart>& poses, const ModelAxes& axes,
                       double unitsPerMetre, std::vector<float>& drawn)
{
    drawn.clear();
    if (poses.empty())
        return 0;
    Matrix3 s{};
    for (int k = 0; k < 3; ++k)
        s[3 * std::clamp(axes.axis[k], 0, 2) + k] = axes.sign[k];
    const double inverse = unitsPerMetre > 0 ? 1.0 / unitsPerMetre : 0.0;
    const size_t count = model.nodes.size();
    std::vector<Matrix4> delta(count, identity4);
    int32_t unnamed = 0;
    for (const BodyPart& pose : poses) {
        const auto node = std::find_if(model.nodes.begin(), model.nodes.end(),
                                       [&](const BodyMesh::Node& n) { return n.name == pose.name; });
        if (node == model.nodes.end()) {
            ++unnamed;
            continue;
        }
        delta[size_t(node - model.nodes.begin())] = poseDelta(pose, s, inverse);
    }

    chainMatrices(model, delta, drawn);
    return unnamed;
}

void restNodeMatrices(const BodyMesh& model, std::vector<float>& drawn)
{
    drawn.clear();
    chainMatrices(model, std::vector<Matrix4>(model.nodes.size(), identity4), drawn);
}

} // namespace qv
