#include "render/d3d12/model/d3d12_model_programs.h"

#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <cstdio>
#include <cstring>

namespace qv {
namespace {

constexpr uint8_t M = kModelProgramGroup;

ModelProgramRow row(const char* entry, const char* profile)
{
    return {M, entry, profile, nullptr};
}

// How a failure reads: the model set keeps a compiler's sentence as it is and puts
// "program <entry>: " before the list's reasons; the sets made later put it before both.
enum class FailureWords { CompilerAlone, AlwaysNamed };

// One row made at its profile (the micromap one when asked and it has one): empty on
// success, else its failure in the set's words, the program left null.
std::string makeRow(const D3D12ModelPrograms::Maker& make, const ModelProgramRow& row, bool dxil, bool higherProfiles,
                    FailureWords words, const D3D12Program*& out)
{
    const char* profile = higherProfiles && row.micromapProfile ? row.micromapProfile : row.profile;
    bool refusedByList = false;
    std::string failure = make(row, profile, dxil, out, refusedByList);
    if (failure.empty())
        return {};
    out = nullptr;
    if (!refusedByList && words == FailureWords::CompilerAlone)
        return failure;
    return std::string("program ") + row.entry + ": " + failure;
}

// A run of rows made in order; the first failure ends it with its text. Null entries are
// left where the loop did not reach.
template <size_t N>
std::string makeRows(const D3D12ModelPrograms::Maker& make, const std::array<ModelProgramRow, N>& rows, bool dxil,
                     bool higherProfiles, FailureWords words, std::array<const D3D12Program*, N>& out)
{
    for (size_t i = 0; i < N; ++i)
        if (std::string failure = makeRow(make, rows[i], dxil, higherProfiles, words, out[i]); !failure.empty())
            return failure;
    return {};
}

// Every row tried, each failure leaving only its own program out: the failures joined by
// "; ", empty when all were made.
template <size_t N>
std::string makeEachRow(const D3D12ModelPrograms::Maker& make, const std::array<ModelProgramRow, N>& rows, bool dxil,
                        bool higherProfiles, std::array<const D3D12Program*, N>& out)
{
    std::string failures;
    for (size_t i = 0; i < N; ++i)
        if (const std::string failure = makeRow(make, rows[i], dxil, higherProfiles, FailureWords::AlwaysNamed, out[i]);
            !failure.empty())
            failures += (failures.empty() ? "" : "; ") + failure;
    return failures;
}

template <size_t N>
const D3D12Program* byEntry(const std::array<ModelProgramRow, N>& rows, const std::array<const D3D12Program*, N>& made,
                            const char* entry)
{
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(rows[i].entry, entry) == 0)
            return made[i];
    return nullptr;
}

constexpr const char* kNeedsDxil = "ray queries need DXIL (renderer.d3d12_shaders = dxbc)";

} // namespace

const std::array<ModelProgramRow, D3D12ModelPrograms::modelCount> D3D12ModelPrograms::modelRows = {
    row("vsModel", "vs_5_0"),
    row("vsModelShadow", "vs_5_0"),
    row("vsModelFull", "vs_5_0"),
    row("vsModelBackdrop", "vs_5_0"),
    row("vsExhaust", "vs_5_0"),
    row("psModel", "ps_5_0"),
    row("psModelTransparent", "ps_5_0"),
    row("psModelWire", "ps_5_0"),
    row("psModelShadow", "ps_5_0"),
    row("psEnvCapture", "ps_5_0"),
    row("psEnvPrefilter", "ps_5_0"),
    row("psEnvSh", "ps_5_0"),
    row("psDfg", "ps_5_0"),
    row("psModelBackdrop", "ps_5_0"),
    row("psPhotoBackdrop", "ps_5_0"),
    row("psDepthResolve", "ps_5_0"),
    row("psAo", "ps_5_0"),
    row("psAoBlur", "ps_5_0"),
    row("psFloor", "ps_5_0"),
    row("psBlur", "ps_5_0"),
    row("psPhotoOver", "ps_5_0"),
    row("psEdges", "ps_5_0"),
    row("psDof", "ps_5_0"),
    row("psExhaust", "ps_5_0"),
    row("psExhaustHaze", "ps_5_0"),
    row("psExhaustHazeApply", "ps_5_0"),
    row("vsTrail", "vs_5_0"),
    row("psTrail", "ps_5_0"),
    row("psTrailComposite", "ps_5_0"),
    row("vsTrailFlame", "vs_5_0"),
    row("psTrailFlame", "ps_5_0"),
    row("vsModelMotion", "vs_5_0"),
    row("psModelMotion", "ps_5_0"),
    row("vsTrailStreak", "vs_5_0"),
    row("psTrailStreak", "ps_5_0"),
    row("psModelDepthCut", "ps_5_0"),
    row("psAoHalf", "ps_5_0"),
    row("psAoUpsample", "ps_5_0"),
    row("psDepthResolveOne", "ps_5_0"),
    row("psEnvCaptureSky", "ps_5_0"),
    row("psModelOneSampler", "ps_5_0"),
    row("psModelMark", "ps_5_0"),
    row("psModelDepthCutMark", "ps_5_0"),
    row("psAoMarked", "ps_5_0"),
    row("psAoHalfMarked", "ps_5_0"),
    row("psModelUnmark", "ps_5_0"),
};

