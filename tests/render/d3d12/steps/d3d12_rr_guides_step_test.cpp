// Ray Reconstruction's guides in the renderer's frame: decided before the world's passes
// (none while Streamline is absent, as here), and, once made and bound, written by the
// draws whose programs have guide-writing twins, read back through the executor by the
// guide dump and reported; the upscaler's frame carries them.
#include "render/d3d12/d3d12_square_frame.h"

#include "render/d3d12/d3d12_hub_probe.h"
#include "render/shaders/shader_compiler_identity.h"

#include <cstring>

namespace qv::test {
namespace {

// A full-screen triangle, the plain colour program, and its twin that also writes the four
// guides: albedo (0.2, 0.4, 0.6), specular 0.04, a unit normal with roughness 0.25, a hit at
// 2.5 units.
constexpr const char* kStandIns = R"(
float4 vsTri(uint id : SV_VertexID) : SV_Position
{ return float4(float((id << 1) & 2) * 2 - 1, float(id & 2) * -2 + 1, 0, 1); }
float4 psPlain(float4 p : SV_Position) : SV_Target { return float4(1, 1, 1, 1); }
struct Guided {
    float4 colour : SV_Target0;
    float4 layer : SV_Target1;
    float4 albedo : SV_Target2;
    float4 specular : SV_Target3;
    float4 normal : SV_Target4;
    float hit : SV_Target5;
};
Guided psTwin(float4 p : SV_Position)
{
    Guided o;
    o.colour = float4(1, 1, 1, 1);
    o.layer = float4(0, 0, 0, 0);
    o.albedo = float4(0.2, 0.4, 0.6, 1);
    o.specular = float4(0.04, 0.04, 0.04, 1);
    o.normal = float4(0, 0, 1, 0.25);
    o.hit = 2.5;
    return o;
}
)";

const D3D12Program* standIn(D3D12Renderer::Impl& impl, const char* entry, const char* target)
{
    std::vector<uint8_t> code;
    std::string error;
    EXPECT_TRUE(compileShaderText(kStandIns, entry, target, 0, code, error)) << error;
    const D3D12Program* program = D3D12HubProbe::programs(impl).addProgram(std::move(code), &error);
    EXPECT_NE(program, nullptr) << error;
    return program;
}

uint16_t halfAt(const std::string& bytes, size_t index)
{
    uint16_t half = 0;
    std::memcpy(&half, bytes.data() + index * 2, 2);
    return half;
}

class D3D12RrGuidesStepTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        RendererOptions options;
        options.rayReconstruction = true;
        options.upscaler = Upscaler::dlss;
        options.rrPoseIdentity = true;
        renderer = make({}, {}, options);
        start(*renderer);
        D3D12HubProbe::planes(impl()).setOptions(options);
    }
    D3D12Renderer::Impl& impl() { return renderer->impl(); }

    std::unique_ptr<D3D12Renderer> renderer;
};

TEST_F(D3D12RrGuidesStepTest, WithoutStreamlineTheFrameMakesNoGuidesAndBindsNone)
{
    D3D12Texture stray;
    D3D12HubProbe::drawState(impl()).variantTarget = &D3D12HubProbe::planes(impl()).vramMirror;
    D3D12HubProbe::drawState(impl()).ownSet = {&stray, &stray, &stray, &stray};
    D3D12HubProbe::gpu(impl()).openCommandList();
    impl().prepareRayReconstructionGuides();
    EXPECT_FALSE(D3D12HubProbe::rrGuides(impl()).made());
    EXPECT_EQ(D3D12HubProbe::drawState(impl()).ownSet[0], nullptr);
    EXPECT_EQ(D3D12HubProbe::drawState(impl()).variantTarget, nullptr);
    EXPECT_EQ(renderer->info("dumpguides g"), "no guides (renderer.dlss_rr)\n");
    const std::string report = renderer->info("");
    EXPECT_EQ(report.find("Ray Reconstruction's guides"), std::string::npos);
    EXPECT_NE(report.find("    DLSS drew 0 frames, the plain filter 0 in its place; renderer.dlss_model dlss4.5; "
                          "exposure DLSS's own\n"),
              std::string::npos)
        << report;
    EXPECT_FALSE(impl().upscalerFrame().guides);
}

