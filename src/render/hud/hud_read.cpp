// The title's HUD state, read once a console frame into the HUD stage's ring.
#include "console/draw_cmd.h"
#include "core/hud_state.h"
#include "core/title_memory.h"
#include "core/title_module.h"
#include "render/hud/hud_stage.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>

namespace qv {

void HudStage::readTitleHud(const TitleMemory* memory, const std::vector<DrawCmd>& draws, uint64_t frame,
                            const std::array<int32_t, 4>& display, const qv::HudRead* recordedRead, bool replaying)
{
    readFrame = frame;
    readDisplay = display;
    marks.clear();
    if (settings && settings->hudMode != lastHudMode) {
        lastHudMode = settings->hudMode;
        readCounts = ReadCounts{};
    }
    recreated = false;
    recordFlag = false;
    primitivesLeftOut = 0;
    recorded = replaying;
    // The title's caption bands, for the report, from the same memory as its HUD state.
    reportState.bands = title && memory ? title->captionBands(*memory) : std::vector<CaptionBand>{};

    const auto stop = [&](std::string why) {
        reason = std::move(why);
        reads.clear();
    };
    if (!settings || settings->hudMode == LayerMode::game)
        return stop("console");
    if (!title)
        return stop("no title module");
    if (!overlayAble)
        return stop("this backend has no overlay pass");
    if (!overlayStarted)
        return stop(overlayStatus.empty() ? "the backend's overlay pass is not ready"
                                          : "the backend's overlay pass cannot start: " + overlayStatus);

    qv::HudRead read;
    read.engineDrawsWorld = engineFrame;
    if (replaying) {
        if (!recordedRead)
            return stop("the recording carries no HUD read for this frame");
        read = *recordedRead;
        recreated = read.state.size() != 0 && read.reason.empty();
    } else {
        if (!memory) {
            reason = "no guest RAM on this frame";
            return;
        }
        const std::vector<uint8_t>* newest = reads.empty() ? nullptr : &reads.front().record;
        recreated = title->hudReplaced(*memory, draws, newest, read);
    }
    reason = read.reason;
    if (recreated && !title->ownsHudRecord(read.state.data(), read.state.size())) {
        recreated = false;
        reason = replaying ? "the recorded HUD state is not one the title can draw (recorded by another version?)"
                           : "the title read a HUD state it cannot draw";
        ++readCounts.refused;
    }
    if (!recreated)
        return stop(reason.empty() ? "the title reads no HUD" : reason);

    recordFlag = read.firstFlag != 0;
    marks = std::move(read.marks);
    // Stamped with the vblank count of the picture it was read for.
    keep({std::move(read.state), frame, now});

    uint32_t marked = 0;
    for (uint8_t mark : marks)
        marked += mark != 0 ? 1 : 0;
    if (marked != 0) {
        const auto first = std::find_if(marks.begin(), marks.end(), [](uint8_t m) { return m != 0; });
        for (size_t i = size_t(first - marks.begin()) + 1; i < draws.size(); ++i)
            if ((i >= marks.size() || marks[i] == 0) && draws[i].kind != DrawCmd::vramWrite)
                ++primitivesLeftOut;
    }
    ++readCounts.frames;
    readCounts.marked = marked;
    readCounts.markedTotal += marked;
    readCounts.leftOut = primitivesLeftOut;
    readCounts.leftOutTotal += primitivesLeftOut;
    readCounts.framesLeavingOut += primitivesLeftOut != 0 ? 1 : 0;
    readCounts.framesWithRecordFlag += recordFlag ? 1 : 0;
}

} // namespace qv