const std::array<ModelProgramRow, 3> D3D12ModelPrograms::micromapRows = {
    row("psModel", "ps_6_9"), row("psModelTransparent", "ps_6_9"), row("psFloor", "ps_6_9")};

const std::array<ModelProgramRow, D3D12ModelPrograms::rayCount> D3D12ModelPrograms::rayRows = {{
    {kRayProgramGroup, "csModelRtDepth", "cs_5_0", "cs_6_9"},
    {M, "psAoRt", "ps_5_0", "ps_6_9"},
    {M, "csGiProbes", "cs_5_0", "cs_6_9"},
    {M, "psGiRt", "ps_5_0", "ps_6_9"},
    {M, "psGiGuides", "ps_5_0", nullptr},
    {M, "csSharcUpdate", "cs_5_0", nullptr},
    {M, "csSharcResolve", "cs_5_0", nullptr},
    {M, "psLampRt", "ps_5_0", nullptr},
    {M, "csSeaReflections", "cs_5_0", nullptr},
}};

const std::array<ModelProgramRow, D3D12ModelPrograms::pathCount> D3D12ModelPrograms::pathRows = {
    row("psModelPt", "ps_5_0"),        row("csPath", "cs_5_0"),        row("psPathComposite", "ps_5_0"),
    row("psModelDirect", "ps_5_0"),    row("csPathCache", "cs_5_0"),   row("psPathCompositeRr", "ps_5_0"),
    row("csPathSub", "cs_5_0"),        row("csPathFirst", "cs_5_0"),   row("csPathFirstSub", "cs_5_0"),
    row("csPathFirstEmit", "cs_5_0"),  row("csPathEmit", "cs_5_0"),    row("csPathCacheEmit", "cs_5_0"),
    row("csPathFirstFull", "cs_5_0"),  row("csPathFull", "cs_5_0"),    row("csPathCacheFull", "cs_5_0"),
    row("csPathHitView", "cs_5_0"),    row("psModelPtFull", "ps_5_0"), row("csMoverShade", "cs_5_0"),
    row("csMoverShadeHold", "cs_5_0"),
};

bool dxcHasShaderModel69(const std::string& versionText)
{
    unsigned major = 0, minor = 0;
    if (std::sscanf(versionText.c_str(), "dxcompiler %u.%u", &major, &minor) != 2)
        return false;
    return major > 1 || (major == 1 && minor >= 9);
}

std::string D3D12ModelPrograms::micromapRefusal(bool dxil, const MicromapAsk& ask) const
{
    if (!failure_.empty())
        return "the model pass did not start";
    if (!dxil)
        return "the programs are DXBC";
    if (ask.raytracingTier <= D3D12_RAYTRACING_TIER_1_1)
        return "the device has no opacity micromaps (ray tracing tier 1.2)";
    if (ask.shaderModel < 0x69)
        return "the device has no shader model 6.9";
    if (!dxcHasShaderModel69(ask.dxcVersion))
        return "the compiler has no shader model 6.9 (DXC 1.9: build QV_DXC)";
    if (ask.micromapsOff)
        return "debug.rt_micromaps = off";
    if (!ask.worldHasForest)
        return "this world holds no forest to bake them for";
    if (!ask.nearForestTraced)
        return "nothing traced the near forest (renderer.rt_shadows, rt_ao, rt_reflections) when the model pass "
               "started";
    return {};
}

void D3D12ModelPrograms::createModelPrograms(const Maker& make, bool dxil, const MicromapAsk& ask)
{
    if (attempted_)
        return;
    attempted_ = true;
    dxil_ = dxil;
    failure_ = makeRows(make, modelRows, dxil, false, FailureWords::CompilerAlone, model_);
    if (!failure_.empty())
        std::printf("d3d12: the model pass cannot start: %s\n", failure_.c_str());

    micromapsMade_ = false;
    micromapReason_ = micromapRefusal(dxil, ask);
    if (!micromapReason_.empty())
        return;
    std::array<const D3D12Program*, 3> variants{};
    for (size_t i = 0; i < variants.size(); ++i) {
        bool refusedByList = false;
        const std::string failure = make(micromapRows[i], micromapRows[i].profile, true, variants[i], refusedByList);
        if (!failure.empty()) {
            micromapReason_ = std::string("program ") + micromapRows[i].entry + " at 6.9: " + failure;
            return;
        }
    }
    for (size_t i = 0; i < variants.size(); ++i)
        for (size_t m = 0; m < modelCount; ++m)
            if (std::strcmp(modelRows[m].entry, micromapRows[i].entry) == 0)
                model_[m] = variants[i];
    micromapsMade_ = true;
}

