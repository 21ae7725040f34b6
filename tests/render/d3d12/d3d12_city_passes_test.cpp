// The city's passes on the small ground through the executor: each kind of pass draws its
// parts in order (the meshes of its level over their index list, its own structure list,
// the cars) and the mask kinds nothing; a structure pair past the structures' vertices is
// skipped; the stencil is marked only where the view's record does not mark; the near
// colour pass is timed in the city's three spans; and the city stands in the picture.
#include "d3d12_renderer_rig.h"

#include "platform/gfx/d3d12_device.h"
#include "render/d3d12/device/d3d12_index_list.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/ground/d3d12_terrain_probe.h"
#include "render/present/gpu_timing.h"
#include "render/present/stamping_gpu_clock.h"
#include "world/city/structures/trench_buffer.h"
#include "world/ground/small_ground_scene.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_ground.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr uint32_t kSide = kSmallGroundSide;
constexpr uint32_t kStructureVertices = 40;

// One draw as the device was given it: its vertex or index count, its instances and its
// stencil reference.
struct Drawn {
    uint32_t count, instances, stencil;
    bool operator==(const Drawn&) const = default;
};
using Draws = std::vector<Drawn>;

std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << "{" << d.count << " x " << d.instances << ", stencil " << d.stencil << "}";
}

