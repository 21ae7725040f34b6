// A model asset made here, uploaded to the software Direct3D 11 device and drawn through
// every model pass: the draws each pass records, the per-draw block's bytes, the paint and
// decal textures bound, the device's refusals, and the picture the Vulkan executor draws.
#include "model/d3d11_model_parts.h"

#include "platform/vulkan_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv::plat::gfx;

namespace qv {
namespace {

ModelAsset::Group group(uint32_t first, int32_t material, int32_t level)
{
    ModelAsset::Group g;
    g.firstIndex = first;
    g.indexCount = 6;
    g.material = material;
    g.level = level;
    return g;
}

// Five items: 0 steady with the decal's UVs, 1 masked and mirrored on level 0, 2 blended,
// 3 console-lit with nine morph targets and vertex colours on level 0, 4 on level 1.
std::shared_ptr<ModelAsset> testAsset()
{
    auto asset = std::make_shared<ModelAsset>();
    asset->name = "kite";
    asset->vertices.resize(8);
    asset->indices.resize(30);
    asset->morphDeltas.resize(4 * 96, 0.5f);
    asset->gltf.images.resize(2);
    asset->gltf.images[0].uri = "base.png";
    asset->gltf.images[1].uri = "second.png";
    asset->gltf.meshes.resize(1);
    asset->gltf.meshes[0].weights = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    asset->imageUses.resize(2);
    asset->imageUses[0].image = 0;
    asset->imageUses[1].image = 1;
    asset->materials.resize(4);
    ModelAsset::MaterialInfo& plain = asset->materials[0];
    plain.slotImage[0] = 0;
    plain.slotImage[1] = 1;
    plain.slotSampler[0] = 2;
    plain.slotNearest[0] = true;
    plain.material.doubleSided = true;
    plain.material.baseColorFactor[0] = 0.5f;
    plain.material.baseColorFactor[1] = 0.25f;
    plain.material.baseColorTexture.transform[0][0] = 2;
    plain.material.baseColorTexture.transform[0][2] = 0.5f;
    plain.material.baseColorTexture.transform[1][1] = 3;
    plain.material.baseColorTexture.transform[1][2] = 0.25f;
    asset->materials[1].material.alphaMode = gltf::AlphaMode::Mask;
    asset->materials[2].blended = true;
    ModelAsset::MaterialInfo& lit = asset->materials[3];
    lit.console = 1;
    lit.slotImage[0] = 0;
    lit.depthLayer = 64;
    lit.depthPull = 0.5f;
    asset->decalMaterial = 0;
    ModelAsset::Piece piece;
    piece.mesh = 0;
    piece.targetCount = 9;
    piece.vertexCount = 4;
    piece.morphBase = 12;
    asset->pieces.push_back(piece);
    asset->groups = {group(0, 0, -1), group(6, 1, 0), group(12, 2, -1), group(18, 3, 0), group(24, 0, 1)};
    asset->groups[0].hasUV1 = true;
    asset->groups[1].mirrored = true;
    asset->groups[3].alonePiece = 0;
    asset->groups[3].hasColours = true;
    ModelAsset::LiverySheet sheet;
    sheet.livery = "red";
    sheet.path = "red.png";
    sheet.width = 13;
    sheet.height = 7;
    asset->liverySheets.push_back(sheet);
    return asset;
}

PreparedImage plainImage(uint32_t size, uint8_t fill)
{
    PreparedImage image;
    image.width = image.height = size;
    image.levels.push_back(std::vector<uint8_t>(size * size * 4, fill));
    return image;
}

// A 13 x 7 BC7 picture with four levels: rows of 64, 32, 16 and 16 bytes.
PreparedImage blockImage()
{
    PreparedImage image;
    image.kind = PreparedImage::Bc7;
    image.width = 13;
    image.height = 7;
    image.levels = {std::vector<uint8_t>(128, 1), std::vector<uint8_t>(32, 2), std::vector<uint8_t>(16, 3),
                    std::vector<uint8_t>(16, 4)};
    return image;
}

class D3D11ModelPartsTest : public test::D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        std::string reason;
        ASSERT_TRUE(parts.start(*device, *context, reason)) << reason;
        context->setShader(ShaderStage::Vertex, shader(ShaderStage::Vertex, "vs").get());
        context->setShader(ShaderStage::Pixel, shader(ShaderStage::Pixel, "ps").get());
        context->setTopology(D3d11Topology::TriangleList);
        model.asset = asset;
        model.fade = 0.25f;
        model.colourScale = 1.5f;
        model.scale = 2;
        model.lights[0] = {1, 2, 3, 4};
        model.console.present = true;
        model.console.lights = {{{1, 0, 0, 0.1f}, {0, 1, 0, 0.2f}, {0, 0, 1, 0.3f}}};
        model.console.colours = {{{0.5f, 0, 0, 2}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}}};
        model.console.hasFlat = true;
        model.console.flat = {0.25f, 0.5f, 0.75f, 0.5f};
        images.imageUses = {plainImage(4, 9)};
        images.sheets = {blockImage()};
    }

    std::shared_ptr<ModelUpload> upload() { return uploadModelAsset(parts.models, *device, asset, images, false); }

    // The first index of each draw the passes recorded since the last call.
    std::vector<uint32_t> drawnFirsts()
    {
        std::vector<uint32_t> out;
        for (const D3d11Record& record : context->takeRecords()) {
            EXPECT_EQ(record.args.kind, WorkKind::DrawIndexed);
            EXPECT_EQ(record.args.vertexCount, 6u);
            out.push_back(record.args.startVertex);
        }
        return out;
    }

    std::vector<float> drawBlock()
    {
        const Ref<D3d11Buffer> buffer = context->constantBuffer(ShaderStage::Vertex, 5);
        const uint8_t* bytes = buffer->memory().readable();
        std::vector<float> out(112);
        std::memcpy(out.data(), bytes, 448);
        return out;
    }

    D3D11ModelParts parts;
    std::shared_ptr<ModelAsset> asset = testAsset();
    PreparedModelImages images;
    D3D11ModelParts::PartModel model;
    D3D11ModelParts::PartFrame frame;
};

