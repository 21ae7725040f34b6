// The near patches that cross the view's edge, cut into pieces so that the picture's passes
// leave out the parts wholly out of view: the device would transform those triangles only to
// clip them all away.
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The fewest quads along a piece's side: a smaller piece keeps few of its corners shared.
constexpr uint32_t kLeastPieceQuads = 4;

struct PieceCut {
    const TerrainStage& stage;
    const GroundPatch& whole;
    float hang; // the farthest its skirts hang
    std::vector<GroundPatch>& pieces;
    uint32_t leftOut = 0;
    bool unreachable = false; // a piece's side would hang short of the patch's skirt

    // The square at x, z, s with `quads` of the patch's quads along a side: left out when it
    // lies wholly out of view, kept whole when it lies wholly inside or is as small as a piece
    // may be, else cut in four.
    void cut(float x, float z, float s, uint32_t quads)
    {
        // Its own heights, as the patch's were found (sampled the finer the smaller the
        // square), and its skirts' reach below them.
        const float cell = stage.set->cell;
        float low = 0, high = 0;
        stage.heightRange(int32_t(std::floor(x / cell)), int32_t(std::floor(z / cell)),
                          std::max(1, int32_t(std::floor(s / cell + 0.5f))), low, high, nullptr);
        const float cx = stage.camera.position[0], cz = stage.camera.position[2];
        const float d = std::max({x - cx, cx - (x + s), z - cz, cz - (z + s), 0.0f});
        const float drop = (s * 1.4142f + d) * (s * 1.4142f + d) / (2 * stage.constants.tMisc[0]);
        bool within = false;
        if (stage.boxOutsideView(x, x + s, -high, -low + hang + drop, z, z + s, nullptr, nullptr, &within)) {
            ++leftOut;
            return;
        }
        if (within || quads < 2 * kLeastPieceQuads) {
            GroundPatch piece = whole;
            piece.x0 = x;
            piece.z0 = z;
            piece.size = s;
            piece.quads = quads;
            piece.nodes = 0;
            // The sides at z0, z0 + size, x0 and x0 + size: on the patch's own side its skirt,
            // hanging as far as the patch's (a skirt hangs a share of its patch's side, the
            // share doubling every three codes), inside it none (the pieces across share every
            // vertex). A skirt no code of the piece's reaches leaves the patch whole.
            const bool outer[4] = {z == whole.z0, z + s == whole.z0 + whole.size, x == whole.x0,
                                   x + s == whole.x0 + whole.size};
            uint32_t halvings = 0;
            while ((quads << halvings) < whole.quads)
                ++halvings;
            for (size_t side = 0; side < 4; ++side) {
                const uint32_t code = whole.skirts[side];
                const uint32_t own = code == 0 ? 0 : code + 3 * halvings;
                if (outer[side] && (code >= GroundPatch::kLongestSkirt || own >= GroundPatch::kLongestSkirt))
                    unreachable = true;
                piece.skirts[side] = outer[side] ? uint8_t(own) : uint8_t(0);
            }
            pieces.push_back(piece);
            return;
        }
        const float half = s / 2;
        cut(x, z, half, quads / 2);
        cut(x + half, z, half, quads / 2);
        cut(x, z + half, half, quads / 2);
        cut(x + half, z + half, half, quads / 2);
    }
};

} // namespace

void TerrainStage::cutPatchPieces()
{
    pieces.clear();
    piecedPatches = piecesLeftOut = 0;
    if (!set || !(set->cell > 0))
        return;
    for (GroundPatch& patch : patches) {
        patch.pieced = false;
        if (patch.far || patch.quads < 2 * kLeastPieceQuads)
            continue;
        float hang = 0;
        for (const uint8_t code : patch.skirts)
            hang = std::max(hang, skirtHang(code, patch.size));
        const size_t first = pieces.size();
        PieceCut cutting{*this, patch, hang, pieces};
        cutting.cut(patch.x0, patch.z0, patch.size, patch.quads);
        // A patch none of whose pieces lies out of view is drawn whole, as is one whose
        // skirts its pieces could not hang.
        if (cutting.leftOut == 0 || cutting.unreachable) {
            pieces.resize(first);
            continue;
        }
        patch.pieced = true;
        ++piecedPatches;
        piecesLeftOut += cutting.leftOut;
    }
    // As the patches: more quads first, those hanging a skirt before those hanging none, so
    // that the pieces of a level are drawn in a run or two.
    std::stable_sort(pieces.begin(), pieces.end(), [](const GroundPatch& a, const GroundPatch& b) {
        if (a.quads != b.quads)
            return a.quads > b.quads;
        return hangsSkirt(a) && !hangsSkirt(b);
    });
}

} // namespace qv
