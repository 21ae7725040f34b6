#pragma once
// A started Direct3D 11 renderer whose frame draws one placed model over the console's
// picture: the world seen from the origin down -z, facing the studio's key light, the lens
// putting one unit at distance 1 over half the display's height, the floor at -0.5, and the
// world's batch alone in the frame, its models following it.
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

namespace qv {

class D3D11StudioModelFixture : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        D3D11HubProbe::options(*impl).depth = true;
        impl->setupTargets();
        ASSERT_TRUE(D3D11HubProbe::planes(*impl).made().mirror);
        scale = std::max(D3D11HubProbe::options(*impl).internalScale, 1u);

        D3D11FrameModels& models = D3D11HubProbe::modelViews(*impl).handed();
        models.camera.positioned = true;
        const float turned[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
        std::copy_n(turned, 9, models.camera.rotation);
        models.camera.lensH = 120.0f;
        models.camera.screenOffset[0] = 160.0f;
        models.camera.screenOffset[1] = 120.0f;
        models.lighting.kind = LightingKind::studio;
        models.lighting.switchC = true;
        models.lighting.floorHeight = 0.5f;
        ConsoleBatch world;
        world.batchKind = BatchKind::ground;
        world.sequence = 1;
        D3D11HubProbe::builder(*impl).batches = {world};
    }

    // The frame's one model: the asset 3 units ahead, its first material in full.
    void place(const ModelAssetView& asset, const ModelMaterialPart& full)
    {
        D3D11FramePlacedModel placed;
        placed.view.asset = &asset;
        placed.view.sphereCentre = {0, 0, -3};
        placed.view.sphereRadius = 0.75;
        placed.materials = std::span(&full, 1);
        D3D11HubProbe::modelViews(*impl).handed().placed = {placed};
    }

    // The console's picture in one colour, then the frame drawn; the mirror read back.
    std::vector<uint8_t> draw()
    {
        const float console[4] = {0.25f, 0.5f, 0.75f, 1};
        D3D11HubProbe::context(*impl)->clearRenderTargetView(*D3D11HubProbe::planes(*impl).made().mirrorTarget,
                                                             console);
        impl->drawFrame();
        return test::readBackLevel0(*D3D11HubProbe::device(*impl), *D3D11HubProbe::context(*impl),
                                    *D3D11HubProbe::planes(*impl).made().mirror, 4);
    }

    // Red, green, blue at a console pixel of the display, whatever the mirror's channel order.
    std::array<int, 3> at(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) const
    {
        const uint32_t width = D3D11HubProbe::planes(*impl).made().mirror->desc().width;
        const size_t i = (size_t(y * scale + scale / 2) * width + x * scale + scale / 2) * 4;
        const bool bgra = D3D11HubProbe::planes(*impl).made().mirror->desc().format == DXGI_FORMAT_B8G8R8A8_UNORM;
        return bgra ? std::array<int, 3>{bytes[i + 2], bytes[i + 1], bytes[i]}
                    : std::array<int, 3>{bytes[i], bytes[i + 1], bytes[i + 2]};
    }

    std::unique_ptr<D3D11Renderer> renderer;
    D3D11Renderer::Impl* impl = nullptr;
    uint32_t scale = 1;
};

} // namespace qv
