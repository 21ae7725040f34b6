#include "render/reports/display_lines.h"

#include "base/format_text.h"
#include "render/frame/kept_two_d.h"
#include "render/present/present_window.h"

namespace qv {

std::string surfaceReport(const PresentWindow& surface)
{
    if (!surface)
        return "surface: none";
    int32_t width = 0;
    int32_t height = 0;
    surface.clientSize(width, height);
    return strprintf("surface: %p %s %ldx%ld over host %p", static_cast<const void*>(surface.window()),
                     surface.visible() ? "shown" : "hidden", long(width), long(height),
                     static_cast<const void*>(surface.parent()));
}

std::string twoDReport(const KeptTwoD& kept)
{
    using ull = unsigned long long;
    if (!kept.stateSeen)
        return "    2D: no frame of the title's state yet\n";
    if (!kept.gameSeen)
        return "    2D: none of the game's - " + (kept.reason.empty() ? "no frame of the game's yet" : kept.reason) +
               "\n";
    const uint32_t others = kept.hudLeftOut ? kept.kept : kept.kept - kept.hudPrimitives;
    return strprintf("    2D: of the game's frame at vblank %llu, its HUD's %u primitives %s and %u other kept; %u "
                     "dropped for want of a texture (%llu in all); %llu lists marked, %llu worlds ended, %llu frames "
                     "posed again from what was kept\n",
                     ull(kept.vblank), kept.hudPrimitives,
                     kept.hudLeftOut ? "left out (the engine's HUD stands)" : "drawn", others, kept.droppedNow,
                     ull(kept.dropped), ull(kept.listsMarked), ull(kept.worldsEnded), ull(kept.posedAgain));
}

std::string sharedEdgesReport(uint32_t joins, uint32_t claimedTwice, uint32_t sidesApart, uint64_t runJoins,
                              bool filterReadsNeighbours)
{
    return strprintf("  texels across shared edges: %s, from the texture it is drawn with; last frame %u joins, %u "
                     "sides left apart (the neighbour's texture another than its other sides', or none), %u claimed "
                     "differently by two neighbours (%llu joins over the run)\n",
                     filterReadsNeighbours ? "the filter reads the neighbour's" : "nearest, none needed", joins,
                     sidesApart, claimedTwice, static_cast<unsigned long long>(runJoins));
}

} // namespace qv
