#include "render/d3d12/pipelines/d3d12_program_set.h"

#include "platform/log.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/shaders/shader_log.h"
#include "render/sun/sun_show.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/render_setting_keys.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint8_t kPsxVram = 0;
constexpr uint8_t kModernSun = 1;
constexpr uint8_t kAtmoBake = 2;
constexpr uint8_t kSceneDepth = 3;
constexpr uint8_t kOverlay = 5;
constexpr uint8_t kMipChain = 9;
constexpr uint8_t kUpscale = 11;
constexpr uint8_t kMovie = 14;

bool yesNo(const BackendSettings* settings, const YesNoKey& key)
{
    return settings ? settings->yesNo(key) : key.fallback;
}

std::string stored(const BackendSettings* settings, const TextKey& key)
{
    return settings ? settings->stored(key.name).value_or(std::string()) : std::string();
}

// The two layouts of the console's draws, all elements in slot 0, per vertex.
D3D12InputLayout threeElements()
{
    return {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12},
            {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 20}};
}

D3D12InputLayout sixElements()
{
    return {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0}, {"OFFSET", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12},
            {"HEIGHT", 0, DXGI_FORMAT_R32_FLOAT, 0, 20},        {"DEPTH", 0, DXGI_FORMAT_R32_FLOAT, 0, 24},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 28},   {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 36}};
}

} // namespace

const std::array<ProgramEntry, D3D12ProgramSet::startCount> D3D12ProgramSet::startPrograms = {{
    {kPsxVram, "vs", "vs_5_0"},
    {kPsxVram, "ps", "ps_5_0"},
    {kPsxVram, "bvs", "vs_5_0"},
    {kPsxVram, "bps", "ps_5_0"},
    {kPsxVram, "bpsOut", "ps_5_0"},
    {kPsxVram, "bps24", "ps_5_0"},
    {kPsxVram, "vsTile", "vs_5_0"},
    {kPsxVram, "psTile", "ps_5_0"},
    {kPsxVram, "psTileStencil", "ps_5_0"},
    {kSceneDepth, "vsFull", "vs_5_0"},
    {kSceneDepth, "psResolveMs", "ps_5_0"},
    {kSceneDepth, "psResolveOne", "ps_5_0"},
    {kSceneDepth, "psShowDistance", "ps_5_0"},
    {kSceneDepth, "psShowGrid", "ps_5_0"},
    {kMipChain, "vsMip", "vs_5_0"},
    {kMipChain, "psMip", "ps_5_0"},
    {kOverlay, "OverlayVS", "vs_5_0"},
    {kOverlay, "OverlayPS", "ps_5_0"},
    {kOverlay, "GlowShapePS", "ps_5_0"},
    {kOverlay, "FullVS", "vs_5_0"},
    {kOverlay, "CompositePS", "ps_5_0"},
    {kOverlay, "CompositeSamplesPS", "ps_5_0"},
    {kOverlay, "DownPS", "ps_5_0"},
    {kOverlay, "UpPS", "ps_5_0"},
    {kModernSun, "vs", "vs_5_0"},
    {kModernSun, "psBright", "ps_5_0"},
    {kModernSun, "psDown", "ps_5_0"},
    {kModernSun, "psUp", "ps_5_0"},
    {kModernSun, "psShaft", "ps_5_0"},
    {kModernSun, "psFinal", "ps_5_0"},
    {kModernSun, kFixedComposites[0], "ps_5_0"},
    {kModernSun, kFixedComposites[1], "ps_5_0"},
    {kModernSun, kFixedComposites[2], "ps_5_0"},
    {kModernSun, kFixedComposites[3], "ps_5_0"},
    {kModernSun, kFixedComposites[4], "ps_5_0"},
    {kModernSun, kFixedComposites[5], "ps_5_0"},
    {kAtmoBake, "psAtmoT", "ps_5_0"},
    {kAtmoBake, "psAtmoSky", "ps_5_0"},
    {kAtmoBake, "psAtmoAir", "ps_5_0"},
    {kPsxVram, "bpsScene", "ps_5_0"},
    {kPsxVram, "bpsMeter", "ps_5_0"},
    {kMovie, "vsMovie", "vs_5_0"},
    {kMovie, "psMovie", "ps_5_0"},
    {kMovie, "psMovieOverlay", "ps_5_0"},
    {kPsxVram, "psSky", "ps_5_0"},
    {kPsxVram, "psSun", "ps_5_0"},
    {kPsxVram, "bvsOut", "vs_5_0"},
    {kMipChain, "psMipThree", "ps_5_0"},
}};

const std::array<ProgramEntry, D3D12ProgramSet::upscaleCount> D3D12ProgramSet::upscalePrograms = {{
    {kUpscale, "vsUpscale", "vs_5_0"},
    {kUpscale, "psRrNoise", "ps_5_0"},
    {kUpscale, "psRrCap", "ps_5_0"},
    {kUpscale, "psRrGive", "ps_5_0"},
}};

