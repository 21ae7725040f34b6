// The title's objects of a console frame become the Direct3D 12 renderer's models: with the
// host's catalogue lent, the capture's object record is placed through it, reaches the model
// frame at its pose with the frame's camera and is drawn by the model pass through the Vulkan
// executor; taking the lend back drops what was taken.
#include "d3d12_square_frame.h"

#include "platform/gfx/d3d12_device.h"

#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_pass.h"
#include "render/frame_models_objects.h"
#include "render/model_pass/model_lighting.h"

#include <array>

namespace qv::test {
namespace {

// The red and green channels' sums over a square of the console's picture.
std::array<uint64_t, 2> redGreenAround(D3D12Renderer::Impl& impl, uint32_t x, uint32_t y, uint32_t side)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_TRUE(impl.gpu.readPlaneRect(impl.planes.vramMirror, x, y, side, side, bytes, pitch));
    std::array<uint64_t, 2> sum{};
    for (uint32_t j = 0; j < side && !bytes.empty(); ++j)
        for (uint32_t i = 0; i < side; ++i) {
            sum[0] += bytes[size_t(j) * pitch + i * 4 + 2];
            sum[1] += bytes[size_t(j) * pitch + i * 4 + 1];
        }
    return sum;
}

using D3D12FrameObjectModelsTest = D3D12RendererRig;

TEST_F(D3D12FrameObjectModelsTest, TheCapturesObjectRecordThroughTheLentCatalogueIsDrawnByTheModelPass)
{
    RendererOptions options;
    options.depth = true;
    options.objectsMode = LayerMode::modern;
    auto renderer = make({}, {}, options);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    impl.planes.setOptions(options);
    SquareFrame square;
    square.build(*renderer);
    ASSERT_NE(impl.resolve.objectModels, nullptr);

    const ModelResolver& resolver = impl.resolve.objectModels->resolver;
    ASSERT_EQ(resolver.reports.size(), 1u);
    EXPECT_EQ(resolver.reports[0].reason, "");
    EXPECT_EQ(resolver.reports[0].entry, "square");
    ASSERT_TRUE(impl.modelCamera.positioned);
    EXPECT_FLOAT_EQ(impl.modelCamera.lensH, 120.0f);
    EXPECT_EQ(std::vector<float>(impl.modelCamera.rotation, impl.modelCamera.rotation + 9),
              std::vector<float>(turnedCamera, turnedCamera + 9));

    // The model frame carries the placed square with one node at its place, from the eye.
    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    ASSERT_NE(frame.placedModels, nullptr);
    ASSERT_EQ(frame.placedModels->size(), 1u);
    const PlacedModelView& view = frame.placedModels->front();
    EXPECT_EQ(view.asset, &square.catalogue.square.asset);
    const std::array<float, 12> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    ASSERT_EQ(view.nodeRows.size(), 28u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR(view.nodeRows[i], identity[i], 1e-6f) << i;

    // The renderer's own model programs (reading the environment's cubes) draw it into the
    // console's picture, every draw run by the device: in its material's red where the square
    // projects, nothing far from it.
    const std::array<uint64_t, 2> before = redGreenAround(impl, 150, 110, 20);
    // A lamp at the eye lights the square, whose material reflects it in its own red.
    ModelLighting lit = *frame.look;
    lit.pointLights.push_back({frame.eye, 100.0f, {50.0f, 50.0f, 50.0f}});
    frame.look = &lit;
    impl.createModelPrograms();
    ASSERT_EQ(impl.models->programs().failure(), "");
    // The self-shadow map's draws lay depth only, which the executor does not run.
    impl.models->setShadowMapMaker([](uint32_t, D3D12Texture&, std::string&) { return false; });
    impl.models->drawModels(impl.gpu, impl.drawState, frame);
    EXPECT_EQ(impl.models->state().refusedDraws, 0u) << impl.models->state().lastRefusal;
    impl.gpu.submit(false);
    impl.gpu.finish();
    for (const std::string& m : static_cast<gfx::D3d12Device*>(impl.gpu.device())->messages())
        ADD_FAILURE() << m;
    EXPECT_EQ(impl.models->state().world.instances, 1u) << impl.models->state().world.reason;
    const std::array<uint64_t, 2> drawn = redGreenAround(impl, 150, 110, 20);
    EXPECT_GT(drawn[0], before[0] + 400 * 100) << "the square's red where it projects";
    EXPECT_GT(drawn[0], 2 * drawn[1]) << "red " << drawn[0] << ", green " << drawn[1];
    EXPECT_EQ(redGreenAround(impl, 600, 400, 20), (std::array<uint64_t, 2>{})) << "and nowhere far from it";

    // Taking the lend back drops what was taken: the next frame has no models.
    renderer->lendCatalogue(nullptr);
    EXPECT_EQ(impl.resolve.objectModels, nullptr);
    D3D12ModelFrame after;
    ASSERT_TRUE(impl.prepareModelFrame(after, reason)) << reason;
    EXPECT_EQ(after.placedModels, nullptr);
}

} // namespace
} // namespace qv::test
