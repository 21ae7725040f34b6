#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/title_faces.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

constexpr int kMostBridgeCells = 64;     // counted either way of the measured cell
constexpr float kDeckFaceLength = 0.9f;  // of a terrain cell, along the deck
constexpr float kDeckFaceSpread = 2;     // map units of height a deck face may span
constexpr float kDeckDepthFromTitle = 1; // map units the deck faces must span to give a depth
constexpr float kSmallestPylonFace = 1;  // map units

struct Extent {
    float least = std::numeric_limits<float>::max();
    float most = -std::numeric_limits<float>::max();
    void take(float value)
    {
        least = std::min(least, value);
        most = std::max(most, value);
    }
    float span() const { return most - least; }
};

const TerrainKind* tileKind(const TerrainSet& terrain, uint32_t code)
{
    return code >= 1 && code <= terrain.kinds.size() ? &terrain.kinds[code - 1] : nullptr;
}

} // namespace

WaterCrossing& CityDesigner::measureTitleBridge(WaterCrossing& out, const TitleBridgeCell& cell)
{
    out = WaterCrossing{};
    if (terrain == nullptr)
        return out;
    const TerrainSet& t = *terrain;
    const TerrainKind* model = tileKind(t, cell.code & 0x1FFu);
    if (model == nullptr)
        return out;

    // The girder: long, level faces of the raised kind along the deck.
    Extent deck;
    bool anyDeckFace = false;
    for (const TerrainQuad& face : model->quads) {
        if (face.raise != kRaiseRaised || !cornersInKind(*model, face))
            continue;
        Extent along, height;
        for (uint8_t corner : face.corners) {
            const auto& v = model->vertices[corner];
            along.take(float(v[0]) * cell.dirX + float(v[2]) * cell.dirZ);
            height.take(-float(v[1]));
        }
        if (along.span() < kDeckFaceLength * t.cell || height.span() > kDeckFaceSpread)
            continue;
        deck.take(height.least);
        deck.take(height.most);
        anyDeckFace = true;
    }
    if (anyDeckFace && deck.span() > kDeckDepthFromTitle) {
        out.deckFromTitle = true;
        out.deckDepth = deck.span() * units;
    }
    static_cast<void>(tileColour(*model, out.deckColour));

    // The bridge's length in cells of bridge kinds along its main axis.
    const int32_t stepX = std::fabs(cell.dirX) >= std::fabs(cell.dirZ) ? (cell.dirX > 0 ? 1 : -1) : 0;
    const int32_t stepZ = stepX == 0 ? (cell.dirZ > 0 ? 1 : -1) : 0;
    const auto bridgeAt = [&](int64_t column, int64_t row) {
        if (column < INT32_MIN || column > INT32_MAX || row < INT32_MIN || row > INT32_MAX)
            return false;
        const int32_t index = cityKindAt(int32_t(column), int32_t(row));
        return index >= 0 && size_t(index) < city->kinds.size() && city->kinds[size_t(index)].bridge != 0;
    };
    const auto run = [&](int32_t direction) {
        int count = 0;
        while (count < kMostBridgeCells && bridgeAt(int64_t(cell.column) + int64_t(direction) * stepX * (count + 1),
                                                    int64_t(cell.row) + int64_t(direction) * stepZ * (count + 1)))
            ++count;
        return count;
    };
    const int backward = city != nullptr ? run(-1) : 0;
    const int forward = city != nullptr ? run(1) : 0;
    out.titleSpan = float(backward + forward + 1) * t.cell * units;

    // The pylons: the tall faces of the cell past the far end.
    const int64_t pylonColumn = int64_t(cell.column) + int64_t(stepX) * (forward + 1);
    const int64_t pylonRow = int64_t(cell.row) + int64_t(stepZ) * (forward + 1);
    if (pylonColumn < 0 || pylonRow < 0 || pylonColumn >= int64_t(t.grid_width) || pylonRow >= int64_t(t.grid_height) ||
        t.map.size() < size_t(t.grid_width) * t.grid_height)
        return out;
    const TerrainKind* pylons = tileKind(t, t.mapKind(uint32_t(pylonColumn), uint32_t(pylonRow)));
    if (pylons == nullptr)
        return out;
    float top = -std::numeric_limits<float>::max();
    float leastSize = std::numeric_limits<float>::max();
    float inner = std::numeric_limits<float>::max();
    bool anySize = false;
    for (const TerrainQuad& face : pylons->quads) {
        if (!tallFace(face, *pylons, cell.deckTop))
            continue;
        Extent along, across;
        for (uint8_t corner : face.corners) {
            const auto& v = pylons->vertices[corner];
            top = std::max(top, -float(v[1]));
            along.take(float(v[0]) * cell.dirX + float(v[2]) * cell.dirZ);
            const float side = std::fabs(float(v[0]) * cell.dirZ - float(v[2]) * cell.dirX);
            across.take(side);
            inner = std::min(inner, side);
        }
        const float size = std::max(along.span(), across.span());
        if (size > kSmallestPylonFace) {
            leastSize = std::min(leastSize, size);
            anySize = true;
        }
    }
    if (anySize) {
        out.hasPylons = true;
        out.pylonHeight = (top - cell.deckTop) * units;
        out.pylonWidth = leastSize * units;
        out.pylonOffset = std::max((inner - cell.halfWidth) * units, 0.0f);
        static_cast<void>(tallFaceColour(*pylons, cell.deckTop, out.pylonColour));
    }
    if (!lowFaceColour(*pylons, cell.deckTop, out.sideColour))
        out.sideColour = out.deckColour;
    return out;
}

} // namespace qv
