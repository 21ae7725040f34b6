#pragma once
// What the ground's verbs reach of the renderer that holds the ground: the device and its
// context, the frame's scene and its map, the options, the gpu timing, the device states the
// console's drawing made that the ground's passes share, and the few renderer steps they call
// (a dynamic buffer's upload, the frame's constants, a program's compile, the console's state
// bound again). The renderer makes one for each call; it holds references only.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/shader_blob.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/display/display_map.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/scene_resolve.h"
#include "render/present/gpu_timing.h"
#include "render/shaders/shader_log.h"
#include "world/atmosphere/atmo_gpu.h"
#include "world/render_settings/renderer_options.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

struct D3D11GroundFace {
    // The renderer's own steps the ground's passes call.
    class Steps {
    public:
        virtual void uploadBuffer(plat::gfx::D3d11Buffer* buffer, const void* bytes, size_t length) = 0;
        virtual void setFrameConstants(const DisplayMap& map) = 0;
        [[nodiscard]] virtual bool compileShader(uint8_t kind, const char* entry, const char* target,
                                                 plat::gfx::Ref<plat::gfx::ShaderBlob>& out,
                                                 std::string* error) const = 0;
        // The console's targets, view and states bound again; the second binds its vertex
        // buffer too, after passes that bound their own.
        virtual void bindConsoleState() = 0;
        virtual void rebindConsoleState() = 0;

    protected:
        ~Steps() = default;
    };

    template <class T>
    using Ref = plat::gfx::Ref<T>;

    Steps& steps;
    const Ref<plat::gfx::D3d11Device>& device;
    const Ref<plat::gfx::D3d11Context>& context;
    const SceneResolve& scene;
    const DisplayMap& frameMap;
    const ConsoleFrameBuilder& builder;
    const uint64_t& frameCounter;
    const RendererOptions& options;
    GpuTiming& gpuTiming;
    ShaderLogHandle& shaders;
    D3D11MipChain& mipChain;
    const AtmoTables& atmoTables;
    const Ref<plat::gfx::D3d11ShaderResourceView>& correctionView;
    const std::array<Ref<plat::gfx::D3d11Buffer>, size_t(ConsoleBlock::Count)>& blocks;
    const std::array<Ref<plat::gfx::D3d11BlendState>, kConsoleBlendModes>& consoleBlend;
    const std::array<Ref<plat::gfx::D3d11BlendState>, kConsoleBlendModes>& alphaBlend;
    const Ref<plat::gfx::D3d11BlendState>& noColourBlend;
    const std::array<Ref<plat::gfx::D3d11DepthStencilState>, kDepthStencilStates>& depthStates;
    const Ref<plat::gfx::D3d11DepthStencilState>& depthOff;
    const Ref<plat::gfx::D3d11SamplerState>& pointSampler;
    const Ref<plat::gfx::D3d11SamplerState>& linearSampler;
    const Ref<plat::gfx::D3d11RasterizerState>& consoleRasterizer;

    void uploadBuffer(plat::gfx::D3d11Buffer* buffer, const void* bytes, size_t length) const
    {
        steps.uploadBuffer(buffer, bytes, length);
    }
    void setFrameConstants(const DisplayMap& map) const { steps.setFrameConstants(map); }
    [[nodiscard]] bool compileShader(uint8_t kind, const char* entry, const char* target,
                                     plat::gfx::Ref<plat::gfx::ShaderBlob>& out, std::string* error) const
    {
        return steps.compileShader(kind, entry, target, out, error);
    }
    void bindConsoleState() const { steps.bindConsoleState(); }
    void rebindConsoleState() const { steps.rebindConsoleState(); }
};

} // namespace qv
