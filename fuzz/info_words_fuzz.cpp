// The renderer info words both backends share and the designed streets query, as their
// text comes over the debug connection. The textures export is left out: it opens folders.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/present/gpu_timing.h"
#include "render/present/present_timings.h"
#include "render/reports/info_words.h"
#include "render/reports/streets_report.h"
#include "world/ground/terrain_stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qv::PresentTimings presents;
    presents.phases = {1, 2, 3, 0, 0, 0};
    presents.record(1, 1);
    qv::GpuTiming gpu;
    static qv::TerrainStage stage{qv::TerrainStageTasks{}};
    qv::InfoWordSources sources;
    sources.presentTimings = &presents;
    sources.gpuTiming = &gpu;
    sources.terrain = &stage;
    const std::optional<std::string> answer = qv::sharedInfoWord(text, sources);
    if (answer && answer->empty())
        __builtin_trap();
    const std::vector<qv::StreetSegment> streets = {{0, 0, 100, 0, 6, 0}, {-50, 20, -50, 300, 3, 4}};
    if (qv::streetsReport(streets, text).rfind("designed streets: 2 segments in all, ", 0) != 0)
        __builtin_trap();
    return 0;
}