TEST_F(D3D11ModelPartsTest, UploadMakesBuffersTexturesAndSheetsOnceAndNamesWhatWasNotReady)
{
    const std::shared_ptr<ModelUpload> first = upload();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "kite");
    EXPECT_EQ(first->vertexBuffer->desc().byteWidth, 8u * 48);
    EXPECT_EQ(first->indexBuffer->desc().byteWidth, 30u * 4);
    ASSERT_TRUE(first->extraView);
    EXPECT_EQ(first->extraBuffer->desc().structureStride, 16u);
    EXPECT_EQ(first->bufferBytes, 8 * 48 + 30 * 4 + 96 * 16);
    ASSERT_EQ(first->textures.size(), 2u);
    EXPECT_TRUE(first->textures[0]);
    EXPECT_FALSE(first->textures[1]);
    EXPECT_EQ(first->widths, (std::vector<uint32_t>{4, 0}));
    ASSERT_EQ(first->sheets.size(), 1u);
    EXPECT_TRUE(first->sheets[0]);
    // The block picture's four levels, 64, 32, 16 and 16 bytes a row of blocks.
    EXPECT_EQ(first->textureBytes, 64 + 192);
    EXPECT_EQ(parts.models.texturesByKind[PreparedImage::Plain], 1u);
    EXPECT_EQ(parts.models.texturesByKind[PreparedImage::Bc7], 1u);
    EXPECT_EQ(parts.models.reasons,
              std::vector<std::string>{"kite: the map second.png was not made ready (model/model_texture, "
                                       "prepareModelTextures) and is drawn without"});

    parts.models.frameCount = 5;
    EXPECT_EQ(upload(), first);
    EXPECT_EQ(first->lastUsed, 5u);
    EXPECT_EQ(parts.models.uploadCount, 1u);
    parts.models.frameCount = 6;
    EXPECT_EQ(uploadModelAsset(parts.models, *device, asset, images, true), first);
    EXPECT_EQ(first->lastUsed, 5u);
}