class D3D12CityPassesTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        impl->checkStageReady();
        ASSERT_TRUE(terrain().deviceObjectsMade()) << D3D12HubProbe::terrainReason(*impl);
        ASSERT_TRUE(city().deviceObjectsMade) << city().reason;
        D3D12TerrainProbe::onDevice(terrain()) = true;
        D3D12Gpu& gpu = D3D12HubProbe::gpu(*impl);
        std::string error;
        // The small ground's maps.
        const auto picture = [&](GroundSlot slot, DXGI_FORMAT format, uint32_t bytes, const void* texels) {
            D3D12TextureDesc desc;
            desc.width = desc.height = 4;
            desc.format = format;
            desc.shaderView = true;
            ASSERT_TRUE(gpu.createCommittedTexture(desc, terrain().slots()[size_t(slot)], &error)) << error;
            gpu.uploadTexels(terrain().slots()[size_t(slot)], texels, int32_t(4 * bytes), 0, 0, 4, 4, bytes, 0);
        };
        const std::vector<uint32_t> colour(16, kSmallGroundColour);
        const std::vector<uint16_t> heights(16, 0);
        picture(GroundSlot::Height, DXGI_FORMAT_R16_UNORM, 2, heights.data());
        picture(GroundSlot::Colour, DXGI_FORMAT_R8G8B8A8_UNORM, 4, colour.data());
        picture(GroundSlot::Cover, DXGI_FORMAT_R8G8B8A8_UNORM, 4, colour.data());

        // A stage whose ground may be drawn.
        setSmallGround(stage);
        options.terrainMode = TerrainMode::advanced;
        stage.options = &options;
        stage.drawsBuiltGround = stage.backendReady = stage.asked = true;
        stage.depthAvailable = stage.cameraTaken = true;
        stage.ground = std::make_unique<TerrainGround>();
        stage.ground->built = true;
        ASSERT_STREQ(stage.whyNotDrawn(), "");
        // City group g: its first record g, one record, g + 1 instances; the structure lists
        // of 6, 5, 4, 3 and 2 vertices.
        for (uint32_t g = 0; g < kCityGroups; ++g)
            stage.cityGroups[g] = {g, 1, g + 1};
        for (uint32_t list = 0; list < kStructureLists; ++list)
            stage.structureRanges[list] = {{0, 6 - list}};

        // The city's parts: its buildings' slot, and the structures' vertices. A quad stands
        // on the ground 22 units before the eye, 8 wide and 4 high: as the city's meshes read
        // the elements (their first four), and as structure vertices 32 to 37, three
        // elements each (position, normal, colour).
        ASSERT_TRUE(gpu.createGpuBuffer(city().slots[0], 64, 16, false, &error)) << error;
        std::vector<std::array<float, 4>> vertices(128, {0, 0, 0, 1});
        const std::array<std::array<float, 4>, 4> corners = {
            {{-4, 0, 10, 1}, {4, 0, 10, 1}, {-4, -4, 10, 1}, {4, -4, 10, 1}}};
        std::copy(corners.begin(), corners.end(), vertices.begin());
        for (size_t i = 0; i < 6; ++i) {
            const size_t corner = std::array<size_t, 6>{0, 1, 2, 2, 1, 3}[i];
            vertices[(32 + i) * 3] = corners[corner];
            vertices[(32 + i) * 3 + 1] = {0, 0, -1, 0};
        }
        std::vector<uint32_t> indices(kStructureVertices);
        std::iota(indices.begin(), indices.end(), 0u);
        structures(vertices, indices);
        city().ready = true;

        D3D12TextureDesc targetDesc;
        targetDesc.width = targetDesc.height = kSide;
        targetDesc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        targetDesc.renderTarget = true;
        targetDesc.shaderView = true;
        ASSERT_TRUE(gpu.createCommittedTexture(targetDesc, target, &error)) << error;
        D3D12TextureDesc depthDesc;
        depthDesc.width = depthDesc.height = kSide;
        depthDesc.format = DXGI_FORMAT_D32_FLOAT;
        depthDesc.depth = true;
        ASSERT_TRUE(gpu.createCommittedTexture(depthDesc, depth, &error)) << error;

        settings.patchPrograms = false;
        frame.stage = &stage;
        frame.settings = &settings;
        frame.frameSerial = 1;
        frame.camera = gpu.uploadConstants(&stage.constants, sizeof stage.constants, sizeof stage.constants);
        frame.secondCamera = frame.camera;
        frame.view.DepthEnable = TRUE;
        frame.view.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
        frame.view.DepthFunc = D3D12_COMPARISON_FUNC_GREATER_EQUAL;
        // The marking record: the view's without depth writes (this depth has no stencil).
        frame.mask = frame.view;
        frame.mask.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ZERO;
        frame.maskCountersEqual = true;
        frame.viewport = {0, 0, float(kSide), float(kSide), 0, 1};
        frame.scissor = {0, 0, LONG(kSide), LONG(kSide)};
        DisplayMap map;
        map.width = map.height = float(kSide);
        map.targetWidth = map.targetHeight = kSide;
        impl->stageViewConstants(map, false);
        D3D12DrawState& state = D3D12HubProbe::drawState(*impl);
        state.setBlend(D3D12HubProbe::fixedStates(*impl).opaqueBlend, nullptr);
        cleared();
        static_cast<void>(device().work().draws().take());
    }

    // The structures' vertices (three elements each) and the index list naming them.
    void structures(const std::vector<std::array<float, 4>>& rows, const std::vector<uint32_t>& indices)
    {
        std::string error;
        D3D12Gpu& gpu = D3D12HubProbe::gpu(*impl);
        D3D12Texture& made = city().slots[14];
        ASSERT_TRUE(gpu.createGpuBuffer(made, rows.size() * 16, 16, false, &error)) << error;
        ASSERT_TRUE(gpu.updateBuffer(made, 0, rows.data(), rows.size() * 16));
        ASSERT_TRUE(uploadIndexList(gpu, error, city().structureIndices, indices, city().structureCount)) << error;
    }

    D3D12Terrain& terrain() { return D3D12HubProbe::terrain(*impl); }
    D3D12City& city() { return D3D12HubProbe::terrain(*impl).city(); }
    gfx::D3d12Device& device() { return *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(*impl).device()); }

    void cleared()
    {
        const float sky[4] = {0, 0, 1, 1};
        clearColourTarget(D3D12HubProbe::gpu(*impl), target, sky);
        clearDepthTarget(D3D12HubProbe::gpu(*impl), depth, true, false, 0.0f);
        D3D12DrawState& state = D3D12HubProbe::drawState(*impl);
        state.targets[0] = &target;
        state.depthTarget = &depth;
        state.targetsChanged = true;
    }

    // The draws one city pass gave the device, with the ground's bindings of its view.
    Draws pass(const GroundPass& ground)
    {
        D3D12DrawState& state = D3D12HubProbe::drawState(*impl);
        terrain().bindGroundConstants(state, frame, ground.shadow, &D3D12HubProbe::gpu(*impl));
        state.constants[D3D12Terrain::kTerrainSlot] = frame.camera;
        state.viewport = frame.viewport;
        state.scissor = frame.scissor;
        static_cast<void>(terrain().drawCity(D3D12HubProbe::gpu(*impl), state, frame, ground));
        return taken();
    }

    Draws taken()
    {
        D3D12HubProbe::gpu(*impl).finish();
        Draws out;
        for (const auto& work : device().work().draws().take())
            out.push_back({work.args.vertexCount, work.args.instanceCount, work.state.stencilReference});
        return out;
    }

    std::unique_ptr<D3D12Renderer> renderer;
    D3D12Renderer::Impl* impl = nullptr;
    RendererOptions options;
    TerrainStage stage{TerrainStageTasks{}};
    TerrainPassSettings settings;
    GroundFrame frame;
    D3D12Texture target;
    D3D12Texture depth;
};

