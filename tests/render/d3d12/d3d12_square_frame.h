#pragma once
// The Direct3D 12 renderer's frame with the lent square placed in it (the capture's object
// record through the catalogue, the square masked, so that the opaque pass's second sweep
// draws it and lays its depth); and the layer a picture's draws write beside it.

#include "d3d12_renderer_rig.h"

#include "render/frame_input.h"
#include "render/scene/square_object_frame.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace qv::test {

struct SquareFrame {
    SquareCatalogue catalogue;
    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
    Gpu gpu;
    // The camera the frame is drawn through: the square's own, unless a test gives another.
    float camera[9] = {};

    SquareFrame() { std::copy(std::begin(turnedCamera), std::end(turnedCamera), camera); }

    // Lends the catalogue and builds the frame whose one object is the square.
    void build(D3D12Renderer& renderer)
    {
        catalogue.square.material.masked = true;
        renderer.lendCatalogue(&catalogue);
        keepSquareObject(*capture, gpu, camera);
        FrameInput input;
        input.frame = 1;
        input.gpu = &gpu;
        input.capture = capture.get();
        renderer.impl().buildTakenFrame(input);
    }
};

// An eight-bit four-channel render target the picture's size: the frame's layer.
inline D3D12Texture layerBeside(D3D12Gpu& gpu, const D3D12Texture& picture)
{
    D3D12TextureDesc desc;
    desc.width = picture.width;
    desc.height = picture.height;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.renderTarget = true;
    D3D12Texture layer;
    std::string error;
    EXPECT_TRUE(gpu.createCommittedTexture(desc, layer, &error)) << error;
    return layer;
}

} // namespace qv::test
