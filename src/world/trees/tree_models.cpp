// The nine tree models: a trunk, 64 branches with two twigs each and 768 leaf cards at the
// full level, one upright card (a triangle) at the far level; every random choice a hash of the model's
// seed, so that every run makes the same forest.

#include "base/lowbias32.h"
#include "world/trees/grid_indices.h"
#include "world/trees/tree_assets.h"
#include "world/trees/tree_vector.h"

#include <algorithm>
#include <numbers>

namespace qv {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kGolden = 2.3999631f; // the golden angle, radians

uint32_t tubeVertices(uint32_t rings, uint32_t sides)
{
    return (rings + 1) * sides;
}

// A single-card level's one card is a triangle of three corners (farCard).
bool singleCard(const TreeLevel& level)
{
    return level.trunkRings == 0 && level.branches == 0 && level.cards == 1;
}

uint32_t modelVertexCount(const TreeLevel& level)
{
    if (singleCard(level))
        return 3;
    return tubeVertices(level.trunkRings, level.trunkSides) +
           level.branches * (tubeVertices(level.branchRings, level.branchSides) +
                             level.twigsPerBranch * tubeVertices(level.twigRings, level.twigSides)) +
           level.cards * 4;
}

struct Branch {
    TreeVec start;
    TreeVec tip;
    float azimuth = 0;
    float order = 0;
    float length = 0;
};

class ModelBuilder {
public:
    ModelBuilder(std::vector<TreeVertex>& out) : out_(out), first_(out.size()) {}

    void vertex(TreeVec p, TreeVec n, float u, float v, float leaf, float shade, TreeVec pivot, float part, float card)
    {
        out_.push_back(
            {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}, leaf, shade, {pivot.x, pivot.y, pivot.z}, part, card});
    }

    // A tapering tube of rings round a centre line that bends upwards as it goes; gives the
    // last centre, the tube's tip.
    TreeVec addTreeTube(TreeVec centre, TreeVec direction, float length, float foot, float tip, float bend,
                        uint32_t rings, uint32_t sides, float shadeFrom, float shadeTo, uint32_t seed, float part)
    {
        direction = normalised(direction);
        for (uint32_t r = 0; r <= rings; ++r) {
            const float f = float(r) / float(rings);
            const float radius = foot + (tip - foot) * f;
            const TreeVec reference = std::abs(direction.y) > 0.94f ? TreeVec{1, 0, 0} : TreeVec{0, 1, 0};
            const TreeVec side = normalised(cross(direction, reference));
            const TreeVec other = cross(side, direction);
            for (uint32_t k = 0; k < sides; ++k) {
                const float theta = 2 * kPi * float(k) / float(sides);
                const TreeVec ring = side * std::cos(theta) + other * std::sin(theta);
                const float wobble = 1 + 0.14f * std::sin(3 * theta + 5 * f + float(seed)) +
                                     0.07f * std::sin(5 * theta - 9 * f);
                vertex(centre + ring * (radius * wobble), ring, 2.0f * float(k) / float(sides), f * length * 6, 0,
                       shadeFrom + (shadeTo - shadeFrom) * f, centre, part, -1);
            }
            if (r == rings)
                break;
            centre = centre + direction * (length / float(rings));
            direction.y += bend / float(rings);
            direction = normalised(direction);
        }
        return centre;
    }

    // A leaf card of half width `w` and half height `h` along its axis, rolled about it;
    // its corners' normals face out from the crown's centre.
    void addLeafCard(TreeVec centre, TreeVec axis, float roll, float w, float h, TreeVec crown, float brightness,
                     uint32_t quadrant, uint32_t number)
    {
        const TreeVec reference = std::abs(axis.y) > 0.94f ? TreeVec{1, 0, 0} : TreeVec{0, 1, 0};
        const TreeVec across = normalised(cross(axis, reference));
        const TreeVec over = cross(across, axis);
        const TreeVec rolled = over * std::cos(roll) - across * std::sin(roll);
        const TreeVec side = normalised(cross(axis, rolled));
        const TreeVec out = normalised(normalised(centre - crown) * 0.62f + axis * 0.22f + TreeVec{0, 0.46f, 0});
        constexpr float kSides[4] = {-1, 1, 1, -1};
        constexpr float kHeights[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            const TreeVec corner = centre + side * (kSides[i] * w) + axis * (kHeights[i] * h);
            const TreeVec normal = normalised(out + normalised(corner - centre) * 0.3f);
            const float u = (kSides[i] < 0 ? 0.0f : 0.5f) + ((quadrant & 1) ? 0.5f : 0.0f);
            const float v = (kHeights[i] < 0 ? 0.5f : 0.0f) + ((quadrant & 2) ? 0.5f : 0.0f);
            vertex(corner, normal, u, v, 1, brightness, centre, 2, float(number));
        }
    }