TEST_F(D3D12CityPassesTest, EachKindDrawsItsPartsInOrderAndTheMaskKindsNothing)
{
    // 138, 30 and 60 indices: a building's faces, its short list and a car's.
    EXPECT_EQ(city().indexCounts, (std::array<uint32_t, 3>{138, 30, 60}));
    struct Case {
        GroundPass pass;
        Draws draws;
        const char* what;
    };
    const Case cases[] = {
        {GroundPass::nearColour().withStencil(0),
         {{138, 1, 1}, {30, 5, 1}, {6, 1, 1}, {60, 6, 0}},
         "near colour: levels 0 and 4, cars"},
        {GroundPass::nearMask(), {}, "near mask"},
        {GroundPass::farColour(), {{30, 7, 0}, {5, 1, 0}}, "far colour: level 6 and the far list"},
        {GroundPass::farMask(), {}, "far mask"},
        {GroundPass::shadowCascade(0), {{30, 2, 0}, {4, 1, 0}}, "cascade 0: level 1, its own list"},
        {GroundPass::shadowCascade(1), {{30, 3, 0}, {3, 1, 0}}, "cascade 1: level 2"},
        {GroundPass::shadowCascade(2), {{30, 4, 0}, {2, 1, 0}}, "cascade 2: level 3"},
        {GroundPass::shadowCascade(5), {{30, 4, 0}, {2, 1, 0}}, "a later cascade drawn as cascade 2"},
        {GroundPass::nearDepth(), {{138, 1, 0}, {30, 5, 0}, {6, 1, 0}}, "near depth: the near list, no cars"},
    };
    D3D12DrawState& state = D3D12HubProbe::drawState(*impl);
    for (const Case& c : cases) {
        D3D12_DEPTH_STENCIL_DESC before = frame.view;
        before.DepthFunc = D3D12_COMPARISON_FUNC_ALWAYS;
        state.depthStencil = before;
        state.stencilRef = 0;
        const uint64_t colour = city().colourDraws, structures = city().structureDraws;
        const uint64_t depthDraws = terrain().counts().frame.cityDepthDraws;
        EXPECT_EQ(pass(c.pass), c.draws) << c.what;
        EXPECT_EQ(city().refusedDraws, 0u) << c.what << ": " << state.failure;
        const bool nearColour = c.pass.cityVariant() == 0;
        const bool depthOnly = c.pass.mask || c.pass.depth;
        const uint64_t meshes = c.draws.empty() ? 0 : nearColour || c.pass.cityVariant() == 5 ? 2 : 1;
        EXPECT_EQ(city().colourDraws - colour, depthOnly ? 0 : meshes) << c.what;
        EXPECT_EQ(terrain().counts().frame.cityDepthDraws - depthDraws, depthOnly ? meshes : 0) << c.what;
        EXPECT_EQ(city().structureDraws - structures, c.draws.empty() || depthOnly ? 0u : 1u) << c.what;
        if (nearColour)
            EXPECT_EQ(city().carsDrawn, 6u) << c.what;
        if (!nearColour)
            EXPECT_EQ(std::memcmp(&state.depthStencil, &before, sizeof before), 0)
                << c.what << ": the depth-stencil as it was";
    }
    for (const std::string& m : device().messages())
        ADD_FAILURE() << m;

    // A pair whose end passes the structures' vertices is skipped, the others drawn.
    stage.structureRanges[kStructuresFar] = {{0, 6}, {36, 6}, {38, 2}};
    const uint64_t structures = city().structureDraws;
    EXPECT_EQ(pass(GroundPass::farColour()), (Draws{{30, 7, 0}, {6, 1, 0}, {2, 1, 0}}));
    EXPECT_EQ(city().structureDraws - structures, 2u);

    // Nothing without the city's buildings.
    city().slots[0].reset();
    EXPECT_TRUE(pass(GroundPass::nearColour().withStencil(0)).empty());
    EXPECT_FALSE(terrain().drawCity(D3D12HubProbe::gpu(*impl), state, frame, GroundPass::nearColour().withStencil(0)));
}

