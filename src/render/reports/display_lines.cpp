#include "render/reports/display_lines.h"

#include "base/format_text.h"
#include "render/kept_two_d.h"

namespace qv {

std::string twoDReport(const KeptTwoD& kept)
{
    using ull = unsigned long long;
    if (!kept.stateSeen)
        return "    2D: no frame of the title's state yet\n";
    if (!kept.gameSeen)
        return "    2D: none of the game's - " + (kept.reason.empty() ? "no frame of the game's yet" : kept.reason) +
               "\n";
    const uint32_t others = kept.hudLeftOut ? kept.kept : kept.kept - kept.hudPrimitives;
    return formatText("    2D: of the game's frame at vblank %llu, its HUD's %u primitives %s and %u other kept; %u "
                      "dropped for want of a texture (%llu in all); %llu lists marked, %llu worlds ended, %llu frames "
                      "posed again from what was kept\n",
                      ull(kept.vblank), kept.hudPrimitives,
                      kept.hudLeftOut ? "left out (the engine's HUD stands)" : "drawn", others, kept.droppedNow,
                      ull(kept.dropped), ull(kept.listsMarked), ull(kept.worldsEnded), ull(kept.posedAgain));
}

std::string sharedEdgesReport(uint32_t joins, uint32_t claimedTwice, uint32_t sidesApart, uint64_t runJoins,
                              bool filterReadsNeighbours)
{
    return formatText("  texels across shared edges: %s, from the texture it is drawn with; last frame %u joins, %u "
                      "sides left apart (the neighbour's texture another than its other sides', or none), %u claimed "
                      "differently by two neighbours (%llu joins over the run)\n",
                      filterReadsNeighbours ? "the filter reads the neighbour's" : "nearest, none needed", joins,
                      sidesApart, claimedTwice, static_cast<unsigned long long>(runJoins));
}

} // namespace qv
