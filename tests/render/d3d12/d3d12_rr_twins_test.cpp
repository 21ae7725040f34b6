// The guide-writing twins: the renderer makes the eight, each writing the colour, the layer
// and Ray Reconstruction's four guides, and registers them beside the world's surface
// programs and the models' psModel; a placed model drawn by the model pass while the guides
// are bound writes them where it lands, through the Vulkan executor.
#include "d3d12_square_frame.h"

#include "platform/gfx/d3d12_device.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/model_pass/model_pass_lighting.h"

namespace qv::test {
namespace {

// The four bytes of a 32-bit target's pixel.
std::array<uint8_t, 4> pixelAt(D3D12Renderer::Impl& impl, D3D12Texture& texture, uint32_t x, uint32_t y)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    std::array<uint8_t, 4> pixel{};
    EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(texture, x, y, 1, 1, bytes, pitch));
    if (bytes.size() >= 4)
        std::copy(bytes.begin(), bytes.begin() + 4, pixel.begin());
    return pixel;
}

using D3D12RrTwinsTest = D3D12RendererRig;

TEST_F(D3D12RrTwinsTest, TheModelsTwinWritesTheGuidesWhereTheModelDraws)
{
    RendererOptions options;
    options.depth = true;
    options.objectsMode = LayerMode::modern;
    options.rayReconstruction = true;
    options.upscaler = Upscaler::dlss;
    auto renderer = make({}, {}, options);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::planes(impl).setOptions(options);
    SquareFrame square;
    square.build(*renderer);
    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    ModelLighting lit = *frame.look;
    lit.pointLights.push_back({frame.eye, 100.0f, {50.0f, 50.0f, 50.0f}});
    frame.look = &lit;

    // The eight twins are made once the model programs are, each writing six targets, and
    // psModel's is registered for it.
    impl.createModelPrograms();
    ASSERT_EQ(D3D12HubProbe::models(impl)->programs().failure(), "");
    ASSERT_TRUE(impl.makeRrPrograms()) << D3D12HubProbe::rrPrograms(impl).failure();
    for (size_t i = 0; i < D3D12RrPrograms::baseCount; ++i) {
        ASSERT_NE(D3D12HubProbe::rrPrograms(impl).variant(i), nullptr) << i;
        EXPECT_EQ(D3D12HubProbe::rrPrograms(impl).variant(i)->targetOutputs, 6u) << D3D12RrPrograms::entries[i].entry;
    }
    EXPECT_TRUE(impl.hasGuidePrograms());
    const D3D12Program* psModel = D3D12HubProbe::models(impl)->programs().guideSource();
    ASSERT_NE(psModel, nullptr);
    EXPECT_EQ(D3D12HubProbe::drawState(impl).variants.at(psModel->id), D3D12HubProbe::rrPrograms(impl).variant(7));

    // The guides at the picture's size, bound with the picture; the layer beside it is the
    // frame's second target, which a twin's draw needs.
    D3D12Texture& picture = D3D12HubProbe::planes(impl).vramMirror;
    RrGuideAsk ask;
    ask.rayReconstruction = ask.rrReady = ask.upscalerDlss = ask.dlssReady = ask.modernWorld = true;
    ask.guidePrograms = impl.hasGuidePrograms();
    ask.width = picture.width;
    ask.height = picture.height;
    D3D12HubProbe::gpu(impl).openCommandList();
    D3D12HubProbe::rrGuides(impl).prepare(D3D12HubProbe::gpu(impl), ask);
    ASSERT_TRUE(D3D12HubProbe::rrGuides(impl).made() && D3D12HubProbe::rrGuides(impl).ownGuides())
        << D3D12HubProbe::rrGuides(impl).upscalerText();
    D3D12HubProbe::rrGuides(impl).bind(D3D12HubProbe::drawState(impl), &picture);
    D3D12Texture layer = layerBeside(D3D12HubProbe::gpu(impl), picture);
    frame.secondTarget = &layer;

    D3D12HubProbe::models(impl)->setShadowMapMaker(
        [](uint32_t, uint32_t, D3D12Texture&, std::string&) { return false; });
    D3D12HubProbe::models(impl)->drawModels(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl), frame);
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().refusedDraws, 0u)
        << D3D12HubProbe::models(impl)->state().lastRefusal;
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
        ADD_FAILURE() << m;
    EXPECT_GT(D3D12HubProbe::drawState(impl).ownSetCommits - D3D12HubProbe::rrGuides(impl).commitsAtBind(), 0u)
        << "draws guided";

    // Where the square projects its albedo is its material's red and its specular the
    // dielectric's 0.04; far from it the sky's values stand.
    std::array<D3D12Texture, 4>& guides = D3D12HubProbe::rrGuides(impl).targets();
    const std::array<uint8_t, 4> albedo = pixelAt(impl, guides[0], 160, 120);
    EXPECT_GT(albedo[0], 2 * albedo[1]) << "red " << int(albedo[0]) << ", green " << int(albedo[1]);
    EXPECT_EQ(pixelAt(impl, guides[1], 160, 120)[0], 10);
    EXPECT_EQ(pixelAt(impl, guides[0], 600, 400), (std::array<uint8_t, 4>{128, 128, 128, 255}));
    EXPECT_EQ(pixelAt(impl, guides[1], 600, 400), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    // The dump counts the drawn pixels' unit normals and hit distances.
    TempFolder folder("d3d12_rr_twins_dump");
    const std::string line = renderer->info("dumpguides " + folder.path("g"));
    const size_t sky = line.find(" pixels the sky's, ");
    ASSERT_NE(sky, std::string::npos) << line;
    EXPECT_EQ(line.find(" 0 a unit normal"), std::string::npos) << line;
    EXPECT_EQ(line.find("; 0 pixels a glossy ray's hit"), std::string::npos) << line;
    renderer->lendCatalogue(nullptr);
}

} // namespace
} // namespace qv::test