TEST_F(D3D12CityPassesTest, TheStencilIsMarkedOnlyWhereTheViewsRecordDoesNot)
{
    D3D12DrawState& state = D3D12HubProbe::drawState(*impl);
    // Selector 0: the meshes and structures mark with reference 1, the cars draw with the
    // view's record and reference 0, which is put back after.
    state.stencilRef = 5;
    EXPECT_EQ(pass(GroundPass::nearColour().withStencil(0)), (Draws{{138, 1, 1}, {30, 5, 1}, {6, 1, 1}, {60, 6, 0}}));
    EXPECT_EQ(std::memcmp(&state.depthStencil, &frame.view, sizeof frame.view), 0);
    EXPECT_EQ(state.stencilRef, 0u);
    // Selector 1 (the view's record marks already), none, or a cascade: no switch at all.
    for (const int stencil : {1, -1}) {
        state.depthStencil = frame.mask;
        state.stencilRef = 3;
        EXPECT_EQ(pass(GroundPass::nearColour().withStencil(stencil)),
                  (Draws{{138, 1, 3}, {30, 5, 3}, {6, 1, 3}, {60, 6, 3}}))
            << stencil;
        EXPECT_EQ(std::memcmp(&state.depthStencil, &frame.mask, sizeof frame.mask), 0) << stencil;
        EXPECT_EQ(state.stencilRef, 3u) << stencil;
    }
    state.stencilRef = 3;
    EXPECT_EQ(pass(GroundPass::shadowCascade(1).withStencil(0)), (Draws{{30, 3, 3}, {3, 1, 3}}));
    EXPECT_EQ(state.stencilRef, 3u);
}

TEST_F(D3D12CityPassesTest, TheNearColourPassIsTimedInTheCitysThreeSpans)
{
    StampingClock clock;
    GpuTiming timing;
    timing.setClock(&clock);
    timing.beginFrame();
    frame.timing = &timing;
    constexpr auto begins = [](GpuTiming::Span span) { return 2 * uint32_t(span); };
    // Both mesh parts in one run of the buildings' span, then the structures', then the cars'.
    const std::vector<uint32_t> spans = {
        begins(GpuTiming::Span::CityBuildings),  begins(GpuTiming::Span::CityBuildings) + 1,
        begins(GpuTiming::Span::CityStructures), begins(GpuTiming::Span::CityStructures) + 1,
        begins(GpuTiming::Span::CityTraffic),    begins(GpuTiming::Span::CityTraffic) + 1};
    EXPECT_EQ(spans, (std::vector<uint32_t>{24, 25, 26, 27, 28, 29}));
    EXPECT_EQ(pass(GroundPass::nearColour().withStencil(0)).size(), 4u);
    EXPECT_EQ(clock.points, spans);
    // The other kinds are not timed; with probes on, each pass stamps its ring and name.
    clock.points.clear();
    timing.setProbes(true);
    EXPECT_EQ(pass(GroundPass::farColour().withStencil(0)).size(), 2u);
    EXPECT_EQ(pass(GroundPass::nearDepth()).size(), 3u);
    EXPECT_EQ(pass(GroundPass::shadowCascade(2)).size(), 2u);
    EXPECT_TRUE(pass(GroundPass::nearMask()).empty());
    const GpuTiming::Slot& slot = timing.slot(timing.currentSlot());
    EXPECT_EQ(std::vector<std::string>(slot.probeLabels.begin(), slot.probeLabels.begin() + slot.probeCount),
              (std::vector<std::string>{"far city", "near city depth", "cascade 2 city", "near mask city"}));
    EXPECT_EQ(clock.points.size(), 4u) << "the probes alone";
    frame.timing = nullptr;
}

// A city of one tower and one lorry seen straight down from 60 units over the ground's
// middle, lit by the sun overhead alone: the tower's roof (16 by 8 units, 20 high, its own
// colour) and the lorry's top take their colours, and no pixel outside them does. A metre
// is four units, and the parapets none, so that nothing stands above the roof.
class D3D12CityPictureTest : public D3D12CityPassesTest {
protected:
    static constexpr float kEyeX = 0, kEyeY = -60, kEyeZ = 32;
    static constexpr std::array<uint8_t, 3> kTower = {204, 77, 51};
    static constexpr std::array<uint8_t, 3> kLorry = {191, 184, 168}; // the lorries' paint
    static constexpr std::array<uint8_t, 3> kDecoy = {51, 204, 77};

