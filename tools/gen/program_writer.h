#pragma once
// Writes a lift's files: the public header, the header the parts share, the parts
// holding the lifted functions, and the program's tables.

#include <string>
#include <vector>

#include "function_finder.h"

namespace qv::gen {

struct LiftNames {
    // The C++ name of the lift; the accessor is qv::lifted::<name>().
    std::string name;
    // The program's name in the registry; the first serial when empty.
    std::string programName;
    std::vector<std::string> serials;
    // The seed files as the unresolved reports name them.
    std::vector<std::string> seedFiles;
    // The executable's file name on the disc.
    std::string executableName;
    std::string release;
    // Overlay region and marker word; all 0 for the union of the overlays and no marker.
    uint32_t overlayRegionStart = 0;
    uint32_t overlayRegionEnd = 0;
    uint32_t overlayMarker = 0;
};

// Writes <out>/lift/<name>.h, <out>/<name>_code.h, <out>/<name>_part<i>.cpp for i below
// parts and <out>/<name>_tables.cpp; false with a reason when a file can't be written.
[[nodiscard]] bool writeProgram(const std::string& out, const LiftNames& names, const LiftInput& input,
                                const LiftPlan& plan, int parts, std::vector<std::string>& warnings,
                                std::string& reason);

} // namespace qv::gen
