#include "render/shaders/d3d11_shader_programs.h"

#include <cstring>

namespace qv {

const std::array<ShaderProgramSpec, kShaderProgramCount> kShaderPrograms = {{
    {0, 0, "vs", "vs_5_0"},
    {0, 0, "ps", "ps_5_0"},
    {0, 0, "bvs", "vs_5_0"},
    {0, 0, "bps", "ps_5_0"},
    {0, 0, "bpsOut", "ps_5_0"},
    {0, 0, "bps24", "ps_5_0"},
    {0, 0, "bpsScene", "ps_5_0"},
    {0, 0, "bpsMeter", "ps_5_0"},
    {0, 14, "vsMovie", "vs_5_0"},
    {0, 14, "psMovie", "ps_5_0"},
    {0, 14, "psMovieOverlay", "ps_5_0"},
    {0, 0, "vsTile", "vs_5_0"},
    {0, 0, "psTile", "ps_5_0"},
    {0, 0, "psTileStencil", "ps_5_0"},
    {0, 1, "vs", "vs_5_0"},
    {0, 1, "psBright", "ps_5_0"},
    {0, 1, "psDown", "ps_5_0"},
    {0, 1, "psUp", "ps_5_0"},
    {0, 1, "psShaft", "ps_5_0"},
    {0, 1, "psFinal", "ps_5_0"},
    {0, 4, "ps", "ps_5_0"},
    {0, 2, "psAtmoT", "ps_5_0"},
    {0, 2, "psAtmoSky", "ps_5_0"},
    {0, 2, "psAtmoAir", "ps_5_0"},
    {0, 3, "vsFull", "vs_5_0"},
    {0, 3, "psResolveMs", "ps_5_0"},
    {0, 3, "psResolveOne", "ps_5_0"},
    {0, 3, "psShowDistance", "ps_5_0"},
    {0, 3, "psShowGrid", "ps_5_0"},
    {0, 9, "vsMip", "vs_5_0"},
    {0, 9, "psMip", "ps_5_0"},
    {1, 5, "OverlayVS", "vs_5_0"},
    {1, 5, "OverlayPS", "ps_5_0"},
    {1, 5, "GlowShapePS", "ps_5_0"},
    {1, 5, "FullVS", "vs_5_0"},
    {1, 5, "CompositePS", "ps_5_0"},
    {1, 5, "DownPS", "ps_5_0"},
    {1, 5, "UpPS", "ps_5_0"},
    {2, 6, "psPatch", "ps_5_0"},
    {2, 6, "psBuilding", "ps_5_0"},
    {2, 6, "psCity", "ps_5_0"},
    {2, 6, "psFoliage", "ps_5_0"},
    {2, 6, "vsPatch", "vs_5_0"},
    {2, 6, "csFoliageWrite", "cs_5_0"},
    {2, 6, "csFoliageCull", "cs_5_0"},
    {2, 6, "psStruct", "ps_5_0"},
    {2, 6, "psCar", "ps_5_0"},
    {2, 6, "psFoliageFar", "ps_5_0"},
    {2, 6, "vsBuilding", "vs_5_0"},
    {2, 6, "psPatchShadow", "ps_5_0"},
    {2, 6, "psBuildingShadow", "ps_5_0"},
    {2, 6, "psPatchStencil", "ps_5_0"},
    {2, 6, "psBuildingStencil", "ps_5_0"},
    {2, 6, "vsFoliage", "vs_5_0"},
    {2, 6, "psFoliageDepth", "ps_5_0"},
    {2, 6, "psFoliageShadow", "ps_5_0"},
    {2, 6, "psFoliageStencil", "ps_5_0"},
    {2, 6, "csFoliageArgs", "cs_5_0"},
    {2, 6, "vsCity", "vs_5_0"},
    {2, 6, "vsStruct", "vs_5_0"},
    {2, 6, "vsCar", "vs_5_0"},
    {2, 6, "vsCanopyCapture", "vs_5_0"},
    {2, 6, "psCanopyCapture", "ps_5_0"},
    {2, 6, "psCanopyCaptureShadow", "ps_5_0"},
    {2, 6, "vsCanopyPack", "vs_5_0"},
    {2, 6, "psCanopyPack", "ps_5_0"},
    {2, 6, "csFoliageScan", "cs_5_0"},
    {2, 6, "csFoliageCount", "cs_5_0"},
    {2, 7, "csWaveTime", "cs_5_0"},
    {2, 7, "csWaveRow", "cs_5_0"},
    {2, 7, "csWaveCol", "cs_5_0"},
    {2, 7, "csWavePack", "cs_5_0"},
    {3, 8, "vsModel", "vs_5_0"},
    {3, 8, "vsModelShadow", "vs_5_0"},
    {3, 8, "psModel", "ps_5_0"},
    {3, 8, "psModelTransparent", "ps_5_0"},
    {3, 8, "psModelWire", "ps_5_0"},
    {3, 8, "psModelShadow", "ps_5_0"},
    {3, 8, "vsModelFull", "vs_5_0"},
    {3, 8, "psEnvCapture", "ps_5_0"},
    {3, 8, "psEnvPrefilter", "ps_5_0"},
    {3, 8, "psEnvSh", "ps_5_0"},
    {3, 8, "psDfg", "ps_5_0"},
    {3, 8, "vsModelBackdrop", "vs_5_0"},
    {3, 8, "psModelBackdrop", "ps_5_0"},
    {3, 8, "psPhotoBackdrop", "ps_5_0"},
    {3, 8, "psDepthResolve", "ps_5_0"},
    {3, 8, "psAo", "ps_5_0"},
    {3, 8, "psAoBlur", "ps_5_0"},
    {3, 8, "psFloor", "ps_5_0"},
    {3, 8, "psBlur", "ps_5_0"},
    {3, 8, "psPhotoOver", "ps_5_0"},
    {3, 8, "psEdges", "ps_5_0"},
    {3, 8, "psDof", "ps_5_0"},
    {3, 8, "vsExhaust", "vs_5_0"},
    {3, 8, "psExhaust", "ps_5_0"},
    {3, 8, "psExhaustHaze", "ps_5_0"},
    {3, 8, "psExhaustHazeApply", "ps_5_0"},
    {3, 8, "vsTrail", "vs_5_0"},
    {3, 8, "psTrail", "ps_5_0"},
    {3, 8, "psTrailComposite", "ps_5_0"},
    {3, 8, "vsTrailFlame", "vs_5_0"},
    {3, 8, "psTrailFlame", "ps_5_0"},
    {3, 8, "vsTrailStreak", "vs_5_0"},
    {3, 8, "psTrailStreak", "ps_5_0"},
    {3, 8, "psModelDepthCut", "ps_5_0"},
    {0, 0, "bvsOut", "vs_5_0"},
    {1, 5, "CompositeSamplesPS", "ps_5_0"},
}};

const char* shaderBatchLabel(uint8_t batch)
{
    static constexpr const char* kLabels[kShaderBatches] = {
        "at device creation", "for the overlay", "on the advanced ground's worker", "when a model is first drawn"};
    return batch < kShaderBatches ? kLabels[batch] : "?";
}

const ShaderProgramSpec* findShaderProgram(uint8_t group, const char* entry, const char* target)
{
    for (const ShaderProgramSpec& spec : kShaderPrograms) {
        if (spec.group == group && std::strcmp(spec.entry, entry) == 0 && std::strcmp(spec.target, target) == 0)
            return &spec;
    }
    return nullptr;
}

} // namespace qv
