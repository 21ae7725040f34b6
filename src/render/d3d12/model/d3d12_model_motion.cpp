#include "render/d3d12/model/d3d12_model_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {
namespace {

double motionAxisDot(const Float4& a, const Float4& b)
{
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

Float4 motionProjectionRow(const MotionCamera& camera, float shiftX, float shiftY)
{
    return {camera.focal, camera.centre[0] + shiftX, camera.centre[1] + shiftY, camera.projectionWord};
}

} // namespace

double MotionCamera::turnDegrees(const MotionCamera& other) const
{
    double trace = 0.0;
    for (size_t i = 0; i < 3; ++i)
        trace += motionAxisDot(axes[i], other.axes[i]);
    const double cosine = std::clamp((trace - 1.0) / 2.0, -1.0, 1.0);
    return std::acos(cosine) * 57.29577951308232;
}

double MotionCamera::distanceMetres(const MotionCamera& other) const
{
    const float scale = metresPerUnit > 0 ? metresPerUnit : other.metresPerUnit;
    if (!(scale > 0))
        return -1.0;
    double sum = 0.0;
    for (size_t i = 0; i < 3; ++i) {
        const double d = double(position[i]) - other.position[i];
        sum += d * d;
    }
    return std::sqrt(sum) * scale;
}

MotionBlock identityMotion(const MotionCamera& current)
{
    MotionBlock block{};
    block[0] = {1, 0, 0, 0};
    block[1] = {0, 1, 0, 0};
    block[2] = {0, 0, 1, 0};
    block[4] = motionProjectionRow(current, 0, 0);
    block[5] = {0, current.centre[0], current.centre[1], 0};
    return block;
}

MotionBlock motionBlock(const MotionCamera& kept, const MotionCamera& current)
{
    const float shiftX = current.rect[0] - kept.rect[0];
    const float shiftY = current.rect[1] - kept.rect[1];
    // A camera that neither turned, moved nor changed its lens only sees its rectangle move.
    const bool still = kept.axes == current.axes && kept.position == current.position && kept.focal == current.focal &&
                       kept.centre == current.centre && kept.projectionWord == current.projectionWord;
    MotionBlock block = identityMotion(current);
    block[3][3] = 1;
    block[4] = motionProjectionRow(kept, shiftX, shiftY);
    block[5][0] = still ? 1.0f : 0.0f;
    if (still)
        return block;
    const Float4 move = {current.position[0] - kept.position[0], current.position[1] - kept.position[1],
                         current.position[2] - kept.position[2], 0};
    for (size_t i = 0; i < 3; ++i) {
        block[i] = {float(motionAxisDot(kept.axes[i], current.axes[0])),
                    float(motionAxisDot(kept.axes[i], current.axes[1])),
                    float(motionAxisDot(kept.axes[i], current.axes[2])), 0};
        block[3][i] = float(motionAxisDot(kept.axes[i], move));
    }
    return block;
}

const MotionBlock& MotionHistory::update(MotionBlock& out, const MotionCamera& current)
{
    out = identityMotion(current);
    reason.clear();
    char text[96];
    if (!current.isKnown()) {
        reason = "the camera is not known";
    } else if (!(current.focal > 0)) {
        reason = "the projection is not known";
    } else if (!kept) {
        reason = storedReason.empty() ? "no frame before it" : storedReason;
    } else if (!camera.isKnown() || !(camera.focal > 0)) {
        reason = "the earlier frame's camera was not known";
    } else if (camera.internalScale != current.internalScale || camera.targetSize != current.targetSize) {
        reason = "the target changed (internal scale or view)";
    } else if (camera.rect[2] - camera.rect[0] != current.rect[2] - current.rect[0] ||
               camera.rect[3] - camera.rect[1] != current.rect[3] - current.rect[1]) {
        reason = "the rectangle changed size";
    } else if (const double turn = camera.turnDegrees(current); turn > kCutDegrees + kTurnSlack) {
        std::snprintf(text, sizeof text, "a cut: the camera turned %.1f degrees in one frame", turn);
        reason = text;
        cuts++;
    } else if (const double move = current.distanceMetres(camera); move > kCutMetres) {
        std::snprintf(text, sizeof text, "a cut: the camera moved %.0f m in one frame", move);
        reason = text;
        cuts++;
    } else {
        out = motionBlock(camera, current);
    }
    // A cut the title announced is checked against what the cameras alone would have found.
    if (titleCutPending && camera.isKnown() && current.isKnown()) {
        titleCutPending = false;
        if (camera.turnDegrees(current) > kCutDegrees + kTurnSlack || current.distanceMetres(camera) > kCutMetres)
            titleCutsMoved++;
    }
    storedReason.clear();
    if (!reason.empty())
        lastWithout = reason;
    out[5][1] = current.centre[0];
    out[5][2] = current.centre[1];
    if (out[3][3] > 0.5f)
        framesWithHistory++;
    else
        framesWithout++;
    keptPosition = camera.position;
    currentPosition = current.position;
    camera = current;
    kept = true;
    keptSecond = true;
    block = out;
    frames++;
    return out;
}

void MotionHistory::drop(const std::string& why, bool countsCut)
{
    kept = false;
    storedReason = why;
    if (countsCut) {
        cuts++;
        titleCuts++;
        titleCutPending = true;
    }
}

std::string D3D12MotionRecord::describe(bool shown, bool depthOn) const
{
    if (!shown)
        return "  motion: off (renderer.motion_vectors, debug.motion_show)\n";
    const MotionHistory& h = history;
    double move = 0.0;
    for (size_t i = 0; i < 3; ++i)
        move += double(h.currentPosition[i] - h.keptPosition[i]) * double(h.currentPosition[i] - h.keptPosition[i]);
    const bool withReason = !h.lastWithout.empty();
    std::string text(1024, '\0');
    const int n = std::snprintf(
        text.data(), text.size(),
        "  motion: from the depth, the camera's (the models draw their own over it - the line below; the sea's "
        "waves, the traffic, the smoke and the game's own geometry carry only the camera's); each frame's rectangle "
        "its own; %s; %llu frames, %llu with a history, %llu without (%llu cuts)%s%s; last frame's camera moved "
        "%.3f units (now at %.2f %.2f %.2f, before at %.2f %.2f %.2f)\n"
        "    cuts the producer said it made (its shot changed, or the world changed hands): %llu, of which the "
        "cameras' turn or move alone would have found %llu (%llu would have carried another shot's history)\n",
        depthOn ? "target pixels, now to before" : "NOT DRAWN: it needs the scene's depth (modern.depth)",
        static_cast<unsigned long long>(cameraFrames), static_cast<unsigned long long>(h.framesWithHistory),
        static_cast<unsigned long long>(h.framesWithout), static_cast<unsigned long long>(h.cuts),
        withReason ? " - the last without: " : "", withReason ? h.lastWithout.c_str() : "", std::sqrt(move),
        h.currentPosition[0], h.currentPosition[1], h.currentPosition[2], h.keptPosition[0], h.keptPosition[1],
        h.keptPosition[2], static_cast<unsigned long long>(h.titleCuts),
        static_cast<unsigned long long>(h.titleCutsMoved),
        static_cast<unsigned long long>(h.titleCuts - std::min(h.titleCuts, h.titleCutsMoved)));
    text.resize(n > 0 ? std::min(size_t(n), text.size() - 1) : 0);
    return text;
}

} // namespace qv
