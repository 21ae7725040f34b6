#pragma once
// The layers laid over the advanced ground as parts of its upload: the bare map and the
// look's pictures that shade bare ground close up, then the sites' zones, the tracks, the
// plans with the runways and taxiways, and the relief's fine detail. A part is queued only
// when the stage has its layer, and a layer of tiles only with the cells that name them.

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace qv {

class GroundPartQueue;
struct GroundLook;
struct LandUseLayers;
struct TerrainGround;

// Texels a part is staged from, read in place when the list holds them all, else from a
// copy padded with zeros, so that no part is staged from past a list's end. The copies
// live until every staging task has finished.
class GroundLayerSources {
public:
    template <class T>
    const void* texels(const std::vector<T>& list, size_t count)
    {
        if (list.size() >= count)
            return list.data();
        std::vector<uint8_t>& copy = copies_.emplace_back(count * sizeof(T), uint8_t(0));
        if (!list.empty())
            std::memcpy(copy.data(), list.data(), list.size() * sizeof(T));
        return copy.data();
    }

private:
    std::deque<std::vector<uint8_t>> copies_;
};

// The tiles of `tileBytes` each that lie wholly in a list of `bytes`.
uint32_t wholeTiles(size_t bytes, size_t tileBytes);

// The bare map (the forest map's size) and the look's pictures (eighteen layers, a colour
// and a normal picture a role, with their chain, once any role is named), queued after the
// forest map. lookText becomes "N roles at SIDE square" when the pictures are queued, else
// stays as it is.
void queueBareParts(GroundPartQueue& queue, const TerrainGround& ground, const GroundLook* look,
                    GroundLayerSources& sources, std::string& lookText);

// The zones' cells and distance tiles, the tracks' cells, the tracks' and the plans'
// tiles and the ways, then the relief's detail, queued after the first triangle list.
// The tiles and the ways go up only beside the cells that index them.
void queueLandUseParts(GroundPartQueue& queue, const TerrainGround& ground, const LandUseLayers& layers,
                       GroundLayerSources& sources);

} // namespace qv
