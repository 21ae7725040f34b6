// The device, its first swap chain, and every program, layout, constant block and state
// the console frame, the movie, the sun chain, the atmosphere and the scene-depth views
// draw with; and the raw plane of the console's video memory.
#include "render/d3d11/d3d11_impl.h"

#include "platform/gfx/shader_blob.h"
#include "platform/log.h"
#include "render/shaders/d3d11_shader_programs.h"
#include "render/shaders/shader_log.h"
#include "world/render_settings/backend_settings.h"
#include "world/render_settings/render_setting_keys.h"

#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

// The rows of the program table made with the device, in the order of DeviceProgram.
constexpr std::array<uint8_t, size_t(DeviceProgram::Count)> kDeviceProgramRows = {
    0, 1, 2, 3, 4, 5, 8, 9, 10, 20, 21, 22, 23, 24, 25, 26, 27, 28, 105, 106, 114};

gfx::ShaderStage stageOfTarget(const char* target)
{
    return std::strncmp(target, "vs", 2) == 0 ? gfx::ShaderStage::Vertex : gfx::ShaderStage::Pixel;
}

} // namespace

bool D3D11Renderer::Impl::compileShader(uint8_t kind, const char* entry, const char* target,
                                        gfx::Ref<gfx::ShaderBlob>& out, std::string* error) const
{
    return shaders.compileShader(kind, entry, target, out, error);
}