    TreeVertex* from(size_t index) { return &out_[index]; }
    size_t size() const { return out_.size(); }
    size_t first() const { return first_; }

private:
    std::vector<TreeVertex>& out_;
    size_t first_;
};

// The upright card, x -1 ... 1 and y 0 ... 1 (u = (x + 1) / 2, v = 1 - y), as one triangle
// whose legs are twice the card's sides, so that the card is its lower left half's corner:
// one triangle for the device to set up in place of two. The programs cut away the part
// past the card's u and v of 0 ... 1.
void farCard(std::vector<TreeVertex>& out)
{
    ModelBuilder model(out);
    constexpr float kCorners[3][4] = {{-1, 0, 0, 1}, {3, 0, 2, 1}, {-1, 2, 0, -1}};
    for (const auto& c : kCorners)
        model.vertex({c[0], c[1], 0}, {0, 1, 0}, c[2], c[3], 1, 1, {0, 0.5f, 0}, 2, 0);
}

// One model of a level that builds its own: the whole tree at level 0, one upright card at
// level 2.
void buildTreeModel(std::vector<TreeVertex>& out, const TreeSpecies& species, uint32_t levelIndex, uint32_t s)
{
    if (levelIndex != 0) {
        farCard(out);
        return;
    }
    const TreeLevel& level = kTreeLevelTable[levelIndex];
    ModelBuilder model(out);
    const float radius = species.crownRadius;
    const bool conifer = species.conifer;
    const bool spruce = species.shapeCode == kSpruceShape;

    // The trunk, leaning a little on a random bearing.
    const float lean = lowbias01(s * 177u) * 2 * kPi;
    const TreeVec trunk = normalised({std::cos(lean) * species.lean * 0.3f, 1, std::sin(lean) * species.lean * 0.3f});
    const float trunkFoot = radius * species.trunkRadius * (conifer ? 1.4f : 2.2f);
    model.addTreeTube({0, 0, 0}, trunk, conifer ? 1.0f : 0.61f, trunkFoot, conifer ? 0.001f : trunkFoot * 0.25f, 0,
                      level.trunkRings, level.trunkSides, 0.55f, 0.88f, s, 0);
    const auto onTrunk = [&trunk](float height) { return trunk * (height / trunk.y); };

    const float base = std::max(lowbias01(s * 421u) * (conifer ? 0.1f : -0.12f) + species.crownBase,
                                spruce ? 0.12f : 0.0f);
    std::vector<Branch> branches(level.branches);
    uint32_t k = s * 173u;
    for (uint32_t i = 0; i < level.branches; ++i) {
        k += i * 71u;
        const float n = lowbias01(k);
        Branch& branch = branches[i];
        TreeVec direction;
        float footShare;
        if (conifer) {
            const float p = (float(i >> 2) + 0.4f) * 0.0625f;
            branch.order = p;
            branch.start = onTrunk(base + (1 - base) * p);
            branch.azimuth = float(i & 3) * kPi / 2 + float(i >> 2) * 1.31f + (n - 0.5f) * 0.55f;
            direction = normalised(
                {std::cos(branch.azimuth), p * 0.28f - (spruce ? 0.23f : 0.06f), std::sin(branch.azimuth)});
            branch.length = (n * 0.3f + 0.82f) * std::pow(1 - p, 0.72f) * (spruce ? 0.94f : 1.03f) * radius;
            footShare = 0.22f;
        } else {
            branch.order = (float(i) + 0.5f) / 64.0f;
            TreeVec target;
            if (i < 8) {
                // The limbs: four low and four high, out from the trunk.
                branch.start = onTrunk(n * 0.07f + base);
                branch.azimuth = float(i) * kGolden + (n - 0.5f) * 0.8f;
                const float reach = (i > 3 ? n * 0.2f + 0.35f : n * 0.1f + 0.65f) * radius;
                target = {std::cos(branch.azimuth) * reach, n * 0.09f + (i > 3 ? 0.69f : 0.42f),
                          std::sin(branch.azimuth) * reach};
                footShare = 0.48f;
            } else {
                const float f = (float(i - 8) + 0.5f) / 56.0f * 0.55f + 0.37f;
                const float shape = std::sqrt(std::max(1 - ((f - 0.65f) / 0.36f) * ((f - 0.65f) / 0.36f), 0.1f));
                const float reach = (((i - 8) >> 3) % 3 == 1 ? n * 0.28f + 0.1f : std::sqrt(n) * 0.55f + 0.45f) *
                                    shape * radius;
                branch.azimuth = float(i) * kGolden + lean + (n - 0.5f) * 0.5f;
                target = {std::cos(branch.azimuth) * reach, f, std::sin(branch.azimuth) * reach};
                // It grows from the limb of its tier whose end lies nearest.
                const uint32_t firstLimb = f < 0.63f ? 0 : 4;
                uint32_t nearest = firstLimb;
                for (uint32_t l = firstLimb; l < firstLimb + 4; ++l) {
                    if (length(branches[l].tip - target) < length(branches[nearest].tip - target))
                        nearest = l;
                }
                const Branch& limb = branches[nearest];
                const float along = 0.58f + 0.4f * lowbias01(k + 1u);
                branch.start = limb.start + (limb.tip - limb.start) * along;
                footShare = 0.17f;
            }
            direction = normalised(target - branch.start);
            branch.length = length(target - branch.start);
        }
        branch.tip = model.addTreeTube(branch.start, direction, branch.length, trunkFoot * footShare, 0.001f,
                                       conifer ? 0.2f : 0.08f, level.branchRings, level.branchSides, 0.52f, 0.90f,
                                       s + i, 3);
        for (uint32_t j = 0; j < level.twigsPerBranch; ++j) {
            const TreeVec start = branch.start + (branch.tip - branch.start) * (float(j) * 0.22f + 0.42f);
            const float azimuth = branch.azimuth + (j % 2 == 0 ? 0.7f : -0.7f);
            const float rise = spruce ? -0.85f : conifer ? -0.05f : n * 0.55f - 0.2f;
            model.addTreeTube(start, {std::cos(azimuth), rise, std::sin(azimuth)}, 0.48f * branch.length, 0.0018f,
                              0.0003f, 0.08f, level.twigRings, level.twigSides, 0.68f, 0.96f, s + i * 7u + j, 1);
        }
    }

    // Twelve cards on each branch.
    for (uint32_t c = 0; c < level.cards; ++c) {
        const Branch& branch = branches[c / 12];
        const uint32_t q = c % 12;
        const float n = lowbias01(s * 947u + c * 37u);
        const float g = (float(q >> 1) + 0.5f) / 6.0f * 0.72f + 0.24f;
        const TreeVec point = branch.start + (branch.tip - branch.start) * g;
        float angle = branch.azimuth + (q % 2 == 1 ? -1.0f : 1.0f) * (n * 0.4f + 0.4f);
        if (!conifer && q % 3 == 0)
            angle += kPi / 2;
        TreeVec centre = point + TreeVec{std::cos(angle), 0, std::sin(angle)} *
                                     ((1 - g * 0.45f) * (conifer ? 0.28f : 0.12f) * branch.length);
        centre.y += spruce ? -0.018f : conifer ? 0.0f : n * 0.024f - 0.012f;
        const float w = conifer ? std::pow(1 - branch.order, 0.65f) * 0.044f + 0.02f : n * 0.018f + 0.04f;
        const float h = 1.22f * w;
        const float rise = spruce ? -0.75f - n * 1.1f : conifer ? n * 0.4f - 0.32f : n * 0.62f - 0.35f;
        const TreeVec axis = normalised({std::cos(angle), rise, std::sin(angle)});
        centre = centre + axis * (0.7f * w);
        float roll = (lowbias01(s * 79u + c * 199u) - 0.5f) * (conifer ? 1.45f : 2.1f);
        if (conifer && !spruce && (q & 2))
            roll += 1.15f;
        const float brightness = std::clamp(branch.order * 0.1f + g * 0.32f + 0.54f, 0.0f, 1.0f);
        const uint32_t quadrant = species.shapeCode + (species.quadrants > 1 ? (c & 1) : 0);
        const size_t first = model.size();
        model.addLeafCard(centre, axis, roll, w, h, onTrunk(centre.y - 0.1f), brightness, quadrant, c);
        // A card that dips under the ground is lifted onto it.
        TreeVertex* corners = model.from(first);
        float lowest = corners[0].position[1];
        for (int i = 1; i < 4; ++i)
            lowest = std::min(lowest, corners[i].position[1]);
        if (lowest < 0.005f) {
            for (int i = 0; i < 4; ++i) {
                corners[i].position[1] += 0.005f - lowest;
                corners[i].pivot[1] += 0.005f - lowest;
            }
        }
    }

    // Normalised to x and z in -1 ... 1 and y in 0 ... 1, the normals corrected for the
    // crown radius the renderers scale x and z by.
    TreeVertex* v = model.from(model.first());
    const size_t count = model.size() - model.first();
    float wide = 0.000001f, tall = 0.000001f;
    for (size_t i = 0; i < count; ++i) {
        wide = std::max({wide, std::abs(v[i].position[0]), std::abs(v[i].position[2])});
        tall = std::max(tall, v[i].position[1]);
    }
    for (size_t i = 0; i < count; ++i) {
        for (float* p : {v[i].position, v[i].pivot}) {
            p[0] /= wide;
            p[1] /= tall;
            p[2] /= wide;
        }
        const TreeVec n = normalised(
            {v[i].normal[0] * wide / radius, v[i].normal[1] * tall, v[i].normal[2] * wide / radius});
        v[i].normal[0] = n.x;
        v[i].normal[1] = n.y;
        v[i].normal[2] = n.z;
    }
}