TEST_F(D3D12RrGuidesStepTest, TheTwinnedDrawsWriteTheGuidesWhichTheDumpReadsBack)
{
    D3D12Renderer::Impl& r = impl();
    D3D12Texture& picture = D3D12HubProbe::planes(r).vramMirror;
    RrGuideAsk ask;
    ask.rayReconstruction = ask.rrReady = ask.upscalerDlss = ask.dlssReady = ask.modernWorld = true;
    ask.guidePrograms = true;
    ask.width = picture.width;
    ask.height = picture.height;
    D3D12HubProbe::gpu(r).openCommandList();
    D3D12HubProbe::rrGuides(r).prepare(D3D12HubProbe::gpu(r), ask);
    ASSERT_TRUE(D3D12HubProbe::rrGuides(r).made()) << D3D12HubProbe::rrGuides(r).upscalerText();
    D3D12HubProbe::rrGuides(r).bind(D3D12HubProbe::drawState(r), &picture);

    // One draw over the left half of the console's picture, through the plain program
    // whose twin writes the guides.
    const D3D12Program* vertex = standIn(r, "vsTri", "vs_5_0");
    const D3D12Program* plain = standIn(r, "psPlain", "ps_5_0");
    const D3D12Program* twin = standIn(r, "psTwin", "ps_5_0");
    ASSERT_EQ(twin->targetOutputs, 6u);
    D3D12HubProbe::drawState(r).variants[plain->id] = twin;
    r.bindFrameConstants();
    D3D12DrawState& s = D3D12HubProbe::drawState(r);
    // The frame's second target, the layer, stands beside the picture.
    D3D12Texture layer = layerBeside(D3D12HubProbe::gpu(r), picture);
    s.targets[1] = &layer;
    std::string error;
    s.depthTarget = nullptr;
    s.vertexProgram = vertex;
    s.pixelAsked = plain;
    s.desc.vertexProgram = vertex->id;
    s.desc.inputLayout = 0;
    s.setBlend(D3D12HubProbe::fixedStates(r).opaqueBlend, nullptr);
    s.viewport = {0, 0, float(picture.width), float(picture.height), 0, 1};
    s.scissor = {0, 0, 160, 240};
    s.texturesChanged = s.targetsChanged = true;
    ASSERT_TRUE(s.draw(3, 0)) << s.failure;
    EXPECT_EQ(s.pixelProgram, twin);
    EXPECT_EQ(r.describeRayReconstructionGuides(),
              "    Ray Reconstruction's guides: the passes' own, 1 draws guided in the last frame; 0 of 8 programs "
              "twinned; the glossy reflections by ray off (renderer.rt_reflections); 0 jitter phases\n");
    // The main report takes the line after Streamline's.
    const std::string report = renderer->info("");
    const size_t guidesLine = report.find("    Ray Reconstruction's guides: the passes' own, 1 draws guided");
    EXPECT_NE(guidesLine, std::string::npos);
    EXPECT_LT(report.find("  streamline not started"), guidesLine);

    TempFolder folder("d3d12_rr_guides_dump");

    const std::string prefix = folder.path("g");
    EXPECT_EQ(renderer->info("dumpguides " + prefix),
              "wrote " + prefix +
                  "-albedo.ppm, -specular.ppm, -normal.rgba16, -hit.r16: 320x240 from (0, 0); 38400 pixels the "
                  "sky's, 38400 a unit normal, 0 another length, 0 not finite; roughness 0.25-0.25, albedo's mean "
                  "of three 0.4-0.4 where drawn; 38400 pixels a glossy ray's hit, 2.5-2.5 units\n");
    // The drawn half holds the twin's guides, the other half the sky's values they were
    // cleared to.
    const std::string albedo = folder.read("g-albedo.ppm");
    const size_t head = std::string("P6\n320 240\n255\n").size();
    ASSERT_EQ(albedo.size(), head + 320u * 240u * 3u);
    EXPECT_EQ(albedo.substr(0, head), "P6\n320 240\n255\n");
    EXPECT_EQ(albedo.substr(head, 3), std::string("\x33\x66\x99"));
    EXPECT_EQ(albedo.substr(head + 200 * 3, 3), std::string("\x80\x80\x80"));
    const std::string specular = folder.read("g-specular.ppm");
    EXPECT_EQ(uint8_t(specular[head]), 10);
    EXPECT_EQ(uint8_t(specular[head + 200 * 3]), 0);
    const std::string normal = folder.read("g-normal.rgba16");
    ASSERT_EQ(normal.size(), 320u * 240u * 8u);
    EXPECT_EQ(halfAt(normal, 2), 0x3C00);
    EXPECT_EQ(halfAt(normal, 3), 0x3400);
    EXPECT_EQ(halfAt(normal, 200 * 4 + 2), 0);
    const std::string hit = folder.read("g-hit.r16");
    ASSERT_EQ(hit.size(), 320u * 240u * 2u);
    EXPECT_EQ(halfAt(hit, 0), 0x4100);
    EXPECT_EQ(halfAt(hit, 200), 0x7BFF);
    EXPECT_FALSE(folder.exists("g-colour.rgba16")) << "no set, so no colour";
    EXPECT_FALSE(folder.exists("g-out.rgba16")) << "no ceiling in force";

    // The upscaler's frame carries the guides and the pose; a folder that is not there.
    const UpscalerFrame frame = r.upscalerFrame();
    EXPECT_TRUE(frame.guides);
    EXPECT_EQ(frame.guideTextures[3], &D3D12HubProbe::rrGuides(r).targets()[3]);
    EXPECT_TRUE(frame.identityCamera);

    // The pictures around the guides, each where it reaches over the region: the motion, the
    // capped colour, the over light and the whole output while a ceiling is in force; a
    // colour smaller than the region is passed over. Without a hit guide no hit file.
    const auto made = [&](uint32_t width, uint32_t height, DXGI_FORMAT format) {
        D3D12TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.shaderView = true;
        D3D12Texture t;
        EXPECT_TRUE(D3D12HubProbe::gpu(r).createCommittedTexture(desc, t, &error)) << error;
        return t;
    };
    D3D12HubProbe::sceneDepth(r).motionTarget = made(1024, 512, DXGI_FORMAT_R16G16_FLOAT);
    D3D12HubProbe::rrPasses(r).capped = made(100, 100, DXGI_FORMAT_R16G16B16A16_FLOAT);
    D3D12HubProbe::rrPasses(r).over[D3D12HubProbe::rrPasses(r).currentOver] = made(1024, 512,
                                                                                   DXGI_FORMAT_R16G16B16A16_FLOAT);
    D3D12HubProbe::rrPasses(r).overValid = true;
    D3D12HubProbe::upscalerEval(r).output() = made(64, 32, DXGI_FORMAT_R16G16B16A16_FLOAT);
    D3D12HubProbe::rrGuides(r).targets()[3].reset();
    const std::string second = folder.path("h");
    const std::string answer = renderer->info("dumpguides " + second);
    EXPECT_NE(answer.find("-hit.r16: 320x240 from (0, 0); 38400 pixels the sky's"), std::string::npos) << answer;
    EXPECT_NE(answer.find("; 0 pixels a glossy ray's hit, 0-0 units\n"), std::string::npos) << answer;
    EXPECT_FALSE(folder.exists("h-hit.r16"));
    EXPECT_FALSE(folder.exists("h-colour.rgba16")) << "the capped colour is smaller than the region";
    EXPECT_EQ(folder.read("h-motion.rg16").size(), 320u * 240u * 4u);
    EXPECT_EQ(folder.read("h-over.rgba16").size(), 320u * 240u * 8u);
    EXPECT_EQ(folder.read("h-out.rgba16").size(), 64u * 32u * 8u) << "the output whole, whatever the region";
    EXPECT_FALSE(folder.exists("h-shade.rgba16"));
    D3D12HubProbe::sceneDepth(r).motionTarget.reset();
    D3D12HubProbe::rrPasses(r).overValid = false;

    const std::string nowhere = folder.path("no/such/g");
    EXPECT_EQ(renderer->info("dumpguides " + nowhere), "cannot write " + nowhere + "-*.ppm\n");
}

} // namespace
} // namespace qv::test
