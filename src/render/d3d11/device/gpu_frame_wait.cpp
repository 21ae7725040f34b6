#include "render/d3d11/device/gpu_frame_wait.h"

#include "base/time_units.h"
#include "platform/clock.h"
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace gfx = plat::gfx;

namespace {

// How long one sleep of the poll lasts at most, and how far apart run-outs may lie and
// still belong to one run, and how long a run lasts before it is reported.
constexpr double kPollStepMs = 0.25;
constexpr double kRunGapMs = 2000.0;
constexpr double kRunReportMs = 3000.0;

} // namespace

bool GpuFrameWait::makeFrameQueries(gfx::D3d11Device* device)
{
    if (tried_)
        return ok_;
    tried_ = true;
    if (!device)
        return false;
    ok_ = true;
    for (gfx::Ref<gfx::D3d11Query>& query : queries_) {
        query.reset();
        if (gfx::failed(device->createQuery(gfx::D3d11QueryKind::Event, query))) {
            ok_ = false;
            break;
        }
    }
    return ok_;
}

void GpuFrameWait::markFrame(gfx::D3d11Context& context)
{
    if (!ok_)
        return;
    context.end(*queries_[framesMarked % kRing]);
    ++framesMarked;
}

void GpuFrameWait::noteRunOut(double now)
{
    ++ranOut;
    if (!inRun_ || now - lastRunOut_ >= kRunGapMs) {
        inRun_ = true;
        reported_ = false;
        runStart_ = now;
    }
    lastRunOut_ = now;
    if (!reported_ && now - runStart_ >= kRunReportMs) {
        reported_ = true;
        reportPending_ = true;
    }
}

bool GpuFrameWait::waitForGpuFrames(gfx::D3d11Context& context, uint32_t back, double milliseconds)
{
    if (back == 0)
        back = 1;
    if (back >= kRing)
        back = kRing - 1;
    if (!ok_ || framesMarked < back)
        return true;
    gfx::D3d11Query& query = *queries_[(framesMarked - back) % kRing];
    const double start = monotonicMs();
    bool slept = false;
    for (;;) {
        const gfx::Result answer = context.getData(query, nullptr, 0, gfx::kGetDataDoNotFlush);
        if (answer == gfx::Result::Ok)
            break;
        if (answer != gfx::Result::False) {
            ++markerErrors;
            break;
        }
        const double now = monotonicMs();
        const double left = milliseconds - (now - start);
        if (left <= 0) {
            if (slept) {
                ++waitsSlept;
                msWaited += now - start;
            }
            noteRunOut(now);
            return false;
        }
        plat::sleepNs(std::max<int64_t>(1, int64_t(std::llround(std::min(left, kPollStepMs) * 1e6))));
        slept = true;
    }
    if (slept) {
        ++waitsSlept;
        msWaited += monotonicMs() - start;
    }
    inRun_ = false;
    return true;
}

bool GpuFrameWait::takeReport()
{
    const bool pending = reportPending_;
    reportPending_ = false;
    return pending;
}

void GpuFrameWait::release()
{
    for (gfx::Ref<gfx::D3d11Query>& query : queries_)
        query.reset();
}

} // namespace qv
