// The forest of the generated ground folder in the sun's shadow cascades, drawn by this
// backend's frame through the executor: the trees the forest's culling keeps are drawn into
// the cascades' maps by the foliage's six far rows, each standing in cascade 0's depth where
// the sun's rows put it, beside the ground's own depth, and the ground the cascades read beside
// them lies in their shadow on the side away from the sun. A folder structure under a low sun
// is lit face by face: the face turned to the sun evenly, the one turned from it not at all.
#include "d3d12_renderer_rig.h"
#include "fixture_files.h"

#include "platform/gfx/d3d12_device.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/frame/console_batch.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/structure_set.h"
#include "world/terrain/terrain_set.h"
#include "world/trees/tree_buckets.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

constexpr float kEyeX = 12800, kEyeZ = -512, kEyeUp = 400, kH = 200;
constexpr float kElevation = 35 * 3.14159265f / 180;
constexpr uint32_t kWidth = kFolderPictureWidth, kHeight = kFolderPictureHeight;

// A culled tree as the forest's culling writes it: its foot (y down), crown radius, height and
// the cosine and sine of its turn.
struct Tree {
    float x, y, z, radius, height, turnCos, turnSin;
};

class D3D12ForestShadowPictureTest : public D3D12RendererRig {
protected:
    // The camera straight down over the meadow west of the town block, 400 units over it,
    // north at the top, the sun in the east at 35 degrees unless given another elevation
    // (radians); the stage prepares the frame.
    static void prepareOverheadFrame(TerrainStage& stage, float elevation = kElevation)
    {
        stage.asked = stage.depthAvailable = stage.cameraTaken = true;
        GroundCamera& camera = stage.camera;
        camera.position[0] = kEyeX;
        camera.position[1] = -kEyeUp;
        camera.position[2] = kEyeZ;
        const float rotation[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
        std::copy(rotation, rotation + 9, camera.rotation);
        camera.h = kH;
        stage.level = 0.8f;
        stage.levelSum = 0.8;
        stage.levelCount = 1;
        GroundFrameSky sky;
        sky.hasFallbackSun = true;
        sky.fallbackSun[0] = std::cos(elevation);
        sky.fallbackSun[1] = -std::sin(elevation);
        stage.prepareFrame(sky);
    }

    // The advanced ground with its depth and the forest at `foliage` of its density set in the
    // renderer's options, which are given back.
    static RendererOptions useAdvancedGround(D3D12Renderer::Impl& impl, float foliage)
    {
        RendererOptions options = D3D12HubProbe::planes(impl).options();
        options.terrainMode = TerrainMode::advanced;
        options.depth = true;
        options.terrainFoliage = foliage;
        D3D12HubProbe::planes(impl).setOptions(options);
        return options;
    }

    // The frame of the title's world at its ground batch over the whole display, read back
    // from video memory's mirror as RGB floats.
    static std::vector<std::array<float, 3>> drawn(D3D12Renderer::Impl& impl)
    {
        ++D3D12HubProbe::framesHooked(impl);
        showGroundBatch(impl, kWidth, kHeight, kWidth);
        const float black[4] = {0, 0, 0, 1};
        D3D12HubProbe::gpu(impl).openCommandList();
        clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror, black);
        impl.drawFrame();
        D3D12HubProbe::gpu(impl).finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, 0, 0, kWidth,
                                                           kHeight, bytes, pitch));
        std::vector<std::array<float, 3>> picture(size_t(kWidth) * kHeight);
        for (uint32_t y = 0; y < kHeight && !bytes.empty(); ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                for (size_t c = 0; c < 3; ++c) // the mirror's pixels are BGRA
                    picture[size_t(y) * kWidth + x][c] = float(bytes[size_t(y) * pitch + x * 4 + 2 - c]);
        return picture;
    }

    // The trees of the three buckets the cascades draw, read back from the forest's culled
    // trees by the counts the culling left.
    static std::vector<Tree> culledTrees(D3D12Renderer::Impl& impl)
    {
        D3D12ForestObjects& forest = *D3D12HubProbe::terrain(impl).forest();
        std::string error;
        std::vector<uint8_t> counts;
        EXPECT_TRUE(readBuffer(D3D12HubProbe::gpu(impl), forest.counters, 0, 16, counts, error)) << error;
        std::vector<Tree> trees;
        for (uint32_t bucket = 0; bucket < 3 && counts.size() == 16; ++bucket) {
            uint32_t count = 0;
            std::memcpy(&count, &counts[bucket * 4], 4);
            std::vector<uint8_t> records;
            if (count == 0 ||
                !readBuffer(D3D12HubProbe::gpu(impl), forest.culled, uint64_t(treeBucketBase(bucket)) * 64,
                            uint64_t(count) * 64, records, error)) {
                EXPECT_EQ(count, 0u) << error;
                continue;
            }
            for (uint32_t t = 0; t < count; ++t) {
                float r[16];
                std::memcpy(r, &records[size_t(t) * 64], sizeof r);
                const float turn = std::hypot(r[10], r[11]);
                trees.push_back(
                    {r[0], r[1], r[2], r[3], r[4], turn > 0 ? r[10] / turn : 1, turn > 0 ? r[11] / turn : 0});
            }
        }
        return trees;
    }

    // Where a world point lands on the picture.
    static std::array<float, 2> onPicture(float x, float y, float z)
    {
        const float depth = y + kEyeUp;
        return {160 + kH * (x - kEyeX) / depth, 120 - kH * (z - kEyeZ) / depth};
    }

    // The mean brightness of the 3 x 3 pixels about a ground point; false off the picture.
    static bool brightness(const std::vector<std::array<float, 3>>& picture, float x, float y, float z, float& out)
    {
        const std::array<float, 2> at = onPicture(x, y, z);
        if (at[0] < 2 || at[1] < 2 || at[0] > float(kWidth) - 3 || at[1] > float(kHeight) - 3)
            return false;
        out = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::array<float, 3>& p = picture[size_t(at[1] + float(dy)) * kWidth + size_t(at[0] + float(dx))];
                out += (p[0] + p[1] + p[2]) / 27;
            }
        return true;
    }
};