// The tube's grid of indices, its vertices from `first` on.
void appendTube(std::vector<uint16_t>& out, uint32_t first, uint32_t rings, uint32_t sides)
{
    uint32_t base = first;
    GridIndices(base).build(out, rings, sides);
}

// The level's index list, shared by its nine models: the wood first (trunk, branches, then
// the twigs), then the cards.
void buildTreeIndices(TreeAssets& assets, uint32_t l)
{
    const TreeLevel& level = kTreeLevelTable[l];
    std::vector<uint16_t>& out = assets.levelIndices[l];
    out.clear();
    const uint32_t trunk = tubeVertices(level.trunkRings, level.trunkSides);
    const uint32_t branch = tubeVertices(level.branchRings, level.branchSides);
    const uint32_t twig = tubeVertices(level.twigRings, level.twigSides);
    const uint32_t perBranch = branch + level.twigsPerBranch * twig;
    if (trunk)
        appendTube(out, 0, level.trunkRings, level.trunkSides);
    for (uint32_t i = 0; i < level.branches; ++i)
        appendTube(out, trunk + i * perBranch, level.branchRings, level.branchSides);
    assets.twigsFrom[l] = uint32_t(out.size());
    for (uint32_t i = 0; i < level.branches; ++i) {
        for (uint32_t j = 0; j < level.twigsPerBranch; ++j)
            appendTube(out, trunk + i * perBranch + branch + j * twig, level.twigRings, level.twigSides);
    }
    assets.barkIndices[l] = uint32_t(out.size());
    if (singleCard(level)) {
        out.insert(out.end(), {0, 1, 2});
        assets.leafIndices[l] = 3;
        return;
    }
    const uint32_t cards = trunk + level.branches * perBranch;
    for (uint32_t c = 0; c < level.cards; ++c) {
        for (uint32_t index : {4 * c, 4 * c + 1, 4 * c + 2, 4 * c, 4 * c + 2, 4 * c + 3})
            out.push_back(uint16_t(cards + index));
    }
    assets.leafIndices[l] = uint32_t(out.size()) - assets.barkIndices[l];
}

} // namespace

