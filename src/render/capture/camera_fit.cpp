#include "render/capture/camera_fit.h"

#include "render/capture/capture_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace qv {
namespace {

using Rotation = std::array<int16_t, 9>;

struct RotationHash {
    std::size_t operator()(const Rotation& r) const
    {
        uint64_t h = 0xCBF29CE484222325ull;
        for (int16_t v : r)
            h = (h ^ uint16_t(v)) * 0x100000001B3ull;
        return std::size_t(h);
    }
};

ProjectionKey keyOf(const CaptureTransform& t)
{
    return ProjectionKey{t.h, t.ofx, t.ofy, t.shift()};
}

Rotation rotationOf(const CaptureTransform& t)
{
    Rotation r;
    std::copy(std::begin(t.rotation), std::end(t.rotation), r.begin());
    return r;
}

// The largest entry difference between the title's rotation and the transform's own, 2
// when it carries none.
float titleGap(const CaptureTransform& t)
{
    if (!t.hasTitleRotation)
        return 2.0f;
    float gap = 0.0f;
    for (int i = 0; i < 9; ++i)
        gap = std::max(gap, std::fabs(t.titleRotation[i] - float(t.rotation[i]) / 4096.0f));
    return gap;
}

void copyTitlePose(const CaptureTransform& t, PassCamera& camera)
{
    camera.rotationPc = t.rotationPc;
    camera.translationPc = t.translationPc;
    std::copy(std::begin(t.titleRotation), std::end(t.titleRotation), camera.titleRotation);
    camera.hasTitleRotation = t.hasTitleRotation != 0;
    std::copy(std::begin(t.titlePosition), std::end(t.titlePosition), camera.titlePosition);
    camera.hasTitlePosition = t.hasTitlePosition != 0;
    camera.cameraMark = t.titleUsable != 0;
}

float middleOf(std::vector<float>& values)
{
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

std::size_t ProjectionKeyHash::operator()(const ProjectionKey& key) const
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint64_t v : {uint64_t(key.h), uint64_t(uint32_t(key.ofx)), uint64_t(uint32_t(key.ofy)), uint64_t(key.shift)})
        h = (h ^ v) * 0x100000001B3ull;
    return std::size_t(h);
}

uint32_t CameraFit::passCameras(const CaptureFrame& frame, std::vector<PassCamera>& cameras)
{
    cameras.clear();
    if (frame.transforms.size() < 3 && std::none_of(frame.transforms.begin(), frame.transforms.end(),
                                                    [](const CaptureTransform& t) { return t.carriesTitleCamera(); }))
        return 0;
    ProjectionCounts counts;
    countTransforms(frame, counts);
    std::vector<std::pair<ProjectionKey, uint32_t>> keys(counts.begin(), counts.end());
    // Most vertex uses first; equal counts in key order, so that a frame always gives the
    // same list.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    for (const auto& [key, uses] : keys) {
        PassCamera camera;
        if (pluralityTransform(frame, key, uses, uint32_t(keys.size()), camera))
            cameras.push_back(camera);
    }
    return uint32_t(cameras.size());
}

void CameraFit::countTransforms(const CaptureFrame& frame, ProjectionCounts& counts)
{
    counts.reserve(frame.transforms.size());
    for (const CaptureVertex& record : frame.vertices)
        if (record.transform < frame.transforms.size())
            ++counts[keyOf(frame.transforms[record.transform])];
    for (const CaptureTransform& t : frame.transforms)
        counts.try_emplace(keyOf(t), 0);
}