TEST_F(D3D12ForestShadowPictureTest, TheForestsTreesStandInTheCascadesAndShadeTheGroundAwayFromTheSun)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    RendererOptions options = useAdvancedGround(impl, 0.05f); // a thin forest: each tree's shadow falls on open ground
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    TempFolder folder("d3d12_forest_shadow_picture");
    std::string error;
    putGroundWithForest(impl, folder / "ground");
    if (HasFatalFailure())
        return;

    prepareOverheadFrame(stage);
    ASSERT_STREQ(stage.whyNotDrawn(), "");
    const uint64_t cascadesBefore = D3D12HubProbe::terrain(impl).counts().cascadesDrawn;
    const std::vector<std::array<float, 3>> shadowed = drawn(impl);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().cascadesDrawn, cascadesBefore + 3);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
        ADD_FAILURE() << m;
    const std::vector<Tree> trees = culledTrees(impl);
    ASSERT_GE(trees.size(), 8u) << "trees in view";

    // Cascade 0's depth: a point on a tree's upright card, as the six far rows draw it, is
    // covered where the map holds something nearer the sun than half the way from the point
    // down the sun's ray to the ground; the ground alone never covers it, nor a card drawn
    // elsewhere or of another size. Points over a card's top are not covered but where
    // another tree's card stands. A card turned edge-on to the sun covers almost nothing.
    std::vector<uint8_t> slice;
    uint32_t sliceWidth = 0, sliceRows = 0;
    ASSERT_TRUE(readSubresource(D3D12HubProbe::gpu(impl), D3D12HubProbe::terrain(impl).cascades(), 0, 4, slice,
                                sliceWidth, sliceRows, error))
        << error;
    // The map is made at the side the cascades were fitted to.
    const uint32_t side = options.groundCascadeSide;
    ASSERT_EQ(sliceWidth, side);
    const Float4* rows = stage.constants.tCasc;
    const float perUnit = std::hypot(rows[2][0], rows[2][1], rows[2][2]);
    // The map's depth over a world point and the point's own depth along the sun's ray; false
    // off the map.
    const auto mapped = [&](float x, float y, float z, float& depth, float& own) {
        const float w[4] = {x, y, z, 1};
        const auto row = [&](size_t r) {
            return rows[r][0] * w[0] + rows[r][1] * w[1] + rows[r][2] * w[2] + rows[r][3] * w[3];
        };
        const float u = (0.5f + 0.5f * row(0)) * side, v = (0.5f - 0.5f * row(1)) * side;
        if (!(u >= 0 && v >= 0 && u < side && v < side))
            return false;
        std::memcpy(&depth, &slice[(size_t(v) * side + size_t(u)) * 4], 4);
        own = row(2);
        return true;
    };
    // Of the points of each tree's card between the heights `low` and `high` (shares of its
    // height) and across it (shares of its half width), how many are covered.
    const auto coveredOf = [&](const Tree& t, float low, float high, uint32_t& points) {
        uint32_t covered = 0;
        points = 0;
        for (float across = -0.8f; across <= 0.81f; across += 0.2f)
            for (float up = low; up <= high + 0.01f; up += 0.05f) {
                float depth = 0, own = 0;
                const bool onMap = mapped(t.x + across * t.turnCos * t.radius, t.y - up * t.height,
                                          t.z + across * t.turnSin * t.radius, depth, own);
                EXPECT_TRUE(onMap) << "a card's point off cascade 0";
                if (!onMap)
                    continue;
                const float gap = perUnit * up * t.height / std::sin(kElevation);
                covered += depth < own + 0.5f * gap ? 1 : 0;
                ++points;
            }
        return covered;
    };
    uint32_t onCards = 0, cardPoints = 0, overTops = 0, topPoints = 0, treesCovered = 0;
    for (const Tree& t : trees) {
        uint32_t points = 0;
        const uint32_t covered = coveredOf(t, 0.25f, 0.95f, points);
        onCards += covered;
        cardPoints += points;
        treesCovered += covered * 4 >= points ? 1 : 0;
        overTops += coveredOf(t, 1.15f, 1.5f, points);
        topPoints += points;
    }
    EXPECT_GT(onCards * 10, cardPoints * 6) << onCards << " of " << cardPoints << " points on the cards";
    EXPECT_GE(treesCovered * 4, trees.size() * 3) << treesCovered << " of " << trees.size() << " trees";
    EXPECT_LT(overTops * 10, topPoints) << overTops << " of " << topPoints << " points over the cards";
    // The ground's own depth, which its patches lay without a pixel program: on the lit side of
    // each tree, as far east of its foot as its card's shadow falls west, the map holds the
    // ground's depth along the sun's ray (not the clear value), within the casters' bias.
    uint32_t groundPoints = 0, groundLaid = 0;
    for (const Tree& t : trees) {
        float depth = 0, own = 0;
        if (!mapped(t.x + 0.5f * t.height / std::tan(kElevation), t.y, t.z, depth, own))
            continue;
        ++groundPoints;
        groundLaid += std::abs(depth - own) < 32 * perUnit ? 1 : 0;
    }
    ASSERT_GE(groundPoints, 6u);
    EXPECT_GE(groundLaid * 10, groundPoints * 9) << groundLaid << " of " << groundPoints << " ground points";

    // The picture: the ground where each tree's card throws the shadow of its middle, west of
    // the tree, is darker than as far east of it, and than the same ground drawn with the sun
    // casting no shadows (no cascade drawn nor read); east of the trees the ground is lit
    // alike in both.
    options.terrainShadows = false;
    D3D12HubProbe::planes(impl).setOptions(options);
    prepareOverheadFrame(stage);
    const uint64_t cascadesKept = D3D12HubProbe::terrain(impl).counts().cascadesDrawn;
    const std::vector<std::array<float, 3>> unshadowed = drawn(impl);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().cascadesDrawn, cascadesKept)
        << "no cascade without the sun's shadows";
    float westShadowed = 0, eastShadowed = 0, westUnshadowed = 0, eastUnshadowed = 0;
    uint32_t judged = 0;
    for (const Tree& t : trees) {
        const float reach = 0.5f * t.height / std::tan(kElevation);
        float b[4];
        if (!brightness(shadowed, t.x - reach, t.y, t.z, b[0]) || !brightness(shadowed, t.x + reach, t.y, t.z, b[1]) ||
            !brightness(unshadowed, t.x - reach, t.y, t.z, b[2]) ||
            !brightness(unshadowed, t.x + reach, t.y, t.z, b[3]))
            continue;
        westShadowed += b[0];
        eastShadowed += b[1];
        westUnshadowed += b[2];
        eastUnshadowed += b[3];
        ++judged;
    }
    ASSERT_GE(judged, 6u) << "trees whose ground both sides lies in the picture";
    EXPECT_LT(westShadowed, 0.9f * eastShadowed) << "the shadow side against the lit side";
    EXPECT_LT(westShadowed, 0.92f * westUnshadowed) << "the shadow side against itself unshadowed";
    EXPECT_NEAR(eastShadowed, eastUnshadowed, 0.02f * eastUnshadowed) << "the lit side";
}