    void SetUp() override
    {
        D3D12CityPassesTest::SetUp();
        if (HasFatalFailure())
            return;
        TerrainConstants& block = stage.constants;
        block.tR0 = {1, 0, 0, 0};
        block.tR1 = {0, 0, -1, 0};
        block.tR2 = {0, 1, 0, 0};
        block.tCam = {kEyeX, kEyeY, kEyeZ, 0};
        frame.camera = D3D12HubProbe::gpu(*impl).uploadConstants(&stage.constants, sizeof stage.constants,
                                                                 sizeof stage.constants);
        frame.secondCamera = frame.camera;
        stage.cityConstants = {};
        stage.cityConstants.cCtl = {1, 0.25f, 0, 0};
        stage.cityGroups = {};
        stage.cityGroups[kCityNear] = {0, 1, 1};
        stage.cityGroups[kCityCars] = {1, 1, 1};
        for (std::vector<IndexRange>& list : stage.structureRanges)
            list.clear();
        // The tower 24 units west of its cell's middle (0, 32); the lorry's lane starts 14
        // units west of it, running east, the lorry 28 units along it. Each record starts
        // at the second of its kind's buildings or of the cars: the first of each, a green
        // block east of the middle and a lorry further along, are not drawn.
        stage.cityDraws = {{0, 32, 0, 0, 0, 1, 0, 1}, {0, 32, 0, 1, 0, 1, 0, 1}};
        buffer(0, {{24, 0, 8, 4},
                   {1, 0, 0, 0},
                   {kDecoy[0] / 255.0f, kDecoy[1] / 255.0f, kDecoy[2] / 255.0f, 20},
                   {-24, 0, 8, 4},
                   {1, 0, 0, 0},
                   {0.8f, 0.3f, 0.2f, 20}});
        buffer(1, {{0, 1, 0, -1}, {1, 0, 0, -1}});
        buffer(7, {{-14, 0, 1, 0}, {100, 60, 0, 0}, {0, 0, 2, 0}, {-14, 0, 1, 0}, {100, 28, 0, 0}, {0, 0, 2, 0}});
    }

    void buffer(size_t slot, const std::vector<std::array<float, 4>>& rows)
    {
        std::string error;
        D3D12Texture& made = city().slots[slot];
        ASSERT_TRUE(D3D12HubProbe::gpu(*impl).createGpuBuffer(made, rows.size() * 16, 16, false, &error)) << error;
        ASSERT_TRUE(D3D12HubProbe::gpu(*impl).updateBuffer(made, 0, rows.data(), rows.size() * 16));
    }

    std::vector<uint32_t> drawn()
    {
        D3D12Gpu& gpu = D3D12HubProbe::gpu(*impl);
        cleared();
        ++frame.frameSerial;
        terrain().uploadStageBlock(gpu, stage);
        EXPECT_TRUE(terrain().drawGround(gpu, D3D12HubProbe::drawState(*impl), frame));
        EXPECT_EQ(terrain().counts().frame.failedDraws, 0u) << D3D12HubProbe::drawState(*impl).failure;
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(gpu.readPlaneRect(target, 0, 0, kSide, kSide, bytes, pitch));
        std::vector<uint32_t> words(kSide * kSide);
        for (uint32_t y = 0; y < kSide && !bytes.empty(); ++y)
            std::memcpy(&words[y * kSide], &bytes[size_t(y) * pitch], kSide * 4);
        return words;
    }

    // Where a point of the world lands on the picture, as the programs project it (H 48 about
    // the middle of the 96 pixels).
    static std::array<float, 2> onPicture(float x, float y, float z)
    {
        const float depth = y - kEyeY;
        return {48 + 48 * (x - kEyeX) / depth, 48 - 48 * (z - kEyeZ) / depth};
    }

    // Whether a test holds alike at a pixel's middle and two pixels either way of it: the
    // picture's place may move by a fraction of a pixel (the view's jitter), so only such
    // pixels are judged.
    static bool settled(uint32_t px, uint32_t py, const std::function<bool(float, float)>& test, bool& holds)
    {
        holds = test(float(px) + 0.5f, float(py) + 0.5f);
        for (const float dx : {-2.0f, 0.0f, 2.0f})
            for (const float dy : {-2.0f, 0.0f, 2.0f})
                if (test(float(px) + 0.5f + dx, float(py) + 0.5f + dy) != holds)
                    return false;
        return true;
    }