TEST_F(D3D11ModelPartsTest, RefusedBuffersGiveTheirSentencesOnceAndAreTriedAgain)
{
    device->script().refuseBindFlags(kBindIndexBuffer);
    EXPECT_FALSE(upload());
    EXPECT_FALSE(upload());
    EXPECT_EQ(parts.models.reasons, std::vector<std::string>{"kite: the device would not take its buffers"});
    EXPECT_TRUE(parts.models.uploads.empty());
    EXPECT_EQ(parts.models.uploadCount, 2u);
    device->script().clear();
    EXPECT_TRUE(upload());

    std::string reason;
    device->script().refuseCall("createBuffer");
    EXPECT_FALSE(parts.writeNodeMatrices(3, {D3D11ModelParts::Matrix{}}, reason));
    EXPECT_EQ(reason, "the device would not take the node matrices of the model in slot 3");
    D3D11ModelParts unstarted;
    EXPECT_FALSE(unstarted.start(*device, *context, reason));
    EXPECT_EQ(reason, "the device would not give the model passes their constant buffers");
    device->script().clear();
    EXPECT_FALSE(parts.writeNodeMatrices(200, {}, reason));
    EXPECT_EQ(reason, "the model in slot 126 has 0 node matrices, which the model passes cannot hold");

    auto bare = std::make_shared<ModelAsset>();
    bare->name = "bare";
    bare->vertices.resize(3);
    EXPECT_FALSE(uploadModelAsset(parts.models, *device, bare, {}, false));
    EXPECT_EQ(parts.models.reasons.back(), "bare: the device would not take its buffers");
}

TEST_F(D3D11ModelPartsTest, RefusedPicturesLeaveGapsAndTheLiverySentence)
{
    device->script().refuseFormat(DXGI_FORMAT_BC7_UNORM);
    const std::shared_ptr<ModelUpload> refused = upload();
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->sheets[0]);
    EXPECT_TRUE(refused->textures[0]);

    auto other = testAsset();
    other->name = "kite2";
    EXPECT_TRUE(uploadModelAsset(parts.models, *device, other, {{plainImage(4, 1)}, {}}, false));
    EXPECT_EQ(parts.models.reasons.back(), "kite2: livery red's sheet red.png was not made ready "
                                           "(model/model_texture, prepareModelTextures) and is drawn without");

    PreparedImage shortLevel = plainImage(4, 1);
    shortLevel.levels[0].resize(60);
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(makePreparedTexture(parts.models, *device, shortLevel, width, height, nullptr));
}

TEST_F(D3D11ModelPartsTest, EachPassMemberDrawsItsItems)
{
    const std::shared_ptr<ModelUpload> uploaded = upload();
    ASSERT_TRUE(uploaded);
    using Member = D3D11ModelParts::Member;
    using Filter = D3D11ModelParts::PassFilter;
    struct Case {
        const char* what;
        Member member;
        int32_t lodB;
        Filter filter;
        int32_t glass;
        std::vector<uint32_t> firsts;
    };
    const Case cases[] = {
        {"floor map", Member::FloorMap, -1, {}, -1, {0, 6, 18}},
        {"floor map fading to level 1", Member::FloorMap, 1, {}, -1, {0, 6, 18, 24}},
        {"floor reflection", Member::FloorReflection, -1, {}, -1, {0, 6, 18}},
        {"self-shadow", Member::SelfShadow, -1, {}, -1, {0, 6, 18}},
        {"depth, first sub-pass", Member::Depth, -1, {true, false, 0}, -1, {0, 18}},
        {"depth, masks kept out, second sub-pass", Member::Depth, -1, {true, false, 1}, -1, {}},
        {"depth, masks admitted, second sub-pass", Member::Depth, -1, {true, true, 1}, -1, {6}},
        {"depth while fading: only steady items", Member::Depth, 1, {true, true, 0}, -1, {0}},
        {"opaque, first sub-pass", Member::Opaque, -1, {true, false, 0}, -1, {0, 18}},
        {"opaque, second sub-pass", Member::Opaque, -1, {true, false, 1}, -1, {6}},
        {"opaque without a depth pre-pass", Member::Opaque, -1, {false, false, 1}, -1, {0, 6, 18}},
        {"wireframe: blended too", Member::Wireframe, -1, {}, -1, {0, 6, 12, 18}},
        {"glass: the one item, whatever its level", Member::Glass, -1, {}, 4, {24}},
        {"glass: a blended item", Member::Glass, -1, {}, 2, {12}},
    };
    for (const Case& c : cases) {
        D3D11ModelParts::PartPass pass;
        pass.lodB = c.lodB;
        uint64_t draws = 0;
        pass.drawCount = &draws;
        parts.drawParts(c.member, frame, model, *uploaded, 0, pass, &c.filter, c.glass);
        EXPECT_EQ(drawnFirsts(), c.firsts) << c.what;
        EXPECT_EQ(draws, c.firsts.size()) << c.what;
    }
    EXPECT_EQ(parts.notes, std::vector<std::string>{
                               "kite: a primitive has more than eight morph targets; the first eight are drawn"});
}