bool D3D11Renderer::Impl::createDevice(std::string* error)
{
    auto fail = [error](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    const bool strict = settings && settings->yesNo(setting::rendererStrictShaders);
    const bool debugInfo = settings && settings->yesNo(setting::rendererShaderDebugInfo);
    {
        ShaderLog& log = *shaders.log;
        std::lock_guard lock(log.mutex);
        log.strictShaders = strict;
        log.shaderDebugInfo = debugInfo;
    }
    static_cast<void>(shaders.log->setShaderDefines(
        settings ? settings->stored(setting::rendererShaderDefines.name).value_or(std::string()) : std::string()));

    const gfx::Ref<gfx::DxgiFactory> factory = makeFactory ? makeFactory() : gfx::DxgiFactory::create();
    if (!factory)
        return fail("D3D11CreateDeviceAndSwapChain failed");
    const gfx::DxgiSwapChainDesc desc = chain.deviceChainDesc(*factory);

    gfx::Ref<gfx::DxgiAdapter> asked;
    const std::string adapterChoice = settings ? settings->text(setting::rendererAdapter)
                                               : std::string(setting::rendererAdapter.defaultText);
    if (adapterChoice != "default" &&
        gfx::failed(factory->enumAdapterByGpuPreference(0, gfx::DxgiGpuPreference::HighPerformance, asked)))
        asked.reset();

    // What the former device made goes with it: the next frame sets up its targets on the
    // new one, whose sample counts are probed afresh.
    planes.release();
    layerPlanes.releaseLayerPlanes();
    pictureTargets.release();
    largestSamples = 0;
    executorScope.reset();
    executorDevice = nullptr;
    context.reset();
    device.reset();
    chain.adopt(nullptr);
    gfx::Ref<gfx::DxgiSwapChain> swapChain;
    gfx::Result made = gfx::Result::Fail;
    if (asked) {
        made = asked->createD3d11DeviceAndSwapChain(desc, *presentWindow, swapChain, device, context);
        if (gfx::failed(made)) {
            asked.reset();
            context.reset();
            device.reset();
            swapChain.reset();
        }
    }
    if (!asked) {
        gfx::Ref<gfx::DxgiAdapter> fallback;
        if (gfx::succeeded(factory->enumAdapters(0, fallback)))
            made = fallback->createD3d11DeviceAndSwapChain(desc, *presentWindow, swapChain, device, context);
        if (gfx::failed(made))
            return fail("D3D11CreateDeviceAndSwapChain failed");
    }
    chain.adopt(swapChain);

    chain.attachAdopted([this] { return device ? device->deviceRemovedReason() : gfx::Result::Ok; });
    adapterAsked = static_cast<bool>(asked);

    const gfx::DxgiAdapterDesc& described = device->adapter()->desc();
    adapterText = described.description.substr(0, 159);
    adapterMb = described.dedicatedVideoMemory >> 20;
    logStatus("d3d11", "adapter %s (%llu MB), %s", adapterText.c_str(), static_cast<unsigned long long>(adapterMb),
              adapterAsked ? "asked for by performance" : "the default");

    installExecutor(factory->setup().rasterThreads);
    if (!makeBackBufferView(error))
        return false;
    gfx::Ref<gfx::ShaderBlob> consoleVertex;
    if (!makePrograms(consoleVertex, error))
        return false;
    std::string mipError;
    if (!states.mipChain.create(*device, shaders, mipError))
        return fail(mipError);
    // The sun chain's post programs are made with the device: the advanced sun's passes and
    // the presentation check draw with them. Without them the device still draws the console
    // and modern modes, so a refusal is said and the start goes on.
    sunShow.error.clear();
    if (!sunShow.passes.create(*device, shaders, sunShow.error))
        logStatus("d3d11", "the sun chain's post programs were not made: %s", sunShow.error.c_str());
    logStatus("d3d11", "%s", shaders.summary(0).c_str());
    states.consoleLayout.reset();
    if (gfx::failed(device->createInputLayout(consoleVertexLayout(), consoleVertex->data(), consoleVertex->size(),
                                              states.consoleLayout)))
        return fail("CreateInputLayout failed");
    makeStates();
    return makeRawPlane(error);
}

bool D3D11Renderer::Impl::makePrograms(gfx::Ref<gfx::ShaderBlob>& consoleVertex, std::string* error)
{
    for (size_t i = 0; i < kDeviceProgramRows.size(); ++i) {
        const ShaderProgramSpec& row = kShaderPrograms[kDeviceProgramRows[i]];
        gfx::Ref<gfx::ShaderBlob> blob;
        if (!compileShader(row.group, row.entry, row.target, blob, error))
            return false;
        states.programs[i].reset();
        const gfx::Result made = device->createShader(stageOfTarget(row.target), blob->data(), blob->size(),
                                                      states.programs[i]);
        if (DeviceProgram(i) == DeviceProgram::CoverageClearPs && gfx::failed(made)) {
            if (error && error->empty())
                *error = "cannot create the coverage-plane clear shader";
            return false;
        }
        if (DeviceProgram(i) == DeviceProgram::ConsoleVs)
            consoleVertex = blob;
    }
    return true;
}

// A refused block or state is no failure: it stays null and is bound as null.
void D3D11Renderer::Impl::makeStates()
{
    for (size_t i = 0; i < states.blocks.size(); ++i) {
        gfx::D3d11BufferDesc desc;
        desc.byteWidth = kConsoleBlockBytes[i];
        desc.usage = gfx::D3d11Usage::Dynamic;
        desc.bindFlags = gfx::kBindConstantBuffer;
        desc.cpuAccess = gfx::kCpuWrite;
        states.blocks[i].reset();
        static_cast<void>(device->createBuffer(desc, nullptr, states.blocks[i]));
    }
    if (gfx::D3d11Buffer* atmo = states.blocks[size_t(ConsoleBlock::Atmo)].get()) {
        gfx::D3d11Mapped mapped;
        if (gfx::succeeded(context->map(*atmo, 0, gfx::D3d11MapKind::WriteDiscard, mapped))) {
            std::memset(mapped.data, 0, kConsoleBlockBytes[size_t(ConsoleBlock::Atmo)]);
            context->unmap(*atmo, 0);
        }
    }
    for (uint32_t mode = 0; mode < kConsoleBlendModes; ++mode) {
        states.alphaBlend[mode].reset();
        states.consoleBlend[mode].reset();
        static_cast<void>(device->createBlendState(consoleBlendDesc(mode, true), states.alphaBlend[mode]));
        static_cast<void>(device->createBlendState(consoleBlendDesc(mode, false), states.consoleBlend[mode]));
    }
    states.noColourBlend.reset();
    states.movieOverlayBlend.reset();
    static_cast<void>(device->createBlendState(noColourBlendDesc(), states.noColourBlend));
    static_cast<void>(device->createBlendState(movieOverlayBlendDesc(), states.movieOverlayBlend));
    for (uint32_t index = 0; index < kDepthStencilStates; ++index) {
        states.depthStates[index].reset();
        static_cast<void>(device->createDepthStencilState(depthStencilDesc(index / 6, (index / 3) % 2, index % 3),
                                                          states.depthStates[index]));
    }
    states.depthOff.reset();
    static_cast<void>(device->createDepthStencilState(depthStencilOffDesc(), states.depthOff));
    states.pointSampler.reset();
    states.linearSampler.reset();
    states.consoleRasterizer.reset();
    static_cast<void>(device->createSamplerState(clampSamplerDesc(false), states.pointSampler));
    static_cast<void>(device->createSamplerState(clampSamplerDesc(true), states.linearSampler));
    static_cast<void>(device->createRasterizerState(consoleRasterizerDesc(), states.consoleRasterizer));
    sceneDepth.create(*device);
    insetView.source = &sceneDepth;
}

bool D3D11Renderer::Impl::makeRawPlane(std::string* error)
{
    gfx::D3d11Texture2DDesc desc;
    desc.width = 1024;
    desc.height = 512;
    desc.format = DXGI_FORMAT_R16_UINT;
    desc.bindFlags = gfx::kBindShaderResource;
    rawPlane.reset();
    rawPlaneView.reset();
    if (gfx::failed(device->createTexture2D(desc, nullptr, rawPlane))) {
        if (error)
            *error = "cannot create the raw plane";
        return false;
    }
    static_cast<void>(device->createShaderResourceView(*rawPlane, nullptr, rawPlaneView));
    return true;
}

} // namespace qv