void D3D12ModelPrograms::createRayQueryPrograms(const Maker& make, bool dxil, const MicromapAsk& ask)
{
    createModelPrograms(make, dxil, ask);
    if (rayAttempted_)
        return;
    rayAttempted_ = true;
    // A device without inline ray queries has its rays walked by the programs themselves,
    // which any program form runs; the hardware queries take DXIL.
    if (!dxil && ask.raytracingTier >= D3D12_RAYTRACING_TIER_1_1) {
        rayFailure_ = kNeedsDxil;
        return;
    }
    rayFailure_ = makeEachRow(make, rayRows, dxil, micromapsMade_, ray_);
}

void D3D12ModelPrograms::createPathPrograms(const Maker& make, bool dxil, const MicromapAsk& ask)
{
    createModelPrograms(make, dxil, ask);
    if (pathAttempted_)
        return;
    pathAttempted_ = true;
    if (!dxil && ask.raytracingTier >= D3D12_RAYTRACING_TIER_1_1) {
        pathFailure_ = kNeedsDxil;
        return;
    }
    pathDxil_ = dxil;
    if (!dxil) {
        // Walking the frame's tree, each program is made on its own: one this form cannot
        // make leaves only itself out (without the moving bodies' passes the path runs with
        // its movers off).
        pathFailure_ = makeEachRow(make, pathRows, false, false, path_);
        return;
    }
    pathFailure_ = makeRows(make, pathRows, true, false, FailureWords::AlwaysNamed, path_);
    if (!pathFailure_.empty())
        path_.fill(nullptr);
}

const D3D12Program* D3D12ModelPrograms::model(const char* entry) const
{
    return byEntry(modelRows, model_, entry);
}

const D3D12Program* D3D12ModelPrograms::ray(const char* entry) const
{
    return byEntry(rayRows, ray_, entry);
}

const D3D12Program* D3D12ModelPrograms::path(const char* entry) const
{
    return byEntry(pathRows, path_, entry);
}

const D3D12Program* D3D12ModelPrograms::guideSource() const
{
    return attempted_ && failure_.empty() ? model("psModel") : nullptr;
}

const D3D12Program* D3D12ModelPrograms::pathCompositeTwin() const
{
    const D3D12Program* twin = path("psPathCompositeRr");
    if (!path("psPathComposite") || !twin || twin->targetOutputs != 6)
        return nullptr;
    return twin;
}

D3D12CompileSetup modelCompileSetup(const D3D12CompileSetup& setup, uint32_t raytracingTier)
{
    D3D12CompileSetup own = setup;
    own.settings.defines += "#define QV_MODEL_RAYS 1\n";
    // This backend binds a single-sampled screen depth as it was laid for its readers.
    own.settings.defines += "#define QV_DEPTH_AS_LAID 1\n";
    // Its raw occlusion carries each texel's view depth, which the blur weighs it by.
    own.settings.defines += "#define QV_AO_DEPTH_IN_RAW 1\n";
    if (raytracingTier >= D3D12_RAYTRACING_TIER_1_1)
        own.settings.defines += "#define QV_RT_HARDWARE 1\n";
    return own;
}

D3D12ModelPrograms::Maker modelProgramMaker(const D3D12CompileSetup& setup, uint32_t raytracingTier,
                                            D3D12Programs& programs, ProgramLog& log)
{
    return [setup = modelCompileSetup(setup, raytracingTier), &programs,
            &log](const ModelProgramRow& row, const char* profile, bool dxil, const D3D12Program*& out,
                  bool& refusedByList) -> std::string {
        out = nullptr;
        refusedByList = false;
        std::vector<uint8_t> bytecode;
        std::string error;
        if (!compileD3D12Program(setup, row.group, row.entry, profile, dxil, bytecode, log, &error))
            return error;
        // A DXIL program is reflected through DXC before the list takes it.
        plat::gfx::ShaderProgram reflected;
        if (dxil && !(setup.dxc && setup.dxc->reflect(bytecode, reflected))) {
            refusedByList = true;
            return "DXC would not reflect it";
        }
        out = programs.addProgram(std::move(bytecode), &error);
        if (!out) {
            refusedByList = true;
            return error;
        }
        return {};
    };
}

} // namespace qv