TEST_F(D3D11ModelPartsTest, TheDrawBlockOfADecaledAndOfAConsoleLitItem)
{
    const std::shared_ptr<ModelUpload> uploaded = upload();
    ASSERT_TRUE(uploaded);
    D3D11ModelParts::PartPass pass;
    pass.mainPass = true;
    parts.drawParts(D3D11ModelParts::Member::Glass, frame, model, *uploaded, 3, pass, nullptr, 0);
    const std::vector<float> decaled = {
        0,     0,     0,     0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // no shadow matrix
        0,     0,     0,     0,  0, 0, 0, 0,                         // no morph weights
        0,     0,     0,     1,                                      // mdInfo
        0.25f, 0,     0,     -1,                                     // mdLod: fade, class, level lodA, no light slot
        4,     4,     2,     0,                                      // mdTexel
        2,     0,     0.5f,  4,                                      // mdDecal0
        0,     3,     0.25f, 19,                                     // mdDecal1: sampler 2 + 1, nearest
        0.5f,  0.25f, 1,     1,                                      // mdDecalFactor
        1,     0,     4,     0,                                      // mdLook
        1,     1,     1,     1,                                      // mdParams
        1,     2,     3,     4,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,             // mdCavity
        0,     0,     0,     0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // mdConsole
        1,     0,     0,     0,                                                                          // mdLayer
    };
    EXPECT_EQ(drawBlock(), decaled);
    EXPECT_EQ(context->shaderResource(ShaderStage::Pixel, 109), uploaded->textures[0]);

    pass.mainPass = false;
    parts.drawParts(D3D11ModelParts::Member::Glass, frame, model, *uploaded, 3, pass, nullptr, 3);
    const std::vector<float> lit = {
        0,           0,    0,     0,    0,    0,    0,    0,    0, 0, 0,    0,    0, 0, 0, 0, // no shadow matrix
        0.1f,        0.2f, 0.3f,  0.4f, 0.5f, 0.6f, 0.7f, 0.8f, // the mesh's first eight weights
        12,          4,    8,     1,                            // mdInfo
        0.25f,       0,    0,     -1,                           // mdLod
        4,           4,    2,     0,                            // mdTexel
        0,           0,    0,     0,    0,    0,    0,    0,    // no decal outside a main pass
        1,           1,    1,     1,                            // mdDecalFactor
        1.5f,        0,    0,     1,                            // mdLook: colour scale, console lit
        1,           1,    1,     1,                            // mdParams
        1,           2,    3,     4,    0,    0,    0,    0,    0, 0, 0,    0,    0, 0, 0, 0,
        0,           0,    0,     0,    0,    0,    0,    0,                      // mdCavity
        1,           0,    0,     0.1f, 0,    1,    0,    0.2f, 0, 0, 1,    0.3f, // console lights
        0.5f,        0,    0,     2,    0,    0.5f, 0,    0,    0, 0, 0.5f, 0,    // console colours
        0.25f,       0.5f, 0.75f, 0.5f,                                           // flat colour
        1.00390625f, 1,    0,     0,                                              // mdLayer
    };
    EXPECT_EQ(drawBlock(), lit);
}

