#include "render/capture/frame_pose.h"

#include <algorithm>
#include <cmath>

#include "render/capture/camera_fit.h"
#include "render/capture/capture_records.h"

namespace qv {
namespace {

float lengthOf(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The angle between the title's copy of the rotation and the rotation the GTE ran with,
// taken on the first transform of the pass that carried the copy.
float titleAgainstGte(const CaptureFrame& frame, const FramePose& pose)
{
    for (const CaptureTransform& t : frame.transforms) {
        if (!t.carriesTitleCamera() || t.h != pose.h || t.ofx != pose.offsetX || t.ofy != pose.offsetY)
            continue;
        float ran[9];
        for (int k = 0; k < 9; ++k)
            ran[k] = float(t.rotation[k]) / 4096.0f;
        return rotationAngle(t.titleRotation, ran);
    }
    return -1.0f;
}

// How many frames back the title's position can be differenced, 0 when none can.
uint32_t titleReach(const std::array<CaptureFrame, 4>& frames, uint64_t depth, const FramePose& estimate)
{
    if (estimate.framesBack != 0)
        return estimate.framesBack;
    for (uint64_t i = depth + 1; i <= 3; ++i) {
        FramePose earlier;
        if (frames[i].estimatePose(earlier) && earlier.hasTitlePosition)
            return uint32_t(i - depth);
    }
    return 0;
}

// The fit's camera of the pass as the pose's rotation, projection and evidence.
void takePassCamera(const PassCamera& camera, FramePose& pose)
{
    pose.valid = camera.valid;
    std::copy(std::begin(camera.rotation), std::end(camera.rotation), pose.rotation);
    pose.support = camera.votes;
    pose.runnerUp = camera.runnerUp;
    pose.passTransforms = camera.transforms;
    pose.distinctRotations = camera.distinctRotations;
    pose.orthogonalityError = camera.orthonormalityError;
    pose.determinant = camera.determinant;
    pose.h = camera.lensH;
    pose.offsetX = camera.offsetX;
    pose.offsetY = camera.offsetY;
    pose.rotationPc = camera.rotationPc;
    pose.translationPc = camera.translationPc;
    std::copy(std::begin(camera.titleRotation), std::end(camera.titleRotation), pose.titleRotation);
    pose.hasTitleRotation = camera.hasTitleRotation;
    std::copy(std::begin(camera.titlePosition), std::end(camera.titlePosition), pose.titlePosition);
    pose.hasTitlePosition = camera.hasTitlePosition;
    pose.titleUsable = camera.cameraMark;
    pose.passVotes = camera.vertexUses;
    pose.passKeys = camera.passCount;
    pose.reason = camera.reason;
}

} // namespace

bool CaptureFrame::estimatePose(FramePose& pose) const
{
    if (transforms.size() < 3 && std::none_of(transforms.begin(), transforms.end(),
                                              [](const CaptureTransform& t) { return t.carriesTitleCamera(); })) {
        pose.reason = "fewer than three transforms in the frame";
        return false;
    }
    ProjectionCounts votes;
    CameraFit::countTransforms(*this, votes);
    auto best = votes.begin();
    for (auto it = votes.begin(); it != votes.end(); ++it)
        if (it->second > best->second || (it->second == best->second && it->first < best->first))
            best = it;
    PassCamera camera;
    const bool found = CameraFit::pluralityTransform(*this, best->first, best->second, uint32_t(votes.size()), camera);
    takePassCamera(camera, pose);
    return found;
}

TitleCamera CaptureFrame::titleCamera() const
{
    TitleCamera title;
    FramePose pose;
    if (!estimatePose(pose))
        return title;
    std::copy(std::begin(pose.titleRotation), std::end(pose.titleRotation), title.rotation);
    title.hasRotation = pose.hasTitleRotation;
    std::copy(std::begin(pose.titlePosition), std::end(pose.titlePosition), title.position);
    title.hasPosition = pose.hasTitlePosition;
    return title;
}

float rotationAngle(const float* a, const float* b)
{
    double sum = 0;
    for (int k = 0; k < 9; ++k)
        sum += double(a[k]) * double(b[k]);
    return float(std::acos(std::clamp((sum - 1.0) / 2.0, -1.0, 1.0)) * 57.29577951308232);
}

FramePose poseAtDepth(const std::array<CaptureFrame, 4>& frames, uint64_t depth, bool audit)
{
    FramePose result;
    if (depth > 3) {
        result.reason = "no such depth";
        return result;
    }
    const CaptureFrame& frame = frames[depth];
    FramePose estimate;
    const bool found = frame.estimatePose(estimate);
    const bool fromTitle = found && estimate.hasTitleRotation;
    PassCamera far;
    CameraFit::solve(frame, far);
    estimate.hasFarMedian = far.estimate.made;
    estimate.farMedian[0] = far.estimate.x;
    estimate.farMedian[1] = far.estimate.y;
    estimate.farMedian[2] = far.estimate.z;
    estimate.farMedianCount = far.estimate.count;
    if (!found)
        return estimate;

    if (!fromTitle || audit) {
        for (uint64_t j = depth + 1; j <= 3; ++j) {
            if (frames[j].vertices.size() >= 24) {
                estimate.framesBack = uint32_t(j - depth);
                frame.displacementSince(frames[j], estimate);
                break;
            }
        }
        if (!estimate.hasDisplacement && estimate.framesBack == 0)
            estimate.reason = "no earlier frame in the capture has records to compare against";
        if (!fromTitle)
            return estimate;
    }

    result.valid = true;
    std::copy(std::begin(estimate.rotation), std::end(estimate.rotation), result.rotation);
    result.reason.clear();
    result.fromTitle = true;
    result.orthogonalityError = estimate.orthogonalityError;
    result.determinant = estimate.determinant;
    result.h = estimate.h;
    result.offsetX = estimate.offsetX;
    result.offsetY = estimate.offsetY;
    result.passVotes = estimate.passVotes;
    result.passKeys = estimate.passKeys;
    result.passTransforms = estimate.passTransforms;
    if (estimate.hasTitlePosition) {
        std::copy(std::begin(estimate.titlePosition), std::end(estimate.titlePosition), result.worldPosition);
        result.hasWorldPosition = true;
    }

    uint32_t reach = 0;
    if (result.hasWorldPosition) {
        reach = titleReach(frames, depth, estimate);
        const TitleCamera earlier = reach != 0 && depth + reach <= 3 ? frames[depth + reach].titleCamera()
                                                                     : TitleCamera{};
        if (earlier.hasPosition) {
            for (int a = 0; a < 3; ++a)
                result.displacement[a] = result.worldPosition[a] - earlier.position[a];
            result.distance = lengthOf(result.displacement);
            result.framesBack = reach;
            result.hasDisplacement = true;
        } else {
            result.reason = reach != 0 ? "the earlier frame this one reaches back to carries no camera position"
                                       : "no earlier frame in the capture carries a camera to difference against";
        }
    }
    if (!result.hasDisplacement && result.reason.empty())
        result.reason = "no displacement was computed for this frame";

    if (estimate.hasFarMedian) {
        std::copy(std::begin(estimate.farMedian), std::end(estimate.farMedian), result.farMedian);
        result.farMedianCount = estimate.farMedianCount;
        result.hasFarMedian = true;
    }
    if (estimate.hasDisplacement) {
        std::copy(std::begin(estimate.displacement), std::end(estimate.displacement), result.geometryShift);
        result.hasGeometryShift = true;
    }

    result.support = estimate.support;
    result.runnerUp = estimate.runnerUp;
    result.passTransforms = estimate.passTransforms;
    result.distinctRotations = estimate.distinctRotations;
    result.audited = true;
    result.auditRotation = titleAgainstGte(frame, estimate);
    const uint64_t back = depth + (reach != 0 ? reach : estimate.framesBack);
    if (back > depth && back <= 3) {
        FramePose then;
        if (frames[back].estimatePose(then) && then.hasTitleRotation)
            result.auditReach = rotationAngle(then.titleRotation, estimate.rotation);
    }
    if (estimate.hasDisplacement && result.hasDisplacement && estimate.framesBack == result.framesBack) {
        float gap[3];
        for (int a = 0; a < 3; ++a)
            gap[a] = estimate.displacement[a] - result.displacement[a];
        result.auditPosition = lengthOf(gap);
        result.followers = estimate.followers;
        result.heldStill = estimate.heldStill;
        result.farCount = estimate.farCount;
    }
    return result;
}

} // namespace qv