// A gable roof of one model unit a metre: its ridge 60 up along z over x = 0, its eaves 60
// east and west of it, 50 north and south; the east face turned to an eastern sun, the west
// face from it.
class GableModels : public StructureModelSource {
public:
    bool readModel(const std::string& folder, const std::vector<std::string>&, StructureMesh& mesh,
                   std::string&) override
    {
        const auto corner = [](float x, float y, float z, float nx) {
            StructureMeshVertex v;
            v.position[0] = x, v.position[1] = y, v.position[2] = z;
            v.normal[0] = nx, v.normal[1] = 0.7071068f, v.normal[2] = 0;
            return v;
        };
        const float n = 0.7071068f;
        mesh.levels = {{corner(60, 0, 50, n), corner(60, 0, -50, n), corner(0, 60, -50, n), corner(60, 0, 50, n),
                        corner(0, 60, -50, n), corner(0, 60, 50, n), corner(-60, 0, -50, -n), corner(-60, 0, 50, -n),
                        corner(0, 60, 50, -n), corner(-60, 0, -50, -n), corner(0, 60, 50, -n), corner(0, 60, -50, -n)}};
        mesh.folder = folder;
        return true;
    }
};

TEST_F(D3D12ForestShadowPictureTest, AStructureUnderALowSunIsLitByEachFacesOwnTurn)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    useAdvancedGround(impl, 0.0f); // no tree's shadow on the roof
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    TempFolder folder("d3d12_structure_shadow_picture");
    putGroundWithForest(impl, folder / "ground");
    if (HasFatalFailure())
        return;

    // The roof 100 units over the meadow under the camera, on the map's cell there.
    const TerrainSet& set = *stage.set;
    const uint32_t column = uint32_t(std::floor(kEyeX / set.cell) - float(set.origin_x));
    const uint32_t row = uint32_t(std::floor(kEyeZ / set.cell) - float(set.origin_z));
    ASSERT_LT(column, set.grid_width);
    ASSERT_LT(row, set.grid_height);
    const uint32_t kind = set.mapKind(column, row);
    ASSERT_NE(kind, 0u) << "the cell under the camera holds a kind";
    const std::string ground = folder / "ground";
    std::filesystem::create_directories(ground + "/structures/library");
    const std::vector<uint8_t> grey(4 * 4 * 4, 160);
    ASSERT_TRUE(writePngFile(ground + "/structures/library/c.png", grey.data(), 4, 4, 4));
    folder.write("ground/structures/library/library.txt", "side 4\nmaterial concrete 4 c.png c.png\n");
    folder.write("ground/structures/structures.txt",
                 "metres_per_unit 1\nlibrary library\nmodel roof roof\nplace roof " + std::to_string(int(kEyeX)) + " " +
                     std::to_string(int(kEyeZ)) + " 100 0 0 box -60 -50 60 50 cells " + std::to_string(column) + "," +
                     std::to_string(row) + "," + std::to_string(kind) + "\n");
    GableModels models;
    readStructuresTxt(ground, stage.structures, models);
    ASSERT_TRUE(stage.structures.loaded) << stage.structures.status;
    stage.backendDrawsStructures = true; // as the renderer's ground ask says

    // The sun in the east 10 degrees up: the east face takes it at about 52 degrees, the west
    // face not at all. Each face's points between its ridge and its eaves read even, and the
    // east face brighter than the west.
    prepareOverheadFrame(stage, 10 * 3.14159265f / 180);
    ASSERT_TRUE(stage.structures.placements[0].standing);
    const std::vector<std::array<float, 3>> picture = drawn(impl);
    EXPECT_EQ(D3D12HubProbe::terrain(impl).counts().frame.failedDraws, 0u) << D3D12HubProbe::drawState(impl).failure;
    for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
        ADD_FAILURE() << m;
    const auto face = [&](float side, float& low, float& high, float& mean) {
        low = 1e9f, high = -1e9f, mean = 0;
        uint32_t points = 0;
        for (float out = 0.25f; out <= 0.76f; out += 0.125f)
            for (float along = -36; along <= 36.1f; along += 8) {
                float b = 0;
                if (!brightness(picture, kEyeX + side * 60 * out, -100 - 60 * (1 - out), kEyeZ + along, b))
                    continue;
                low = std::min(low, b);
                high = std::max(high, b);
                mean += b;
                ++points;
            }
        EXPECT_GE(points, 30u) << "the face's points in the picture";
        mean /= float(std::max(points, 1u));
    };
    float eastLow, eastHigh, east, westLow, westHigh, west;
    face(1, eastLow, eastHigh, east);
    face(-1, westLow, westHigh, west);
    EXPECT_GT(east, 1.2f * west) << "the face turned to the sun against the one turned from it";
    EXPECT_LT(eastHigh - eastLow, 0.08f * east) << "bands on the face turned to the sun";
    EXPECT_LT(westHigh - westLow, 0.08f * std::max(west, 1.0f)) << "bands on the face turned from the sun";
}

} // namespace
} // namespace qv::test