TEST_F(D3D11ModelPartsTest, ALiverySheetIsTheDecalAndAMadePaintReplacesItsImageUse)
{
    const std::shared_ptr<ModelUpload> uploaded = upload();
    ASSERT_TRUE(uploaded);
    D3D11ModelParts::PartPass pass;
    pass.mainPass = true;
    model.livery = 0;
    model.paint = std::make_shared<PaintTextures>();
    model.paint->imageUses = {1, 0};
    model.paint->textures = {PreparedImage{}, plainImage(2, 7)};

    parts.drawParts(D3D11ModelParts::Member::Glass, frame, model, *uploaded, 0, pass, nullptr, 0);
    EXPECT_EQ(context->shaderResource(ShaderStage::Pixel, 109), uploaded->sheets[0]);
    EXPECT_EQ(drawBlock()[39], 13.0f); // the sheet's width
    // Still being made: the model's own texture.
    EXPECT_EQ(context->shaderResource(ShaderStage::Pixel, 90), uploaded->textures[0]);
    EXPECT_EQ(parts.paints.uploaded, 0u);

    model.paint->state = PaintTextures::Made;
    parts.frameNumber = 9;
    parts.drawParts(D3D11ModelParts::Member::Glass, frame, model, *uploaded, 0, pass, nullptr, 0);
    const auto& entry = parts.paints.entries.at(model.paint.get());
    EXPECT_EQ(entry.present, (std::vector<uint8_t>{0, 1}));
    EXPECT_FALSE(entry.views[0]);
    EXPECT_EQ(entry.lastUsed, 9u);
    EXPECT_EQ(context->shaderResource(ShaderStage::Pixel, 90), entry.views[1]);
    // Image use 1 is the paint's first texture, which was empty: the model's own (none) stays.
    EXPECT_EQ(context->shaderResource(ShaderStage::Pixel, 91), uploaded->textures[1]);
    parts.drawParts(D3D11ModelParts::Member::Glass, frame, model, *uploaded, 0, pass, nullptr, 0);
    EXPECT_EQ(parts.paints.uploaded, 1u);

    auto failed = std::make_shared<PaintTextures>();
    failed->state = PaintTextures::NotMade;
    EXPECT_EQ(parts.paintTextures(failed, 10), nullptr);
}

TEST_F(D3D11ModelPartsTest, RasterStatesFollowTheMaterialAndTheWinding)
{
    const std::shared_ptr<ModelUpload> uploaded = upload();
    ASSERT_TRUE(uploaded);
    D3D11ModelParts::RasterPair ordinary, twoSided;
    D3d11RasterizerDesc desc;
    for (auto* pair : {&ordinary, &twoSided}) {
        desc.cull = pair == &ordinary ? D3d11Cull::Back : D3d11Cull::None;
        for (auto& state : *pair) {
            ASSERT_EQ(device->createRasterizerState(desc, state), Result::Ok);
            desc.frontCounterClockwise = !desc.frontCounterClockwise;
        }
    }
    D3D11ModelParts::PartPass pass;
    pass.rasterStates = &ordinary;
    // The double-sided item without a two-sided pair, then with one, then the mirrored item.
    parts.drawParts(D3D11ModelParts::Member::Glass, frame, model, *uploaded, 0, pass, nullptr, 0);
    EXPECT_EQ(context->bound().rasterizer, ordinary[0]);
    pass.twoSidedRasterStates = &twoSided;
    parts.drawParts(D3D11ModelParts::Member::Glass, frame, model, *uploaded, 0, pass, nullptr, 0);
    EXPECT_EQ(context->bound().rasterizer, twoSided[0]);
    parts.drawParts(D3D11ModelParts::Member::Glass, frame, model, *uploaded, 0, pass, nullptr, 1);
    EXPECT_EQ(context->bound().rasterizer, ordinary[1]);
    frame.mirrored = true;
    parts.drawParts(D3D11ModelParts::Member::Glass, frame, model, *uploaded, 0, pass, nullptr, 1);
    EXPECT_EQ(context->bound().rasterizer, ordinary[0]);
}

// A model program that places each vertex by its node's matrix, in the pixels of an 8 x 8
// target, and paints it in its material's base colour.
constexpr const char* kModelProgram = R"(
cbuffer ModelMaterial : register(b6) {
    float4 mtBase;
    float4 mtRest[42];
};
StructuredBuffer<float4> tNodes : register(t110);

struct Vertex {
    float3 position : POSITION;
    uint node : BLENDINDICES;
};

