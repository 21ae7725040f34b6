#include "render/reports/ledger_status.h"

#include "base/format_text.h"
#include "render/frame/frame_picture_counts.h"

#include <algorithm>

namespace qv {
namespace {

using ull = unsigned long long;

constexpr size_t kFramesListed = 4;
constexpr size_t kLineBuffer = 256;

bool holds(const FrameLedger::Held& held, uint64_t id)
{
    return id != 0 && std::any_of(held.entries.begin(), held.entries.end(),
                                  [id](const FrameLedger::HeldEntry& entry) { return entry.id == id; });
}

bool askedSizeStands(const SceneSizeAsk& s)
{
    return s.askedWidth != 0 && s.askedHeight != 0 &&
           (s.forced || (s.windowWidth >= s.askedWidth && s.windowHeight >= s.askedHeight));
}

} // namespace

std::string frameLedgerStatus(const FrameLedger& ledger, const LedgerRect& display)
{
    const uint64_t picture = ledger.pictures.idFor(display);
    const uint64_t world = ledger.worlds.idFor(display);
    const LedgerCounts& c = ledger.counts;
    std::string text = formatCut(
        kLineBuffer,
        "  frames (render/display/frame_ledger): %llu opened, the newest %llu; on display %d,%d..%d,%d: picture %llu, "
        "world "
        "%llu; %llu pictures and %llu worlds replaced by other writes, %llu copied whole, %llu cleared\n",
        ull(c.opened), ull(ledger.newest), display.x0, display.y0, display.x1, display.y1, ull(picture), ull(world),
        ull(c.picturesReplaced), ull(c.worldsReplaced), ull(c.copiedWhole), ull(c.clears));
    const size_t listed = std::min(ledger.frames.size(), kFramesListed);
    for (size_t i = 0; i < listed; ++i) {
        const FrameLedger::Frame& f = ledger.frames[ledger.frames.size() - 1 - i];
        const char* what = f.hasWorld ? "a world" : f.copiedFrom != 0 ? "a copy" : "overlay only";
        const char* itsPicture = holds(ledger.pictures, f.id) ? ", its picture held" : ", its picture gone";
        const char* itsWorld = !f.hasWorld ? "" : holds(ledger.worlds, f.id) ? ", its world held" : ", its world gone";
        text += formatCut(kLineBuffer, "    frame %llu (host frame %llu) at %d,%d..%d,%d: %s%s%s%s\n", ull(f.id),
                          ull(f.hostFrame), f.rect.x0, f.rect.y0, f.rect.x1, f.rect.y1, what, itsPicture, itsWorld,
                          f.id == picture ? " - on display" : "");
    }
    return text;
}

std::string picturesStatus(const FramePictureCounts& pictures)
{
    return strprintf("  pictures (render/frame/frame_pictures): %d slots; %llu pictures evicted, %llu presents of an "
                     "evicted picture (the display more than a drawn frame behind: shown from the mirror); %llu "
                     "continued; %llu carried by a copy\n",
                     FramePictureCounts::kSlots, ull(pictures.evicted), ull(pictures.evictedPresents),
                     ull(pictures.continued), ull(pictures.carried));
}

uint32_t sceneWidth(const SceneSizeAsk& sizes)
{
    return askedSizeStands(sizes) ? sizes.askedWidth : sizes.windowWidth;
}

uint32_t sceneHeight(const SceneSizeAsk& sizes)
{
    return askedSizeStands(sizes) ? sizes.askedHeight : sizes.windowHeight;
}

} // namespace qv
