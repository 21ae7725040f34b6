#include "render/d3d12/device/d3d12_backend_caps.h"

#include "render/d3d12/device/d3d12_gpu.h"

#include <system_error>

namespace qv {

namespace {

constexpr uint32_t kNvidia = 0x10DE;
constexpr uint32_t kFeatureLevel12_2 = 0xC200;

void makeAvailable(BackendCaps::Entry& entry)
{
    entry.available = true;
    entry.reason.clear();
}

// A file or a folder of that name beside the program.
bool fileBeside(const std::filesystem::path& folder, const char* name)
{
    std::error_code error;
    return std::filesystem::exists(folder / name, error);
}

} // namespace

bool BackendCaps::supports(const std::string& feature, std::string* reason) const
{
    if (feature == "advanced-mode" || feature == "modern-light" || feature == "render-scale" ||
        feature == "motion-vectors")
        return true;
    const Entry* entry = feature == "ray-tracing"          ? &rayTracing
                         : feature == "ray-reconstruction" ? &rayReconstruction
                         : feature == "dlss"               ? &dlss
                         : feature == "vrs"                ? &vrs
                                                           : nullptr;
    if (!entry) {
        if (reason)
            *reason = "Direct3D 12 does not draw " + feature;
        return false;
    }
    if (!entry->available && reason)
        *reason = entry->reason;
    return entry->available;
}

BackendCaps probeCapabilities(const D3D12DeviceFeatures& features, uint32_t vendorId,
                              const std::filesystem::path& programFolder)
{
    BackendCaps caps;
    if (features.raytracingTier >= 11)
        makeAvailable(caps.rayTracing);
    else
        caps.rayTracing.reason = "Ray tracing needs a card with DirectX Raytracing 1.1";
    if (features.shadingRateTier >= 2 && features.shadingRateTile != 0)
        makeAvailable(caps.vrs);
    else
        caps.vrs.reason = "Variable-rate shading needs a card with its image-based tier (2)";

    // An NVIDIA adapter at feature level 12_2 is what the sentences call an RTX card.
    if (vendorId != kNvidia || features.featureLevel < kFeatureLevel12_2) {
        caps.dlss.reason = "DLSS needs an NVIDIA RTX card";
        caps.rayReconstruction.reason = "Ray Reconstruction needs an NVIDIA RTX card";
        return caps;
    }
    if (!fileBeside(programFolder, "sl.interposer.dll")) {
        caps.dlss.reason = "DLSS's files are not beside the program";
        caps.rayReconstruction.reason = "Ray Reconstruction's files are not beside the program";
        return caps;
    }
    makeAvailable(caps.dlss);
    if (fileBeside(programFolder, "sl.dlss_d.dll") && fileBeside(programFolder, "nvngx_dlssd.dll"))
        makeAvailable(caps.rayReconstruction);
    else
        caps.rayReconstruction.reason = "Ray Reconstruction's files are not beside the program";
    return caps;
}

} // namespace qv