uint32_t D3D12ProgramSet::warmThreads(unsigned hardwareThreads)
{
    return std::clamp<uint32_t>(hardwareThreads / 4, 1, 4);
}

bool D3D12ProgramSet::warmsWithoutGround(const PipelineListEntry& entry)
{
    return std::none_of(entry.names.begin(), entry.names.end(), [](const std::string& name) {
        return name.starts_with("terrain/") || name.starts_with("water_fft/");
    });
}

bool D3D12ProgramSet::createPrograms(const BackendSettings* settings, ShaderLog& shared, const DxcLoader& dxc,
                                     const std::filesystem::path& cacheFolder, D3D12Programs& programs,
                                     D3D12Pipelines& pipelines, bool warmsAllPipelines, unsigned hardwareThreads,
                                     std::string* error)
{
    setup_.cacheFolder = cacheFolder;
    setup_.dxc = &dxc;
    setup_.settings.strict = yesNo(settings, setting::rendererStrictShaders);
    setup_.settings.debugInfo = yesNo(settings, setting::rendererShaderDebugInfo);
    setup_.settings.defines = shared.setShaderDefines(stored(settings, setting::rendererShaderDefines));
    definesB_ = stored(settings, setting::rendererShaderDefinesB);

    const std::string form = settings ? settings->text(setting::rendererD3d12Shaders)
                                      : std::string(setting::rendererD3d12Shaders.defaultText);
    if (form == "dxbc") {
        dxil_ = false;
        status_ = "DXBC (renderer.d3d12_shaders = dxbc)";
    } else if (dxc.loaded()) {
        dxil_ = true;
        status_ = "DXIL from " + dxc.arguments(setup_.settings);
    } else {
        dxil_ = false;
        status_ = "DXBC: " + dxc.error();
        logStatus("d3d12", "%s", status_.c_str());
    }

    programs.setNameHook([this](const ProgramDigest& digest) {
        for (auto e = log_.rbegin(); e != log_.rend(); ++e)
            if (e->digest == digest)
                return e->name;
        return std::string();
    });

    if (yesNo(settings, setting::rendererD3d12PipelinesAhead)) {
        pipelines.startPipelineWarm(cacheFolder / "pipelines-d3d12.list", programResolver(setup_),
                                    warmThreads(hardwareThreads),
                                    warmsAllPipelines ? D3D12Pipelines::ListFilter() : warmsWithoutGround);
    }

    if (setup_.settings.strict)
        status_ += ", IEEE-strict (renderer.strict_shaders, for comparisons)";
    if (setup_.settings.debugInfo)
        status_ += ", with debug info (renderer.shader_debug_info, for profiling)";
    if (!setup_.settings.defines.empty())
        status_ += ", with renderer.shader_defines (for experiments)";

    for (size_t i = 0; i < startCount; ++i) {
        const ProgramEntry& e = startPrograms[i];
        std::vector<uint8_t> bytecode;
        if (!compileD3D12Program(setup_, e.group, e.entry, e.target, dxil_, bytecode, log_, error))
            return false;
        std::string reason;
        made_[i] = programs.addProgram(std::move(bytecode), &reason);
        if (!made_[i]) {
            if (error)
                *error = std::string("program ") + e.entry + ": " + reason;
            return false;
        }
    }
    const size_t fromStore = size_t(std::count_if(log_.begin(), log_.end(), [](auto& e) { return e.fromStore; }));
    logStatus("d3d12", "%zu programs, %s; %zu from the store", log_.size(), status_.c_str(), fromStore);
    layouts_[0] = programs.createInputLayout(threeElements());
    layouts_[1] = programs.createInputLayout(sixElements());
    return true;
}

void D3D12ProgramSet::createUpscalePrograms(D3D12Programs& programs)
{
    if (upscaleTried_)
        return;
    upscaleTried_ = true;
    for (size_t i = 0; i < upscaleCount; ++i) {
        const ProgramEntry& e = upscalePrograms[i];
        std::vector<uint8_t> bytecode;
        if (compileD3D12Program(setup_, e.group, e.entry, e.target, dxil_, bytecode, log_, nullptr))
            upscale_[i] = programs.addProgram(std::move(bytecode), nullptr);
    }
}

const D3D12Program* D3D12ProgramSet::program(uint8_t group, const char* entry) const
{
    const std::string_view name(entry);
    for (size_t i = 0; i < startCount; ++i)
        if (startPrograms[i].group == group && startPrograms[i].entry == name)
            return made_[i];
    for (size_t i = 0; i < upscaleCount; ++i)
        if (upscalePrograms[i].group == group && upscalePrograms[i].entry == name)
            return upscale_[i];
    return nullptr;
}

} // namespace qv