bool CameraFit::pluralityTransform(const CaptureFrame& frame, const ProjectionKey& key, uint32_t vertexUses,
                                   uint32_t passCount, PassCamera& camera)
{
    camera.votes = camera.runnerUp = camera.transforms = camera.distinctRotations = 0;
    camera.passCount = passCount;
    camera.vertexUses = vertexUses;
    camera.lensH = key.h;
    camera.offsetX = key.ofx;
    camera.offsetY = key.ofy;

    std::vector<const CaptureTransform*> pass;
    for (const CaptureTransform& t : frame.transforms)
        if (keyOf(t) == key)
            pass.push_back(&t);
    std::unordered_map<Rotation, uint32_t, RotationHash> counts;
    counts.reserve(pass.size());
    for (const CaptureTransform* t : pass)
        ++counts[rotationOf(*t)];
    camera.transforms = uint32_t(pass.size());
    const auto marked = std::find_if(pass.begin(), pass.end(),
                                     [](const CaptureTransform* t) { return t->carriesTitleCamera(); });
    const bool enough = pass.size() >= 3 || (vertexUses != 0 && marked != pass.end());
    if (counts.empty() || !enough) {
        camera.reason = PassCamera::tooFew;
        return false;
    }
    camera.distinctRotations = uint32_t(counts.size());

    // Agreeing with the title's rotation counts first, then votes, then the smaller gap;
    // among equals the first in capture order stays.
    std::size_t choice = 0;
    for (std::size_t i = 1; i < pass.size(); ++i) {
        const float gap = titleGap(*pass[i]), choiceGap = titleGap(*pass[choice]);
        const bool agrees = gap <= agreement, choiceAgrees = choiceGap <= agreement;
        if (agrees != choiceAgrees) {
            if (agrees)
                choice = i;
            continue;
        }
        const uint32_t votes = counts[rotationOf(*pass[i])], choiceVotes = counts[rotationOf(*pass[choice])];
        if (votes > choiceVotes || (votes == choiceVotes && agrees && gap < choiceGap))
            choice = i;
    }
    const CaptureTransform& chosen = *pass[choice];
    const Rotation chosenRotation = rotationOf(chosen);
    for (int k = 0; k < 9; ++k)
        camera.rotation[k] = float(chosen.rotation[k]) / 4096.0f;
    camera.votes = counts[chosenRotation];
    for (const auto& [rotation, votes] : counts)
        if (rotation != chosenRotation)
            camera.runnerUp = std::max(camera.runnerUp, votes);
    copyTitlePose(chosen, camera);
    if (marked != pass.end()) {
        std::copy(std::begin((*marked)->titleRotation), std::end((*marked)->titleRotation), camera.rotation);
        copyTitlePose(**marked, camera);
    }
    camera.checkRotation();
    camera.valid = true;
    camera.reason = "";
    return true;
}

uint16_t CameraFit::medianOf(std::vector<uint16_t>& values)
{
    uint16_t median = 0;
    if (!values.empty()) {
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        median = values[values.size() / 2];
    }
    std::vector<uint16_t>().swap(values);
    return median;
}

void CameraFit::solve(const CaptureFrame& frame, PassCamera& camera)
{
    std::vector<CameraPoint> points;
    std::vector<uint16_t> depths;
    frame.cameraPoints(points, depths);
    if (points.size() < 24)
        return;
    std::vector<uint16_t> order = depths;
    const uint16_t median = medianOf(order);
    std::vector<float> axes[3];
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (depths[i] < median)
            continue;
        for (int a = 0; a < 3; ++a)
            axes[a].push_back(points[i][a]);
    }
    if (axes[0].size() < 24)
        return;
    camera.estimate.x = middleOf(axes[0]);
    camera.estimate.y = middleOf(axes[1]);
    camera.estimate.z = middleOf(axes[2]);
    camera.estimate.count = uint32_t(axes[0].size());
    camera.estimate.made = true;
}

float CameraFit::rotationGap(const PassCamera& camera, const float* rotation)
{
    if (!camera.hasTitleRotation)
        return 2.0f;
    float gap = 0.0f;
    for (int i = 0; i < 9; ++i)
        gap = std::max(gap, std::fabs(camera.titleRotation[i] - rotation[i]));
    return gap;
}

void CameraFit::takeTitlePositions(std::vector<PassCamera>& cameras)
{
    for (PassCamera& camera : cameras) {
        if (!camera.valid || !camera.hasTitlePosition || !camera.hasTitleRotation ||
            rotationGap(camera, camera.rotation) > agreement)
            continue;
        camera.hasPosition = true;
        std::copy(std::begin(camera.titlePosition), std::end(camera.titlePosition), camera.position);
    }
}

} // namespace qv
