#include "world/bodies/ground_rest.h"

#include "world/bodies/ground_index.h"
#include "world/bodies/pose_maths.h"
#include "world/bodies/rest_vectors.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Past these a rest is not what the body needs: a barrier or a wall it is pushed into.
constexpr double mostTurnDegrees = 6.0;
constexpr double mostDepthMetres = 0.25;
constexpr int iterations = 3;

// The last pose of that name, or null.
const BodyPart* lastPoseNamed(const std::vector<BodyPart>& poses, const std::string& name)
{
    const BodyPart* found = nullptr;
    for (const BodyPart& pose : poses) {
        if (pose.name == name)
            found = &pose;
    }
    return found;
}

// The chassis's and the sprung part's heights (upward, metres); both the chassis's without
// a sprung part.
std::array<double, 2> heightsOf(const Vector3& position, const std::array<float, 9>& attitude,
                                const std::vector<BodyPart>& poses, const SprungPart* sprung, const Vector3& v,
                                double metresPerUnit)
{
    if (sprung)
        return bodyPartHeight(v, metresPerUnit, position, attitude, poses, sprung->name);
    const double chassis = bodyPartHeight(v, metresPerUnit, position, attitude, {}, {})[0];
    return {chassis, chassis};
}

// Turns each row by the rotation that takes q onto g (Rodrigues' formula), in single precision.
void turnRows(std::array<float, 9>& rows, const Vector3& q, const Vector3& g)
{
    const Vector3 axis = rest::cross(q, g);
    const double s = std::sqrt(rest::dot(axis, axis));
    if (!(s > 1e-12))
        return;
    const Vector3 k = rest::scaled(axis, 1.0 / s);
    const double c = rest::dot(q, g);
    for (int r = 0; r < 3; ++r) {
        const Vector3 row = {rows[3 * r], rows[3 * r + 1], rows[3 * r + 2]};
        const Vector3 kx = rest::cross(k, row);
        const double along = rest::dot(k, row) * (1 - c);
        for (int i = 0; i < 3; ++i)
            rows[3 * r + i] = float(row[i] * c + kx[i] * s + k[i] * along);
    }
}

double turnBetween(const std::array<float, 9>& a, const std::array<float, 9>& b)
{
    double trace = 0;
    for (int i = 0; i < 9; ++i)
        trace += double(a[i]) * double(b[i]);
    return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * rest::degreesPerRadian;
}

} // namespace

Vector3 rest::carry(const BodyPart& pose, const Vector3& p)
{
    const Matrix3 r = quatToMatrix({pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]});
    const Vector3 d = rest::sub(p, pose.pivot);
    const Vector3 turned = applyMatrix(r, d);
    return rest::add(rest::add(pose.pivot, turned), pose.translation);
}

std::array<double, 2> bodyPartHeight(const Vector3& down, double metresPerUnit, const Vector3& point,
                                     const std::array<float, 9>& rotation, const std::vector<BodyPart>& parts,
                                     const std::string& name)
{
    const double scale = metresPerUnit > 0 ? metresPerUnit : 1.0;
    const BodyPart* pose = lastPoseNamed(parts, name);
    const Vector3 moved = pose ? rest::carry(*pose, {0, 0, 0}) : Vector3{0, 0, 0};
    return {-scale * rest::dot(point, down),
            -scale * rest::dot(rest::add(point, rest::toWorld(rotation, moved)), down)};
}

bool normalize3(Vector3& v)
{
    const double length = std::sqrt(rest::dot(v, v));
    if (!(length > 1e-12))
        return false;
    for (double& c : v)
        c /= length;
    return true;
}

bool measureUnderside(const GroundIndex& ground, const SprungPart& sprung, const WorldBody& body, double metresPerUnit,
                      double reference, std::array<double, 2>& clearance)
{
    const double scale = metresPerUnit > 0 ? metresPerUnit : 1.0;
    const double inverse = 1.0 / scale;
    const Vector3& v = body.ground.up;
    const BodyPart* pose = lastPoseNamed(body.nodes, sprung.name);
    clearance = {0.0, 0.0};
    bool got[2] = {false, false};
    for (const Vector3& point : sprung.underside) {
        const Vector3 local = pose ? rest::carry(*pose, point) : point;
        const Vector3 w = rest::add(body.position, rest::toWorld(body.rotation, local));
        double h = 0;
        if (!ground.heightAt(w, reference, 1.5 * inverse, h, nullptr, 0.05 * inverse))
            continue;
        const double gap = (h - rest::dot(w, v)) * scale;
        const size_t group = point[2] >= sprung.split ? 0 : 1;
        if (!got[group] || gap < clearance[group])
            clearance[group] = gap;
        got[group] = true;
    }
    return got[0] || got[1];
}