    static bool sameColour(uint32_t word, const std::array<uint8_t, 3>& colour)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int((word >> (8 * c)) & 0xFFu) - int(colour[size_t(c)])) > 2)
                return false;
        return true;
    }

    // The pixels inside the rectangle (x0, z0, x1, z1) at height y take the colour, those
    // outside do not.
    void expectRectangle(const std::vector<uint32_t>& picture, std::array<float, 4> box, float y,
                         const std::array<uint8_t, 3>& colour, const char* what)
    {
        const std::array<float, 2> a = onPicture(box[0], y, box[3]), b = onPicture(box[2], y, box[1]);
        const auto inside = [&](float cx, float cy) { return cx > a[0] && cx < b[0] && cy > a[1] && cy < b[1]; };
        uint32_t judgedInside = 0, wrongInside = 0, colouredOutside = 0;
        for (uint32_t py = 0; py < kSide; ++py)
            for (uint32_t px = 0; px < kSide; ++px) {
                bool in = false;
                if (!settled(px, py, inside, in))
                    continue;
                const bool same = sameColour(picture[py * kSide + px], colour);
                judgedInside += in;
                wrongInside += in && !same;
                colouredOutside += !in && same;
            }
        EXPECT_GT(judgedInside, 20u) << what;
        EXPECT_EQ(wrongInside, 0u) << what;
        EXPECT_EQ(colouredOutside, 0u) << what;
    }
};

TEST_F(D3D12CityPictureTest, ATowerAndALorryStandWhereTheirRecordsPutThem)
{
    const std::vector<uint32_t> picture = drawn();
    EXPECT_EQ(city().refusedDraws, 0u) << D3D12HubProbe::drawState(*impl).failure;
    EXPECT_EQ(city().carsDrawn, 1u);
    for (const std::string& m : device().messages())
        ADD_FAILURE() << m;
    // The tower from x -32 to -16 (8 either side of -24) and z 28 to 36, its roof 20 up.
    expectRectangle(picture, {-32, 28, -16, 36}, -20, kTower, "the tower's roof");
    // The lorry 5 m long and 1.25 m wide either way of its middle (14, 32), its top 0.25 m
    // over its lane and 2.6 m high: 11.4 units up.
    expectRectangle(picture, {-6, 27, 34, 37}, -11.4f, kLorry, "the lorry's top");
    EXPECT_EQ(std::count_if(picture.begin(), picture.end(), [](uint32_t word) { return sameColour(word, kDecoy); }), 0)
        << "the block the record starts after";
}

// The tower stands no parapet and no roof boxes (5 m high): its short form, walls and one top
// over them, draws the very pixels its whole form's parapet top and roof do.
TEST_F(D3D12CityPictureTest, APlainBuildingsShortFormDrawsItsWholeFormsPixels)
{
    const std::vector<uint32_t> whole = drawn();
    stage.cityGroups[kCityMiddle] = stage.cityGroups[kCityNear];
    stage.cityGroups[kCityNear] = {};
    const std::vector<uint32_t> plain = drawn();
    EXPECT_EQ(city().refusedDraws, 0u) << D3D12HubProbe::drawState(*impl).failure;
    expectRectangle(plain, {-32, 28, -16, 36}, -20, kTower, "the tower's top");
    EXPECT_EQ(whole, plain);
}