std::array<float, 8> speciesConstants(const TreeSpecies& species)
{
    return {species.crownRadius,
            species.heightFactor,
            species.conifer ? 1.0f : 0.0f,
            species.lastValue,
            species.tint[0],
            species.tint[1],
            species.tint[2],
            0.0f};
}

void buildTreeModels(TreeAssets& assets)
{
    assets.vertices.clear();
    assets.models = kTreeModels;
    for (uint32_t l = 0; l < kTreeLevels; ++l) {
        if (l == 1 || l == 3) {
            // The middle levels draw the same models as the level before them.
            assets.levelIndices[l] = assets.levelIndices[l - 1];
            assets.baseVertex[l] = assets.baseVertex[l - 1];
            assets.modelVertices[l] = assets.modelVertices[l - 1];
            assets.barkIndices[l] = assets.barkIndices[l - 1];
            assets.leafIndices[l] = assets.leafIndices[l - 1];
            assets.twigsFrom[l] = assets.twigsFrom[l - 1];
            assets.modelCards[l] = assets.modelCards[l - 1];
            continue;
        }
        const TreeLevel& level = kTreeLevelTable[l];
        assets.baseVertex[l] = uint32_t(assets.vertices.size());
        assets.modelVertices[l] = modelVertexCount(level);
        for (uint32_t j = 0; j < kTreeModels; ++j)
            buildTreeModel(assets.vertices, kTreeSpecies[j % 3], l, j * 101u + 7u);
        buildTreeIndices(assets, l);
        assets.modelCards[l] = level.cards;
    }
}

} // namespace qv
