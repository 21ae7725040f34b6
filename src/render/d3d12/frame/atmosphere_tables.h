#pragma once
// The physical sky's tables on the Direct3D 12 device, with what they were rendered from and
// the sky table's readback.

#include "render/d3d12/device/d3d12_device_door.h"
#include "world/atmosphere/atmo_table_watch.h"

#include <cstdint>
#include <string>

namespace qv {

// The atmosphere's tables the world's programs sample: t4-t6 always, t50-t53 once the
// second group has been made.
struct AtmosphereTables {
    D3D12Texture transmittance; // atmoT
    D3D12Texture sky;           // atmoSky
    D3D12Texture skyRecords;    // atmoCorr
    D3D12Texture multiple;      // atmoMulti
    D3D12Texture airLight;      // atmoAirL
    D3D12Texture airTransmittance;
    D3D12Texture skySurface; // atmoSkySurf
    bool secondGroup = false;
    // What the tables were last rendered from, the sky records' version last uploaded and
    // their rows, the counts of sun checks, tables rendered and table draws refused; why the
    // tables could not be made.
    AtmoTableWatch watch;
    int64_t renderedFit = -1;
    int64_t recordsUploaded = -1;
    uint32_t recordRows = 0;
    // The sky table's readback, made with the tables, and its bookkeeping: the row pitch, the
    // request pending (-1 none) and two markers.
    struct SkyReadbackAsk {
        uint32_t size = 4096;
        int32_t request = -1;
        float first = -1.0f;
        float second = -1.0f;
    };
    D3D12HostBuffer skyReadback;
    SkyReadbackAsk skyReadbackAsk;
    uint64_t sunChecks = 0;
    uint64_t rendered = 0;
    uint64_t refused = 0;
    std::string reason;
};

} // namespace qv