// A box of the structures, 150 units a side, standing on the ground under a sun 35 degrees
// up in the east, seen straight down from 1000 units over it: the stage fits the sun's
// cascades to the view and marks the patches that cast, the ground renderer draws them into
// the cascades' maps and then the ground, whose programs read the maps. West of the box the
// ground lies in its shadow (214 units long) and takes no sun; as far east it is lit as the
// sun alone lights it, none of it shading itself. With the sun casting no shadows the maps
// keep what they hold, but no program reads them: both sides are lit alike.
TEST_F(D3D12CityPictureTest, ALowSunShadowsTheGroundBesideABoxThroughTheCascades)
{
    constexpr float kEye = 1000, kH = 192, kElevation = 35 * 3.14159265f / 180;
    TerrainConstants& block = stage.constants;
    block.tCam = {0, -kEye, 0, 0};
    block.tProj = {kH, 48, 48, 0};
    const float sun[3] = {std::cos(kElevation), -std::sin(kElevation), 0};
    block.tSun = {sun[0], sun[1], sun[2], 1};
    // The title's view the cascades are fitted to: the same camera over the 96 pixels.
    stage.camera.position[0] = block.tCam[0];
    stage.camera.position[1] = block.tCam[1];
    stage.camera.position[2] = block.tCam[2];
    for (int i = 0; i < 3; ++i) {
        stage.camera.rotation[i] = block.tR0[size_t(i)];
        stage.camera.rotation[3 + i] = block.tR1[size_t(i)];
        stage.camera.rotation[6 + i] = block.tR2[size_t(i)];
    }
    stage.h = uint16_t(kH);
    stage.centreX = stage.centreY = 48;
    stage.x0 = stage.y0 = 0;
    stage.x1 = stage.y1 = int32_t(kSide) - 1;
    // The flat ground 1024 units a side about the box, in 16 patches.
    stage.patches.clear();
    for (float x = -512; x < 512; x += 256)
        for (float z = -512; z < 512; z += 256)
            stage.patches.push_back({x, z, 256, 4});
    // No city of buildings or cars, nor its ground: the box alone, as the near and cascade
    // 0's structures.
    stage.cityConstants = {};
    stage.cityGroups = {};
    stage.cityDraws.clear();
    // Each face's four corners kept once, its two triangles naming them through the index
    // list: a draw that read the vertices in the list's order would cast a torn shadow.
    std::vector<std::array<float, 4>> box;
    std::vector<uint32_t> indices;
    const auto face = [&](std::array<std::array<float, 3>, 4> c, std::array<float, 3> n) {
        const uint32_t first = uint32_t(box.size() / 3);
        for (size_t k = 0; k < 4; ++k) {
            box.push_back({c[k][0], c[k][1], c[k][2], 0});
            box.push_back({n[0], n[1], n[2], 0});
            box.push_back({0, 0, 0, 0});
        }
        for (const uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u})
            indices.push_back(first + k);
    };
    constexpr float a = 75, top = -150;
    face({{{-a, top, -a}, {a, top, -a}, {-a, top, a}, {a, top, a}}}, {0, 1, 0});
    face({{{a, top, -a}, {a, top, a}, {a, 0, -a}, {a, 0, a}}}, {1, 0, 0});
    face({{{-a, top, -a}, {-a, top, a}, {-a, 0, -a}, {-a, 0, a}}}, {-1, 0, 0});
    face({{{-a, top, a}, {a, top, a}, {-a, 0, a}, {a, 0, a}}}, {0, 0, 1});
    face({{{-a, top, -a}, {a, top, -a}, {-a, 0, -a}, {a, 0, -a}}}, {0, 0, -1});
    structures(box, indices);
    for (std::vector<IndexRange>& list : stage.structureRanges)
        list.clear();
    stage.structureRanges[kStructuresNear] = {{0, city().structureCount}};
    stage.structureRanges[kStructuresCascade0] = {{0, city().structureCount}};

    D3D12Gpu& gpu = D3D12HubProbe::gpu(*impl);
    const auto shown = [&] {
        stage.fitCascades(sun);
        stage.selectCasters();
        frame.camera = gpu.uploadConstants(&stage.constants, sizeof stage.constants, sizeof stage.constants);
        frame.secondCamera = frame.camera;
        ++frame.frameSerial;
        terrain().drawShadowCascades(gpu, D3D12HubProbe::drawState(*impl), frame);
        return drawn();
    };
    // The mean of each channel over the 5 x 5 pixels about where a ground point lands.
    const auto around = [](const std::vector<uint32_t>& picture, float x, float z) {
        const std::array<float, 2> at = {48 + kH * x / kEye, 48 - kH * z / kEye};
        std::array<float, 3> mean{};
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const uint32_t word = picture[size_t(at[1] + float(dy)) * kSide + size_t(at[0] + float(dx))];
                for (size_t c = 0; c < 3; ++c)
                    mean[c] += float((word >> (8 * c)) & 0xFFu) / 25;
            }
        return mean;
    };
    // The ground's colour (0.25, 0.5, 0.25) lit by the sun alone, at its height's sine.
    std::array<float, 3> sunLit{};
    for (size_t c = 0; c < 3; ++c) {
        const float albedo = float((kSmallGroundColour >> (8 * c)) & 0xFFu) / 255;
        sunLit[c] = std::pow(std::pow(albedo, 2.2f) * std::sin(kElevation), 1 / 2.2f) * 255;
    }

    const uint64_t cascadesBefore = terrain().counts().cascadesDrawn;
    const std::vector<uint32_t> picture = shown();
    EXPECT_EQ(terrain().counts().cascadesDrawn, cascadesBefore + 3);
    EXPECT_GT(stage.casterCounts[0], 0u);
    EXPECT_EQ(city().refusedDraws, 0u) << D3D12HubProbe::drawState(*impl).failure;
    for (const std::string& m : device().messages())
        ADD_FAILURE() << m;
    const std::array<float, 3> west = around(picture, -160, 0), east = around(picture, 160, 0);
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(east[c], sunLit[c], 3) << "channel " << c << " of the lit side";
        EXPECT_LT(west[c], 3) << "channel " << c << " of the shadow's side";
    }
    // North and south of the box, and north of its shadow, the ground is lit.
    for (const auto& [x, z] : {std::pair{0.0f, 200.0f}, {0.0f, -200.0f}, {-220.0f, 160.0f}})
        EXPECT_NEAR(around(picture, x, z)[1], sunLit[1], 3) << x << ", " << z;

    block.tSun[3] = 0;
    const uint64_t cascadesKept = terrain().counts().cascadesDrawn;
    const std::vector<uint32_t> unshadowed = shown();
    EXPECT_EQ(terrain().counts().cascadesDrawn, cascadesKept) << "no cascade fitted without the sun's shadows";
    const std::array<float, 3> westUnshadowed = around(unshadowed, -160, 0);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(westUnshadowed[c], sunLit[c], 3) << "channel " << c << " west, with no shadows cast";
}

