#pragma once
// Whether the Direct3D 12 backend can draw each of its optional features (ray tracing,
// DLSS Ray Reconstruction, DLSS Super Resolution, variable-rate shading), and, when not,
// the sentence that says why. Made with the "needs Direct3D 12" answers, filled once the
// device exists, and asked by feature word.

#include <filesystem>
#include <string>

namespace qv {

struct D3D12DeviceFeatures;

struct BackendCaps {
    struct Entry {
        bool available = false;
        std::string reason; // empty when available
    };

    Entry rayTracing{false, "Ray tracing needs Direct3D 12"};
    Entry rayReconstruction{false, "Ray Reconstruction needs DLSS"};
    Entry dlss{false, "DLSS needs Direct3D 12"};
    Entry vrs{false, "Variable-rate shading needs Direct3D 12"};

    // "advanced-mode", "modern-light", "render-scale" and "motion-vectors" are always
    // drawn; the four features answer their entry (its reason copied when not); any other
    // word is not drawn. Words match exactly, case included.
    bool supports(const std::string& feature, std::string* reason = nullptr) const;
};

// The capabilities of a device with these features on an adapter of this PCI vendor, with
// DLSS's files looked for in the program's folder.
BackendCaps probeCapabilities(const D3D12DeviceFeatures& features, uint32_t vendorId,
                              const std::filesystem::path& programFolder);

} // namespace qv
