#include "world/ground/patch_groups.h"

#include "world/ground/ground_patch.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>

namespace qv {

namespace {

// The most quads a side a restricted pass draws a patch at: a shadow map's texels are
// coarser than the view's pixels, the further cascades' the more so. Only the patches the
// ground refines near water keep the finest level in the first pass.
uint32_t passQuadsCap(int passKind, bool fineDetail)
{
    switch (passKind) {
    case 0: return fineDetail ? 64 : 32;
    case 1: return fineDetail ? 32 : 16;
    default: return 8;
    }
}

// A quad's side in a cascade's map texels at least: each triangle then covers two texels'
// centres or more (finer ones write the map depths that differ from a coarser mesh's by less
// than the ground's curve between nodes, and each costs the device its set-up).
constexpr float kQuadTexels = 2;

// The most quads a side a patch `size` across takes in a map of `texel` world units a texel:
// of 1, 2, 4 ... the largest not above size / (kQuadTexels texels); any while `texel` is not
// above 0.
uint32_t texelQuadsCap(float size, float texel)
{
    if (!(texel > 0))
        return ~0u;
    uint32_t quads = 1;
    while (size >= 2.0f * float(quads) * kQuadTexels * texel && quads < (1u << 30))
        quads *= 2;
    return quads;
}

// The doublings from one quad to `quads` (0 for one or none).
uint32_t levelOf(uint32_t quads)
{
    uint32_t level = 0;
    while ((1u << level) < quads && level < 31)
        ++level;
    return level;
}

struct RunKey {
    bool far = false;
    PatchGroup group;
};

bool sameRun(const RunKey& a, const RunKey& b)
{
    const PatchGroup &x = a.group, &y = b.group;
    return a.far == b.far && x.level == y.level && x.nodeShift == y.nodeShift && x.beyond == y.beyond &&
           x.city == y.city && x.made == y.made && x.bare == y.bare && x.water == y.water && x.holes == y.holes &&
           x.skirted == y.skirted;
}

} // namespace

std::vector<PatchGroup> patchRuns(const std::vector<GroundPatch>& patches, const std::vector<uint8_t>& passMasks,
                                  bool far, bool restricted, int passKind, float limit, bool useFlags, bool pictureCuts,
                                  float texel)
{
    const int shift = std::clamp(passKind, 0, 2);
    std::vector<PatchGroup> runs;
    RunKey open;
    bool running = false;
    const auto close = [&] {
        if (running && (restricted || open.far == far))
            runs.push_back(open.group);
        running = false;
    };
    for (uint32_t i = 0; i < patches.size(); ++i) {
        const GroundPatch& patch = patches[i];
        if ((restricted && (i >= passMasks.size() || (passMasks[i] >> shift & 1) == 0)) ||
            (!restricted && pictureCuts && patch.pieced)) {
            close();
            continue;
        }
        RunKey key;
        key.far = patch.far;
        uint32_t quads = std::max(patch.quads, 1u);
        if (restricted)
            quads = std::min({quads, passQuadsCap(passKind, patch.refined), texelQuadsCap(patch.size, texel)});
        PatchGroup& run = key.group;
        run.level = levelOf(quads);
        // A cascade's depth is the sun's, affine over a plane, so its patches may take the mesh
        // that joins the quads lying in one plane. The picture's passes push each corner's depth
        // back by its own height under the eye, which a larger triangle would spread otherwise.
        run.nodeShift = restricted ? patchNodeShift(1u << run.level, patch.nodes) : 0;
        run.first = i;
        run.count = 1;
        run.beyond = !useFlags || (limit > 0.0f && patch.nearDepth > limit);
        run.city = !useFlags || patch.buildings;
        run.made = !useFlags || patch.marks;
        run.bare = !useFlags || patch.bare;
        run.water = !useFlags || patch.water;
        // The built ground has no cut-outs: no patch has holes.
        run.holes = !useFlags;
        run.skirted = restricted || !pictureCuts || hangsSkirt(patch);
        if (running && sameRun(open, key)) {
            ++open.group.count;
            continue;
        }
        close();
        open = key;
        running = true;
    }
    close();
    return runs;
}

std::vector<PatchGroup> TerrainStage::selectPatches(bool far, int cascade, float t, bool flagsMatter) const
{
    const size_t map = size_t(std::clamp(cascade, 0, 2));
    const float texel = cascade >= 0 && cascades[map].enabled ? cascades[map].texel : 0.0f;
    std::vector<PatchGroup> runs = patchRuns(patches, casterBits, far, cascade >= 0, std::max(cascade, 0), t,
                                             flagsMatter, true, texel);
    if (cascade >= 0)
        return runs;
    for (PatchGroup run : patchRuns(pieces, {}, far, false, 0, t, flagsMatter, true)) {
        run.first += uint32_t(patches.size());
        runs.push_back(run);
    }
    return runs;
}

} // namespace qv