// The ground where a cut's rectangle lies is not drawn: seen from the small ground's own
// camera, the sky shows through exactly where the trench's own test says the ground under
// the pixel is cut.
TEST_F(D3D12CityPictureTest, TheGroundIsCutExactlyWhereTheTrenchSays)
{
    // The small ground's eye raised to 20 units over it, looking along z.
    setSmallGround(stage);
    stage.constants.tCam = {0, -20, -12, 0};
    frame.camera = D3D12HubProbe::gpu(*impl).uploadConstants(&stage.constants, sizeof stage.constants,
                                                             sizeof stage.constants);
    frame.secondCamera = frame.camera;
    stage.cityGroups = {};
    stage.cityDraws.clear();
    // A cut of two segments bending at (0, 24), 3 units either side of its line.
    const TrenchBuffer trench = {{1, 0, 0, 0},     {-16, 10, 14, 38}, {-16, 10, 14, 38}, {4, 2, 0, 0},
                                 {-12, 14, 0, 24}, {3, 0, 1, 0},      {0, 24, 10, 34},   {3, 1, 0, 0}};
    buffer(15, trench);
    const std::vector<uint32_t> picture = drawn();
    // The ground's point under a pixel: where the ray from the eye through it (H 48 about
    // the middle) meets the ground at y 0.
    const auto under = [&](float cx, float cy, float& x, float& z) {
        const float t = 20 / std::max((cy - 48) / 48, 0.01f);
        x = (cx - 48) / 48 * t;
        z = -12 + t;
    };
    const auto cut = [&](float cx, float cy) {
        float x = 0, z = 0;
        under(cx, cy, x, z);
        return inTrench(trench, x, z);
    };
    const auto onGround = [&](float cx, float cy) {
        float x = 0, z = 0;
        under(cx, cy, x, z);
        return x > -62 && x < 62 && z > 2 && z < 62;
    };
    uint32_t cutPixels = 0, keptPixels = 0, wrong = 0;
    for (uint32_t py = 0; py < kSide; ++py)
        for (uint32_t px = 0; px < kSide; ++px) {
            bool ground = false, inCut = false;
            if (!settled(px, py, onGround, ground) || !ground || !settled(px, py, cut, inCut))
                continue;
            const bool sky = picture[py * kSide + px] == kSmallGroundSky;
            (inCut ? cutPixels : keptPixels) += 1;
            wrong += sky != inCut;
        }
    EXPECT_GT(cutPixels, 10u);
    EXPECT_GT(keptPixels, 100u);
    EXPECT_EQ(wrong, 0u);
}

} // namespace
} // namespace qv::test
