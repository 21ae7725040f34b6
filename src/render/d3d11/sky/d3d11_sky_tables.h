#pragma once
// The physical sky's tables on Direct3D 11, made on the first frame that wants them and
// rendered again only when their inputs change, with the sky table's read-back, the
// correction table and the counts and fault the report reads.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "world/atmosphere/atmo_gpu.h"
#include "world/atmosphere/atmo_table_watch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

struct AtmoStage;

// The constant block the physical sky's programs read, in the frame's and the tables' passes.
inline constexpr uint32_t kAtmoBlock = 3;

// What the tables' passes use of the renderer: the device and its context, the blit vertex
// program and the tables' pixel programs, the sky's constant block, the shared states, and
// the renderer's upload of a dynamic buffer.
struct D3D11SkyDraw {
    plat::gfx::D3d11Device& device;
    plat::gfx::D3d11Context& context;
    plat::gfx::D3d11Shader* vertex;
    plat::gfx::D3d11Shader* transmittance;
    plat::gfx::D3d11Shader* sky;
    plat::gfx::D3d11Shader* air;
    plat::gfx::D3d11Buffer* block;
    plat::gfx::D3d11SamplerState* linear;
    plat::gfx::D3d11RasterizerState* rasterizer;
    plat::gfx::D3d11BlendState* blend;
    plat::gfx::D3d11DepthStencilState* depthOff;
    std::function<void(plat::gfx::D3d11Buffer*, const void*, size_t)> upload;
};

class D3D11SkyTables {
public:
    // The frame's step: the tables made on first need, those whose inputs changed rendered,
    // the sky table read back when a fit asks for it, the correction table refreshed and the
    // transport tables bound; nothing when the tables cannot be made (status() says why).
    void prepare(const D3D11SkyDraw& draw, AtmoStage& sky);
    // The transmittance, sky and correction tables at t4 to t6.
    void bind(plat::gfx::D3d11Context& context) const;

    bool made() const { return made_; }
    const AtmoTables& tables() const { return tables_; }
    const plat::gfx::Ref<plat::gfx::D3d11Texture2D>& correctionTable() const { return correctionTable_; }
    const plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView>& correctionView() const { return correctionView_; }
    int32_t correctionRows() const { return correctionRows_; }
    uint64_t renders() const { return renders_; }
    uint64_t readBacks() const { return readBacks_; }
    const std::string& status() const { return status_; }

private:
    [[nodiscard]] bool createAtmosphereTables(plat::gfx::D3d11Device& device);
    void render(const D3D11SkyDraw& draw, plat::gfx::D3d11Shader* program, AtmoTableTexture& table, uint32_t width,
                uint32_t height, AtmoTableTexture* second);
    void readSkyTableBack(const D3D11SkyDraw& draw, AtmoStage& sky);
    void updateCorrectionTable(const D3D11SkyDraw& draw, const AtmoStage& sky);

    AtmoTables tables_;
    bool made_ = false;
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> skyReadBack_;
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> correctionTable_;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> correctionView_;
    int32_t correctionRows_ = 0;
    int64_t correctionBuiltFor_ = -1;
    AtmoTableWatch watch_;
    uint64_t renders_ = 0;
    uint64_t readBacks_ = 0;
    std::string status_;
};

} // namespace qv