void solveGroundRest(RestResult& result, const GroundIndex& ground, const RestContacts& set, double metresPerUnit,
                     bool commit, WorldBody& body, const SprungPart* sprung, RestSpring& spring, double clock,
                     double springHz)
{
    result = RestResult{};
    if (!body.ground.present) {
        result.failure = "the title says nothing of its ground";
        return;
    }
    if (ground.triangleCount() == 0) {
        result.failure = "the folder draws no ground to rest on";
        return;
    }
    if (set.contacts.size() < 3) {
        result.failure = "fewer than three contacts";
        return;
    }
    const size_t count = std::min(set.contacts.size(), size_t(RestResult::mostContacts));
    result.contactsUsed = int32_t(count);
    const double scale = metresPerUnit > 0 ? metresPerUnit : 1.0;
    const double inverse = 1.0 / scale;
    const double reach = 1.5 * inverse;
    const double seam = 0.05 * inverse;
    const double d = body.ground.lift > 0 ? body.ground.lift : 0.0;
    result.clearance = scale * d;
    const Vector3& v = body.ground.up;
    const Vector3& across = ground.across();
    const Vector3& along = ground.along();
    const std::array<float, 9>& title = body.ground.unsprung;

    // The gaps as the title placed the body.
    double sum = 0;
    int found = 0;
    for (size_t i = 0; i < count; ++i) {
        const Vector3 w = rest::add(body.position, rest::toWorld(body.rotation, set.contacts[i].point));
        const double u = rest::dot(w, v);
        double h = 0;
        if (ground.heightAt(w, u + d, reach, h, nullptr, 0)) {
            result.gapsPlaced[i] = scale * (h - u);
            sum += h;
            ++found;
        }
    }
    const double reference = found ? sum / found : 0.0;
    if (sprung && found)
        result.undersideMeasured = measureUnderside(ground, *sprung, body, metresPerUnit, reference,
                                                    result.undersidePlaced);

    // The plane of the contacts in the body's frame, and its normal.
    Vector3 n = {rest::dot(v, {title[0], title[1], title[2]}), rest::dot(v, {title[3], title[4], title[5]}),
                 rest::dot(v, {title[6], title[7], title[8]})};
    normalize3(n);
    Vector3 t1, t2;
    // n is unit length, as the ground's down direction is, so it always has a basis.
    static_cast<void>(tangentBasis(n, t1, t2));
    double a[RestResult::mostContacts], b[RestResult::mostContacts], height[RestResult::mostContacts];
    for (size_t i = 0; i < count; ++i) {
        const Vector3& c = set.contacts[i].point;
        a[i] = rest::dot(c, t1);
        b[i] = rest::dot(c, t2);
        height[i] = rest::dot(c, n);
    }
    Vector3 fit;
    if (!fitPlane(a, b, height, count, fit)) {
        result.failure = "its contacts lie in a line";
        return;
    }
    Vector3 m = rest::cross(rest::add(t1, rest::scaled(n, fit[1])), rest::add(t2, rest::scaled(n, fit[2])));
    normalize3(m);
    if (rest::dot(m, n) < 0)
        m = rest::scaled(m, -1);

    std::array<float, 9> rows = title;
    Vector3 p = body.position;
    for (int pass = 0; pass < iterations; ++pass) {
        double e[RestResult::mostContacts], nn[RestResult::mostContacts], target[RestResult::mostContacts];
        for (size_t i = 0; i < count; ++i) {
            const Vector3 w = rest::add(p, rest::toWorld(rows, set.contacts[i].point));
            double h = 0;
            if (!ground.heightAt(w, d + rest::dot(w, v), reach, h, nullptr, seam)) {
                result.failure = "a contact has no drawn ground near it";
                result.contactWithoutGround = set.contacts[i].name;
                return;
            }
            e[i] = rest::dot(w, across);
            nn[i] = rest::dot(w, along);
            target[i] = h - d;
        }
        Vector3 plane;
        if (!fitPlane(e, nn, target, count, plane)) {
            result.failure = "the ground under its contacts fixes no plane";
            return;
        }
        Vector3 g = rest::cross(rest::add(across, rest::scaled(v, plane[1])),
                                rest::add(along, rest::scaled(v, plane[2])));
        normalize3(g);
        if (rest::dot(g, v) < 0)
            g = rest::scaled(g, -1);
        Vector3 q = rest::toWorld(rows, m);
        normalize3(q);
        turnRows(rows, q, g);
        double gaps = 0;
        for (size_t i = 0; i < count; ++i) {
            const Vector3 w = rest::add(p, rest::toWorld(rows, set.contacts[i].point));
            gaps += plane[0] + plane[1] * rest::dot(w, across) + plane[2] * rest::dot(w, along) - rest::dot(w, v);
        }
        p = rest::add(p, rest::scaled(v, gaps / double(count)));
    }

    // A body well over its ground (10 cm or more) keeps the title's attitude.
    const double blend = std::clamp(scale * d / 0.1, 0.0, 1.0);
    if (blend > 0)
        rows = blendAttitude(rows, title, blend);
    result.turn = turnBetween(rows, title);
    result.lift = -scale * rest::dot(rest::sub(p, body.position), v);
    for (size_t i = 0; i < count; ++i) {
        const Vector3 w = rest::add(p, rest::toWorld(rows, set.contacts[i].point));
        const double u = rest::dot(w, v);
        double h = 0, layer = -1;
        if (ground.heightAt(w, d + u, reach, h, &layer, seam))
            result.gapsRested[i] = scale * (h - u);
        if (layer >= 0 && scale * layer < 0.05)
            ++result.contactsNearAnotherSurface;
    }
    result.solved = true;

    const double deepest = std::min(0.0,
                                    *std::min_element(result.gapsPlaced.begin(), result.gapsPlaced.begin() + count));
    if (result.turn > mostTurnDegrees)
        result.refusal = "it would turn it further off the title's attitude than a road does";
    else if (deepest < -mostDepthMetres)
        result.refusal = "a contact is further under the ground found for it than a road is";
    if (result.refusal) {
        result.refusalTurn = result.turn;
        result.refusalDepth = -deepest;
        result.turn = 0;
        result.lift = 0;
        result.gapsRested = result.gapsPlaced;
        spring.valid = false;
        return;
    }

    result.heightsPlaced = heightsOf(body.position, body.rotation, body.nodes, sprung, v, metresPerUnit);
    std::vector<BodyPart> working = body.nodes;
    for (const BodyPart& given : body.ground.nodes) {
        for (BodyPart& pose : working) {
            if (pose.name == given.name) {
                pose.rotation = given.rotation;
                pose.pivot = given.pivot;
                pose.translation = given.translation;
            }
        }
    }
    if (sprung && commit && springHz > 0) {
        result.springHz = springHz;
        Vector3 centroid = {};
        for (size_t i = 0; i < count; ++i)
            centroid = rest::add(centroid, set.contacts[i].point);
        centroid = rest::scaled(centroid, 1.0 / double(count));
        result.springLean = spring.step(working, *sprung, rows, p, v, n, centroid, clock, springHz, inverse,
                                        result.pitchRollRested, result.pitchRollDrawn);
    } else {
        spring.valid = false;
    }
    if (result.undersideMeasured) {
        WorldBody rested;
        rested.position = p;
        rested.rotation = rows;
        rested.nodes = working;
        rested.ground.up = v;
        if (!measureUnderside(ground, *sprung, rested, metresPerUnit, reference, result.undersideRested))
            result.undersideRested = {0.0, 0.0};
    }
    result.heightsDrawn = heightsOf(p, rows, working, sprung, v, metresPerUnit);
    result.heightsKnown = true;
    if (commit) {
        body.position = p;
        body.rotation = rows;
        body.nodes = std::move(working);
    }
}

} // namespace qv
