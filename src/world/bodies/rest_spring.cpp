#include "world/bodies/ground_rest.h"
#include "world/bodies/pose_maths.h"
#include "world/bodies/rest_vectors.h"

#include <cmath>
#include <numbers>

namespace qv {

namespace {

// Past these the spring starts again at its target: a step more than a quarter second
// after the last (or back in time), or a jump of more than 20 m.
constexpr double longestStepSeconds = 0.25;
constexpr double longestJumpMetres = 20.0;

Matrix3 transposedOf(const Matrix3& m)
{
    return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
}

// The rotation by the vector r (axis times angle); none when r has no length.
Matrix3 rotationBy(const Vector3& r)
{
    const double angle = std::sqrt(rest::dot(r, r));
    if (!(angle > 1e-12))
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double half = angle / 2;
    const double s = std::sin(half) / angle;
    return quatToMatrix({r[0] * s, r[1] * s, r[2] * s, std::cos(half)});
}

// The part's pitch and roll in degrees: its turn off the level frame that shares its
// forward direction, about that frame's side and forward axes.
std::array<double, 2> pitchAndRoll(const Matrix3& part, const Vector3& down, double w, int up, int forward, int side)
{
    const Matrix3 level = alignAxis(part, down, w, up, forward, side);
    Vector3 r;
    rotationVector(mat3Multiply(transposedOf(level), part), r);
    return {r[size_t(side)] * rest::degreesPerRadian, r[size_t(forward)] * rest::degreesPerRadian};
}

} // namespace

double RestSpring::step(std::vector<BodyPart>& poses, const SprungPart& sprung, const std::array<float, 9>& rested,
                        const Vector3& position, const Vector3& down, const Vector3& upInBody, const Vector3& centroid,
                        double clock, double hz, double inverse, std::array<double, 2>& pitchRollRested,
                        std::array<double, 2>& pitchRollDrawn)
{
    BodyPart* pose = nullptr;
    for (BodyPart& candidate : poses) {
        if (candidate.name == sprung.name)
            pose = &candidate;
    }
    if (!pose) {
        valid = false;
        return 0.0;
    }
    const Matrix3 b = rest::bodyToWorld(rested);
    const Matrix3 q = quatToMatrix({pose->rotation[0], pose->rotation[1], pose->rotation[2], pose->rotation[3]});
    const Vector3& n = upInBody;
    int up = std::fabs(n[0]) > std::fabs(n[1]) ? 0 : 1;
    if (std::fabs(n[2]) > std::fabs(n[size_t(up)]))
        up = 2;
    const double w = n[size_t(up)] < 0 ? -1.0 : 1.0;
    const int forward = up == 1 ? 2 : 1;
    const int side = up == 0 ? 2 : 0;

    const Matrix3 level = alignAxis(b, down, w, up, forward, side);
    const Matrix3 levelT = transposedOf(level);
    Vector3 turn;
    rotationVector(mat3Multiply(b, levelT), turn);
    const Vector3 target = applyMatrix(levelT, turn);

    const double dt = clock - time;
    if (valid && dt >= 0 && dt <= longestStepSeconds &&
        distanceBetween(position, lastPosition) <= longestJumpMetres * inverse) {
        const double omega = 2 * std::numbers::pi * hz;
        const double fade = std::exp(-omega * dt);
        for (size_t i = 0; i < 3; ++i) {
            const double x = lean[i] - target[i];
            const double k = rate[i] + omega * x;
            lean[i] = target[i] + (x + k * dt) * fade;
            rate[i] = (rate[i] - k * omega * dt) * fade;
        }
    } else {
        lean = target;
        rate = {};
    }
    time = clock;
    valid = true;
    lastPosition = position;

    const Matrix3 sprungAttitude = mat3Multiply(rotationBy(applyMatrix(level, lean)), level);
    const Matrix3 d = mat3Multiply(transposedOf(b), sprungAttitude);
    pitchRollRested = pitchAndRoll(mat3Multiply(b, q), down, w, up, forward, side);
    pitchRollDrawn = pitchAndRoll(mat3Multiply(sprungAttitude, q), down, w, up, forward, side);

    std::array<float, 9> turned;
    const Matrix3 dq = mat3Multiply(d, q);
    for (size_t i = 0; i < 9; ++i)
        turned[i] = float(dq[i]);
    const Quaternion rotation = quatFromMatrix(turned);
    pose->rotation = {float(rotation.x), float(rotation.y), float(rotation.z), float(rotation.w)};
    const Vector3 arm = rest::sub(rest::add(pose->pivot, pose->translation), centroid);
    pose->translation = rest::sub(rest::add(applyMatrix(d, arm), centroid), pose->pivot);

    Vector3 unused;
    return 2 * rotationVector(d, unused) * rest::degreesPerRadian;
}

} // namespace qv
