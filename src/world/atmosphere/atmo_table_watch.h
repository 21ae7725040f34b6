#pragma once
// What both Direct3D backends share of making the atmosphere's tables: which tables a frame
// renders again, the block the surface's sky is rendered from, and the CPU's side of the two
// tables that are uploaded and the one that is read back.

#include "world/atmosphere/atmo_constants.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct AtmoCorrection;

// The inputs the tables were last rendered from: the fit's version, the camera's altitude
// (atmoCam.x) and the surface's (atmoSurface.x), and what this frame found changed.
struct AtmoTableWatch {
    int64_t version = -1;
    float camera = -1.0f;
    float surface = -1.0f;
    // A new fit: the transmittance and the multiple scattering are made again.
    bool fitChanged = false;
    // A new fit or camera or surface altitude: the sky and the air's tables are rendered again.
    bool anyChanged = false;
    // A new fit or surface altitude: the surface's sky is rendered again.
    bool surfaceChanged = false;

    // Compares the frame's fit version and block with the ones remembered, then remembers them.
    void take(int64_t fitVersion, const AtmoConstants& block);
    // Forgets what was rendered, so the next frame renders every table.
    void forget() { *this = AtmoTableWatch{}; }
};

// The block as seen from just above the surface: the camera 2 above it (at least 1) and the
// horizon's elevations for that height.
AtmoConstants surfaceViewBlock(const AtmoConstants& block);

// The correction table's texels: rows of 32 entries, each its three values and 0.
std::vector<float> correctionTexels(const AtmoCorrection& correction);

// The sky table read back (rows of `side` four-float texels, `rowPitch` bytes apart) as
// side x side texels of three floats, alpha dropped.
std::vector<float> skyTableColours(const uint8_t* texels, size_t rowPitch, uint32_t side);

} // namespace qv
