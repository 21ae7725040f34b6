#include "render/capture/camera_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "render/capture/capture_records.h"
#include "render/capture/frame_pose.h"

namespace qv {
namespace {

ProjectionKey keyOf(const CaptureTransform& t)
{
    return ProjectionKey{t.h, t.ofx, t.ofy, t.shift()};
}

std::array<int16_t, 9> rotationOf(const CaptureTransform& t)
{
    std::array<int16_t, 9> r;
    std::copy(std::begin(t.rotation), std::end(t.rotation), r.begin());
    return r;
}

bool sameRotation(const CaptureTransform& a, const CaptureTransform& b)
{
    return std::equal(std::begin(a.rotation), std::end(a.rotation), std::begin(b.rotation));
}

// The largest entry difference between the title's copy and the transform's own rotation,
// 2 when it carries no copy.
float titleGap(const CaptureTransform& t)
{
    if (!t.hasTitleRotation)
        return 2.0f;
    float gap = 0;
    for (int i = 0; i < 9; ++i)
        gap = std::max(gap, std::fabs(t.titleRotation[i] - float(t.rotation[i]) / 4096.0f));
    return gap;
}

void copyTitlePart(const CaptureTransform& t, FramePose& pose)
{
    std::copy(std::begin(t.titleRotation), std::end(t.titleRotation), pose.titleRotation);
    pose.hasTitleRotation = t.hasTitleRotation;
    std::copy(std::begin(t.titlePosition), std::end(t.titlePosition), pose.titlePosition);
    pose.hasTitlePosition = t.hasTitlePosition;
    pose.titleUsable = t.titleUsable;
}

float medianOf(std::vector<float>& values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

void CameraFit::countTransforms(const CaptureFrame& frame, std::map<ProjectionKey, uint32_t>& votes)
{
    votes.clear();
    for (const CaptureVertex& record : frame.vertices) {
        if (record.transform < frame.transforms.size())
            ++votes[keyOf(frame.transforms[record.transform])];
    }
    for (const CaptureTransform& t : frame.transforms)
        votes.try_emplace(keyOf(t), 0);
}

bool CameraFit::pluralityTransform(const CaptureFrame& frame, const ProjectionKey& key, uint32_t votes, uint32_t keys,
                                   FramePose& pose)
{
    pose.passVotes = votes;
    pose.passKeys = keys;
    pose.h = key.h;
    pose.offsetX = key.ofx;
    pose.offsetY = key.ofy;
    pose.support = pose.runnerUp = pose.passTransforms = pose.distinctRotations = 0;

    std::vector<const CaptureTransform*> pass;
    for (const CaptureTransform& t : frame.transforms) {
        if (keyOf(t) == key)
            pass.push_back(&t);
    }
    // Each transform's count of the pass's transforms sharing its rotation, and the first
    // transform of each rotation.
    std::map<std::array<int16_t, 9>, uint32_t> counts;
    for (const CaptureTransform* t : pass)
        ++counts[rotationOf(*t)];
    std::vector<uint32_t> shared;
    std::vector<std::size_t> firsts;
    for (std::size_t i = 0; i < pass.size(); ++i) {
        shared.push_back(counts[rotationOf(*pass[i])]);
        const bool first = std::none_of(firsts.begin(), firsts.end(),
                                        [&](std::size_t f) { return sameRotation(*pass[f], *pass[i]); });
        if (first)
            firsts.push_back(i);
    }
    pose.passTransforms = uint32_t(pass.size());
    const auto titled = std::find_if(pass.begin(), pass.end(),
                                     [](const CaptureTransform* t) { return t->carriesTitleCamera(); });
    const bool enough = pass.size() >= 3 || (votes != 0 && titled != pass.end());
    if (firsts.empty() || !enough) {
        pose.reason = "this pass has too few transforms to have a plurality";
        return false;
    }
    pose.distinctRotations = uint32_t(firsts.size());

    std::size_t choice = 0;
    for (std::size_t i = 1; i < pass.size(); ++i) {
        const float gap = titleGap(*pass[i]), choiceGap = titleGap(*pass[choice]);
        const bool agrees = gap <= agreement, choiceAgrees = choiceGap <= agreement;
        if (agrees != choiceAgrees) {
            if (agrees)
                choice = i;
            continue;
        }
        if (shared[i] > shared[choice] || (shared[i] == shared[choice] && agrees && gap < choiceGap))
            choice = i;
    }
    const CaptureTransform& chosen = *pass[choice];
    for (int k = 0; k < 9; ++k)
        pose.rotation[k] = float(chosen.rotation[k]) / 4096.0f;
    pose.support = shared[choice];
    for (std::size_t f : firsts) {
        if (!sameRotation(*pass[f], chosen))
            pose.runnerUp = std::max(pose.runnerUp, shared[f]);
    }
    copyTitlePart(chosen, pose);
    pose.rotationPc = chosen.rotationPc;
    pose.translationPc = chosen.translationPc;
    if (titled != pass.end()) {
        std::copy(std::begin((*titled)->titleRotation), std::end((*titled)->titleRotation), pose.rotation);
        copyTitlePart(**titled, pose);
    }
    TransformVote::checkRotation(pose);
    pose.valid = true;
    pose.reason.clear();
    return true;
}

void CameraFit::solve(const CaptureFrame& frame, FramePose& pose)
{
    std::vector<CameraPoint> points;
    std::vector<uint16_t> depths;
    frame.cameraPoints(points, depths);
    if (points.size() < 24)
        return;
    std::vector<uint16_t> order = depths;
    const uint16_t median = upperMedian(order);
    std::vector<float> axes[3];
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (depths[i] < median)
            continue;
        for (int a = 0; a < 3; ++a)
            axes[a].push_back(points[i][a]);
    }
    if (axes[0].size() < 24)
        return;
    for (int a = 0; a < 3; ++a)
        pose.farMedian[a] = medianOf(axes[a]);
    pose.farMedianCount = uint32_t(axes[0].size());
    pose.hasFarMedian = true;
}

uint16_t CameraFit::upperMedian(std::vector<uint16_t>& values)
{
    uint16_t median = 0;
    if (!values.empty()) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        median = values[values.size() / 2];
    }
    std::vector<uint16_t>().swap(values);
    return median;
}

void TransformVote::checkRotation(FramePose& pose)
{
    const float* r = pose.rotation;
    float error = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float dot = r[i] * r[j] + r[3 + i] * r[3 + j] + r[6 + i] * r[6 + j];
            error = std::max(error, std::fabs(dot - (i == j ? 1.0f : 0.0f)));
        }
    }
    pose.orthogonalityError = error;
    pose.determinant = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                       r[2] * (r[3] * r[7] - r[4] * r[6]);
}

} // namespace qv
