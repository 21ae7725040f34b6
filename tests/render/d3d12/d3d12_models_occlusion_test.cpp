// The occlusion by ray of the models, through the renderer's own frame step: the stage's look
// asks for the occlusion, renderer.rt_ao traces it, and on a device without inline ray
// queries psAoRt walks the frame's tree of the placed models' triangles. The square gets a
// fin standing out of its middle toward the eye, seen edge on: the screen's occlusion cannot
// see it, the rays meet it.
#include "d3d12_square_frame.h"

#include "platform/gfx/d3d12_device.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"

#include <array>
#include <cstring>
#include <vector>

namespace qv::test {
namespace {

// The square with a fin across its middle: the plane x = 0 from the square's face (z = -3)
// half a unit toward the eye, which lies in its plane.
void addFin(SquareModelAsset& square, std::vector<uint32_t>& indices)
{
    const float corners[4][3] = {{0, -0.5f, -3}, {0, 0.5f, -3}, {0, -0.5f, -2.5f}, {0, 0.5f, -2.5f}};
    const size_t bytes = ModelAssetView::vertexBytes;
    square.vertices.resize(8 * bytes, 0);
    for (size_t v = 0; v < 4; ++v) {
        uint8_t* vertex = &square.vertices[(4 + v) * bytes];
        std::memcpy(vertex, &square.vertices[0], bytes);
        std::memcpy(vertex, corners[v], 12);
        const int16_t alongX[2] = {32767, 0}; // (1, 0, 0) in octahedral form
        std::memcpy(vertex + 12, alongX, 4);
    }
    indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7};
    square.asset.vertices = square.vertices;
    square.asset.indices = indices;
    square.primitive.indexCount = uint32_t(indices.size());
}

struct OcclusionRun {
    std::string screen;      // the pass's screen line
    std::vector<int> shares; // the occlusion's open share (0..255) along the square's middle row
};

class D3D12ModelsOcclusionTest : public D3D12RendererRig {
protected:
    // The frame step that draws the world's models, with renderer.rt_ao as asked: the
    // occlusion the pass made, read from its blurred target along row 120, columns 130 to 189
    // (the square covers 140 to 179, the fin stands at 160).
    OcclusionRun run(bool rtAo)
    {
        RendererOptions options;
        options.depth = true;
        options.objectsMode = LayerMode::modern;
        options.rtAo = rtAo;
        std::unique_ptr<D3D12Renderer> renderer = make({}, {}, options);
        start(*renderer);
        D3D12Renderer::Impl& impl = renderer->impl();
        impl.planes.setOptions(options);
        SquareFrame square;
        std::vector<uint32_t> indices;
        addFin(square.catalogue.square, indices);
        square.build(*renderer);
        impl.createModelPrograms();
        EXPECT_EQ(impl.models->programs().failure(), "");
        // The self-shadow map's draws lay depth only, which the executor does not run.
        impl.models->setShadowMapMaker([](uint32_t, D3D12Texture&, std::string&) { return false; });
        impl.drawWorldModels();
        impl.gpu.submit(false);
        impl.gpu.finish();
        for (const std::string& m : static_cast<gfx::D3d12Device*>(impl.gpu.device())->messages())
            ADD_FAILURE() << m;
        const D3D12ModelPass& pass = *impl.models;
        EXPECT_EQ(pass.state().refusedDraws, 0u) << pass.state().lastRefusal;
        EXPECT_EQ(pass.state().world.instances, 1u) << pass.state().world.reason;
        OcclusionRun out;
        out.screen = pass.state().world.screen;
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(impl.gpu.readPlaneRect(const_cast<D3D12Texture&>(pass.occlusion().blurred.texture), 130, 120, 60, 1,
                                           bytes, pitch));
        for (size_t i = 0; i < 60 && !bytes.empty(); ++i)
            out.shares.push_back(bytes[i * 4]);
        return out;
    }
};

TEST_F(D3D12ModelsOcclusionTest, RaysDarkenTheSquareBesideTheFinTheScreensOcclusionCannotSee)
{
    const OcclusionRun screen = run(false);
    EXPECT_EQ(screen.screen, "occlusion (GTAO, at half the size) and contact shadows over 320x240");
    ASSERT_EQ(screen.shares.size(), 60u);
    for (size_t i = 0; i < 60; ++i)
        EXPECT_GE(screen.shares[i], 254) << "column " << 130 + i << ": the fin is edge on to the screen";

    const OcclusionRun rays = run(true);
    EXPECT_EQ(rays.screen, "occlusion (by ray, traced in software through 4 triangles) and contact shadows over "
                           "320x240");
    ASSERT_EQ(rays.shares.size(), 60u);
    // Off the square nothing is occluded; beside the fin about half the hemisphere is.
    for (size_t i : {0u, 5u, 55u, 59u})
        EXPECT_EQ(rays.shares[i], 255) << "column " << 130 + i;
    for (size_t i : {29u, 30u, 31u})
        EXPECT_LT(rays.shares[i], 150) << "column " << 130 + i;
    // The fin's shadow on the occlusion fades toward the square's edges on both sides.
    for (size_t i = 12; i < 29; ++i)
        EXPECT_GE(rays.shares[i] + 2, rays.shares[i + 1]) << "column " << 130 + i;
    for (size_t i = 32; i < 48; ++i)
        EXPECT_LE(rays.shares[i], rays.shares[i + 1] + 2) << "column " << 130 + i;
    EXPECT_GT(rays.shares[12], 240);
    EXPECT_GT(rays.shares[47], 240);
}

} // namespace
} // namespace qv::test