float4 vsModel(Vertex v) : SV_Position
{
    uint row = (v.node & 0xFFFFFFu) * 7u;
    float3 p = float3(dot(tNodes[row].xyz, v.position), dot(tNodes[row + 1u].xyz, v.position),
                      dot(tNodes[row + 2u].xyz, v.position)) +
               float3(tNodes[row].w, tNodes[row + 1u].w, tNodes[row + 2u].w);
    return float4(p.x / 4.0 - 1.0, 1.0 - p.y / 4.0, 0.5, 1.0);
}

float4 psModel() : SV_Target
{
    return mtBase;
}
)";

// The column-major matrix that scales by s and moves by (x, y).
D3D11ModelParts::Matrix pose(float s, float x, float y)
{
    return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

class D3D11ModelPictureTest : public test::VulkanFixture {};

TEST_F(D3D11ModelPictureTest, TheDrawnModelShowsWhereItsPosePutsIt)
{
    auto square = std::make_shared<ModelAsset>();
    square->name = "square";
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& corner : corners) {
        ModelAsset::Vertex v{};
        v.position[0] = corner[0];
        v.position[1] = corner[1];
        square->vertices.push_back(v);
    }
    square->indices = {0, 1, 2, 2, 1, 3};
    square->materials.resize(1);
    square->materials[0].material.baseColorFactor[1] = 0; // red
    square->materials[0].material.baseColorFactor[2] = 0;
    ModelAsset::Group item;
    item.indexCount = 6;
    item.material = 0;
    square->groups.push_back(item);

    D3D11ModelParts parts;
    std::string reason;
    ASSERT_TRUE(parts.start(*device, *context, reason)) << reason;
    const std::shared_ptr<ModelUpload> uploaded = uploadModelAsset(parts.models, *device, square, {}, false);
    ASSERT_TRUE(uploaded);

    std::vector<uint8_t> vertexBlob;
    const Ref<D3d11Shader> vs = compile(ShaderStage::Vertex, kModelProgram, "vsModel", &vertexBlob);
    const Ref<D3d11Shader> ps = compile(ShaderStage::Pixel, kModelProgram, "psModel");
    const std::vector<D3d11InputElement> elements = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, false, 0},
        {"BLENDINDICES", 0, DXGI_FORMAT_R32_UINT, 0, 44, false, 0},
    };
    Ref<D3d11InputLayout> layout;
    ASSERT_EQ(device->createInputLayout(elements, vertexBlob.data(), vertexBlob.size(), layout), Result::Ok);
    const Ref<D3d11Texture2D> target = texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
    Ref<D3d11RenderTargetView> targetView;
    ASSERT_EQ(device->createRenderTargetView(*target, nullptr, targetView), Result::Ok);
    const D3d11Viewport viewport{0, 0, 8, 8, 0, 1};
    context->setViewports(1, &viewport);
    context->setInputLayout(layout.get());
    context->setTopology(D3d11Topology::TriangleList);
    context->setShader(ShaderStage::Vertex, vs.get());
    context->setShader(ShaderStage::Pixel, ps.get());
    context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);

    D3D11ModelParts::PartModel model;
    model.asset = square;
    const uint32_t black = 0xFF000000u, red = 0xFF0000FFu;
    struct Case {
        D3D11ModelParts::Matrix matrix;
        int left, top, right, bottom;
    };
    const Case cases[] = {{pose(2, 2, 5), 2, 5, 4, 7}, {pose(3, 5, 0), 5, 0, 8, 3}};
    for (const Case& c : cases) {
        ASSERT_TRUE(parts.writeNodeMatrices(4, {c.matrix}, reason)) << reason;
        const float clear[4] = {0, 0, 0, 1};
        context->clearRenderTargetView(*targetView, clear);
        // Without a depth pre-pass every item is drawn in the opaque pass's second sub-pass.
        const D3D11ModelParts::PassFilter secondSubPass{false, false, 1};
        parts.drawParts(D3D11ModelParts::Member::Opaque, {}, model, *uploaded, 4, {}, &secondSubPass);
        std::vector<uint32_t> expected(64, black);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                expected[size_t(y * 8 + x)] = red;
        EXPECT_EQ(pixels(*target), expected) << "the square at " << c.left << "," << c.top;
    }
}

} // namespace
} // namespace qv
