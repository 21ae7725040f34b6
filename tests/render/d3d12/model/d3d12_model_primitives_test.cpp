#include "render/d3d12/model/d3d12_model_primitives.h"

#include "d3d12_model_asset_fixture.h"
#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/model/d3d12_model_notes.h"
#include "render/d3d12/model/d3d12_model_paint.h"
#include "render/d3d12/model/d3d12_model_slots.h"
#include "render/d3d12/model/d3d12_model_upload.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipeline_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

using plat::gfx::D3d12Snapshot;
using plat::gfx::WorkRecord;

// Writes the primitive's index and role into the block's first row, as a placed model's
// constants would fill it.
class MarkingFiller : public ModelDrawFiller {
public:
    void fillDraw(const ModelDrawContext& c, ModelDrawBlock& block) const override
    {
        block[0] = float(c.primitive);
        block[1] = float(c.role);
        block[2] = float(c.level);
        last = c;
    }
    mutable ModelDrawContext last;
};

// Primitives of three indices each: 0 every level; 1 level 0 masked; 2 level 1; 3 level 2;
// 4 glass; 5 every level with nine morph targets; 6 double-sided, wound the other way.
struct PrimitiveRig {
    PrimitiveRig() : asset(11, 21, 4)
    {
        materials = {{true, false, false}, {false, true, false}, {false, false, true}};
        const int32_t levels[] = {-1, 0, 1, 2, -1, -1, -1};
        const int32_t mats[] = {-1, 0, -1, -1, 1, -1, 2};
        for (uint32_t i = 0; i < 7; ++i)
            primitives.push_back({i * 3, 3, mats[i], levels[i], i == 6, i == 5 ? 9u : 0u});
        asset.view.primitives = primitives;
        asset.view.materials = materials;
        placed = {&asset.view, &filler, false};
        ModelUploadStats stats;
        ModelTextureCounts textures;
        copy = copies.uploadModel(r.rig.gpu, asset.view, false, 1, stats, notes, textures);
        EXPECT_NE(copy, nullptr);
        target = r.rig.committed(8, 8, 1, true);
        state.targets[0] = &target;
        state.viewport = {0, 0, 8, 8, 0, 1};
        state.scissor = {0, 0, 8, 8};
        state.vertexProgram = r.vertex;
        state.desc.vertexProgram = r.vertex->id;
        state.pixelAsked = r.pixel;
    }
    ~PrimitiveRig() { state.targets[0] = nullptr; }

    // The primitives drawn, in order, by their first index.
    std::vector<uint32_t> draw(ModelDrawForm form, const DrawOptions& options, const FormSweep& sweep,
                               size_t primitive = 0)
    {
        drawPrimitives(r.rig.gpu, state, &r.programs, form, placed, *copy, 300, slots, options, sweep, primitive, notes,
                       counts);
        r.rig.gpu.submit(false);
        r.rig.gpu.finish();
        std::vector<uint32_t> drawn;
        for (const WorkRecord<D3d12Snapshot>& w : r.rig.softDevice().work().draws().take())
            drawn.push_back(w.args.startVertex / 3);
        return drawn;
    }

    PipelineRig r;
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    OwnedModelAsset asset;
    std::vector<ModelPrimitiveView> primitives;
    std::vector<ModelMaterialView> materials;
    MarkingFiller filler;
    PlacedModelView placed;
    D3D12ModelCopies copies;
    D3D12ModelGpu* copy = nullptr;
    ModelNotes notes;
    ModelDrawCounts counts;
    ModelSlotRecords slots;
    D3D12Texture target;
};

TEST(D3D12ModelPrimitivesTest, EachFormDrawsItsPrimitives)
{
    using F = ModelDrawForm;
    struct Case {
        const char* name;
        F form;
        int32_t level, fade;
        FormSweep sweep;
        std::vector<uint32_t> drawn;
    };
    const Case cases[] = {
        {"depth, sweep 0", F::Depth, 0, -1, {true, false, 0}, {0, 5, 6}},
        {"depth, masked in sweep 1", F::Depth, 0, -1, {true, false, 1}, {1}},
        {"depth during a cross-fade: every level only", F::Depth, 0, 1, {true, false, 0}, {0, 5, 6}},
        {"opaque plain", F::Opaque, 0, -1, {true, false, 0}, {0, 5, 6}},
        {"opaque, masked allowed in sweep 0", F::Opaque, 0, -1, {true, true, 0}, {0, 1, 5, 6}},
        {"opaque, the others", F::Opaque, 0, -1, {true, false, 1}, {1}},
        {"opaque in a cross-fade, second sweep", F::Opaque, 0, 1, {true, false, 1}, {1, 2}},
        {"wire takes glass", F::Wire, 0, -1, {}, {0, 1, 4, 5, 6}},
        {"shadow", F::SelfShadow, 2, -1, {}, {0, 3, 5, 6}},
    };
    for (const Case& c : cases) {
        PrimitiveRig rig;
        uint32_t drawn = 0;
        DrawOptions options;
        options.level = c.level;
        options.fadeLevel = c.fade;
        options.drawnCounter = &drawn;
        EXPECT_EQ(rig.draw(c.form, options, c.sweep), c.drawn) << c.name;
        EXPECT_EQ(drawn, c.drawn.size()) << c.name;
        EXPECT_EQ(rig.counts.refused, 0u) << c.name << ": " << rig.counts.lastRefusal;
    }
}

// The pixel program each primitive drew with, by the primitive after it (whose block is filled
// before it draws) and the state's program in force after the last.
struct ProgramFiller : ModelDrawFiller {
    void fillDraw(const ModelDrawContext&, ModelDrawBlock&) const override
    {
        if (!programs->empty())
            programs->back() = state->pixelProgram;
        programs->push_back(nullptr);
    }
    const D3D12DrawState* state = nullptr;
    std::vector<const D3D12Program*>* programs = nullptr;
};

TEST(D3D12ModelPrimitivesTest, ADepthMapDrawsItsPixelProgramOnlyWhereTexelsAreCutOut)
{
    // At level 0 the depth maps draw primitives 0, 1, 5 and 6, of which 1 alone is masked;
    // the pass's other forms draw every primitive with the program asked.
    using F = ModelDrawForm;
    struct Case {
        const char* name;
        F form;
        FormSweep sweep;
        std::vector<bool> withProgram;
    };
    const Case cases[] = {
        {"self-shadow", F::SelfShadow, {}, {false, true, false, false}},
        {"floor map", F::FloorMap, {}, {false, true, false, false}},
        {"depth, masked sweep", F::Depth, {true, false, 1}, {true}},
        {"opaque, masked allowed", F::Opaque, {true, true, 0}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        PrimitiveRig rig;
        std::vector<const D3D12Program*> programs;
        ProgramFiller filler;
        filler.state = &rig.state;
        filler.programs = &programs;
        rig.placed.filler = &filler;
        DrawOptions options;
        options.level = 0;
        rig.draw(c.form, options, c.sweep);
        ASSERT_EQ(programs.size(), c.withProgram.size()) << c.name;
        programs.back() = rig.state.pixelProgram;
        for (size_t i = 0; i < programs.size(); ++i)
            EXPECT_EQ(programs[i], c.withProgram[i] ? rig.r.pixel : nullptr) << c.name << ", draw " << i;
        EXPECT_EQ(rig.state.pixelAsked, rig.r.pixel) << c.name << ": the program asked is left as it was";
        EXPECT_EQ(rig.counts.refused, 0u) << c.name << ": " << rig.counts.lastRefusal;
    }
}

TEST(D3D12ModelPrimitivesTest, GlassDrawsTheOnePrimitiveAndTheBlockCarriesTheSlot)
{
    PrimitiveRig rig;
    DrawOptions options;
    EXPECT_EQ(rig.draw(ModelDrawForm::Glass, options, {}, 3), std::vector<uint32_t>{3});
    // The last block staged: primitive 3, role -1 (a glass item whatever its level), slot 126.
    EXPECT_NE(rig.state.constants[5], 0u);
    EXPECT_EQ(rig.state.textures[107], &rig.copy->streamView);
    EXPECT_EQ(rig.state.indexBuffer.Format, DXGI_FORMAT_R32_UINT);
    EXPECT_EQ(rig.state.vertexBuffer.StrideInBytes, 48u);
}

TEST(D3D12ModelPrimitivesTest, WindingAndSidednessChooseTheRasterizer)
{
    PrimitiveRig rig;
    D3D12_RASTERIZER_DESC one{}, oneMirrored{}, two{}, twoMirrored{};
    one.CullMode = D3D12_CULL_MODE_BACK;
    oneMirrored.CullMode = D3D12_CULL_MODE_FRONT;
    two.CullMode = D3D12_CULL_MODE_NONE;
    twoMirrored.CullMode = D3D12_CULL_MODE_NONE;
    twoMirrored.FrontCounterClockwise = TRUE;
    const RasterPair oneSided = {&one, &oneMirrored}, twoSided = {&two, &twoMirrored};
    DrawOptions options;
    options.rasterPair = &oneSided;
    options.doubleSidedPair = &twoSided;
    rig.draw(ModelDrawForm::Glass, options, {}, 0);
    EXPECT_EQ(rig.state.desc.raster.CullMode, D3D12_CULL_MODE_BACK);
    rig.placed.mirrored = true;
    rig.draw(ModelDrawForm::Glass, options, {}, 0);
    EXPECT_EQ(rig.state.desc.raster.CullMode, D3D12_CULL_MODE_FRONT);
    // Primitive 6 is double-sided and wound the other way: on a mirrored model its winding
    // agrees with the model's.
    rig.draw(ModelDrawForm::Glass, options, {}, 6);
    EXPECT_EQ(rig.state.desc.raster.CullMode, D3D12_CULL_MODE_NONE);
    EXPECT_FALSE(rig.state.desc.raster.FrontCounterClockwise);
    rig.placed.mirrored = false;
    rig.draw(ModelDrawForm::Glass, options, {}, 6);
    EXPECT_TRUE(rig.state.desc.raster.FrontCounterClockwise);
}

TEST(D3D12ModelPrimitivesTest, MoreThanEightMorphTargetsAreNotedOnce)
{
    PrimitiveRig rig;
    DrawOptions options;
    uint64_t triangles = 0;
    options.triangles = &triangles;
    rig.draw(ModelDrawForm::Wire, options, {});
    EXPECT_EQ(triangles, 0u); // counted only with the paint sheet
    options.paintSheet = true;
    rig.draw(ModelDrawForm::Wire, options, {});
    const std::vector<std::string> notes = {
        "model 11: a primitive has more than eight morph targets; the first eight are drawn"};
    EXPECT_EQ(rig.notes.texts(), notes);
    EXPECT_EQ(triangles, 5u);
}

TEST(D3D12ModelPrimitivesTest, BlocksAreStagedAtTheLargestDeclaredSize)
{
    EXPECT_EQ(modelDrawBlockSize(0), 512u);
    EXPECT_EQ(modelDrawBlockSize(448), 512u);
    EXPECT_EQ(modelDrawBlockSize(513), 768u);
    EXPECT_EQ(modelDrawBlockSize(UINT32_MAX), 256u);
}

TEST(D3D12ModelPrimitivesTest, TheSlotGivesItsNodesProbesAndShadow)
{
    PrimitiveRig rig;
    DrawOptions options;
    // Slot 300 is slot 126: its resident nodes until this run's are staged.
    rig.slots.residentNodes[126] = rig.r.rig.committed(4, 1);
    rig.slots.stagedNodes[126] = rig.r.rig.committed(4, 1);
    rig.slots.probes[126] = rig.r.rig.committed(4, 1);
    rig.draw(ModelDrawForm::Glass, options, {}, 0);
    EXPECT_EQ(rig.state.textures[110], &rig.slots.residentNodes[126]);
    EXPECT_EQ(rig.state.textures[124], nullptr); // no global illumination
    EXPECT_EQ(rig.filler.last.shadowIndex, -1);
    ASSERT_NE(rig.filler.last.shadow, nullptr);
    EXPECT_EQ((*rig.filler.last.shadow)[0], 0.0f); // the zero record
    EXPECT_EQ(rig.filler.last.shadowTexel, 0.0f);
    EXPECT_TRUE(rig.filler.last.morphView);

    rig.slots.nodesReady[126] = true;
    rig.slots.giLevel = 1;
    rig.slots.shadowIndex[126] = 1;
    rig.slots.shadows.resize(2);
    rig.slots.shadows[1].matrix[0] = 2.0f;
    rig.slots.shadows[1].texelSize = 0.5f;
    rig.draw(ModelDrawForm::Glass, options, {}, 0);
    EXPECT_EQ(rig.state.textures[110], &rig.slots.stagedNodes[126]);
    EXPECT_EQ(rig.state.textures[124], &rig.slots.probes[126]);
    EXPECT_EQ(rig.filler.last.shadowIndex, 1);
    EXPECT_EQ((*rig.filler.last.shadow)[0], 2.0f);
    EXPECT_EQ(rig.filler.last.shadowTexel, 0.5f);

    // The options' matrix stands in for every slot's.
    const std::array<float, 16> over{3.0f};
    options.shadowOverride = &over;
    rig.draw(ModelDrawForm::Glass, options, {}, 0);
    EXPECT_EQ(rig.filler.last.shadow, &over);
    EXPECT_EQ(rig.filler.last.shadowTexel, 0.5f);
    for (D3D12Texture*& t : rig.state.textures)
        t = nullptr;
}

// The block most recently staged at that address, read from the upload ring's pages.
const float* stagedBlock(D3D12Gpu& gpu, D3D12_GPU_VIRTUAL_ADDRESS at)
{
    D3D12UploadRing& ring = gpu.uploadRing();
    std::vector<const D3D12RingPage*> pages;
    for (const auto* list : {&ring.free, &ring.current, &ring.held})
        for (const D3D12RingPage& page : *list)
            pages.push_back(&page);
    for (const auto& [fence, page] : ring.retired)
        pages.push_back(&page);
    for (const D3D12RingPage* page : pages) {
        const D3D12_GPU_VIRTUAL_ADDRESS base = page->resource->GetGPUVirtualAddress();
        if (at >= base && at < base + page->capacity)
            return reinterpret_cast<const float*>(page->mapped + (at - base));
    }
    return nullptr;
}

TEST(D3D12ModelPrimitivesTest, ThePaintSheetAndTheConsoleLookFillTheirRows)
{
    PrimitiveRig rig;
    // Primitive 1 (material 0) takes the paint sheet, whose material is material 0: its
    // picture 4 × 2, its mapping, its third sampler sampled nearest, its factors, and the
    // console's lighting.
    rig.primitives[1].paintSheet = true;
    ModelMaterialView& m = rig.materials[0];
    m.picture = 0;
    m.mapping = {2, 0, 0.5f, 0, 3, 0.25f};
    m.sampler = 2;
    m.nearest = true;
    m.factors = {0.5f, 0.5f, 0.5f, 1};
    m.consoleLook = 1;
    rig.asset.view.paintSheetMaterial = 0;
    const std::vector<ModelLiveryView> liveries = {{"race", "race.png", {}, {0, 0}, {16, 8}}};
    rig.asset.view.liveries = liveries;
    rig.copy->materialTextures.resize(1);
    rig.copy->materialTextures[0] = rig.r.rig.committed(4, 2);
    rig.copy->textureWidths = {4};
    rig.copy->textureHeights = {2};
    rig.copy->liveryTextures.resize(1);
    rig.copy->liveryTextures[0] = rig.r.rig.committed(16, 8);
    ModelConsoleLight light;
    light.lightRows = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    light.back = {0.1f, 0.2f, 0.3f};
    light.exponent = 2.0f;
    rig.placed.console = &light;

    struct Case {
        const char* name;
        bool paintSheet;
        int32_t livery;
        bool withheld;
        std::array<float, 4> decal0, decal1;
        float height, console;
        const D3D12Texture* sheet;
    };
    const Case cases[] = {
        {"the material's sheet",
         true,
         -1,
         false,
         {2, 0, 0.5f, 4},
         {0, 3, 0.25f, 19},
         2,
         1,
         &rig.copy->materialTextures[0]},
        {"the livery's, at its stated size",
         true,
         0,
         false,
         {2, 0, 0.5f, 16},
         {0, 3, 0.25f, 19},
         8,
         1,
         &rig.copy->liveryTextures[0]},
        {"no sheet asked; the console look withheld", false, -1, true, {}, {}, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        DrawOptions options;
        options.paintSheet = c.paintSheet;
        options.consoleWithheld = c.withheld;
        rig.placed.livery = c.livery;
        rig.state.textures[109] = nullptr;
        rig.draw(ModelDrawForm::Glass, options, {}, 1);
        const float* block = stagedBlock(rig.r.rig.gpu, rig.state.constants[5]);
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_EQ((std::array<float, 4>{block[36], block[37], block[38], block[39]}), c.decal0) << c.name;
        EXPECT_EQ((std::array<float, 4>{block[40], block[41], block[42], block[43]}), c.decal1) << c.name;
        EXPECT_EQ(block[50], c.height) << c.name;
        EXPECT_EQ(block[51], c.console) << c.name;
        EXPECT_EQ(rig.state.textures[109], c.sheet) << c.name;
        if (c.paintSheet) {
            EXPECT_EQ((std::array<float, 4>{block[44], block[45], block[46], block[47]}), m.factors) << c.name;
            EXPECT_EQ(block[80], 1.0f) << c.name; // the first light row
            EXPECT_EQ(block[83], 0.1f) << c.name; // the back colour's red
            EXPECT_EQ(block[95], 2.0f) << c.name; // the exponent
        }
    }
    rig.state.textures[109] = nullptr;
}

TEST(D3D12ModelPrimitivesTest, TheAssetsMaterialsInFullAndThePlacedModelsLookReachTheBlocks)
{
    PrimitiveRig rig;
    // Primitive 1 (material 0) carries vertex colours; the asset gives its three materials in
    // full, the first green with a glow, and the placed model a colour scale and a tint each.
    rig.primitives[1].vertexColours = true;
    std::vector<ModelMaterialPart> parts(3);
    parts[0].facts.baseColour = {0, 1, 0, 1};
    parts[0].facts.emissive = {0.5f, 0, 0};
    rig.asset.view.materialParts = parts;
    rig.placed.colourScale = 2.0f;
    rig.placed.materialTints = {{0.25f, 1, 1, 0.5f}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    rig.draw(ModelDrawForm::Glass, {}, {}, 1);
    const float* block = stagedBlock(rig.r.rig.gpu, rig.state.constants[5]);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[48], 2.0f) << "mdLook.x: the colour scale";
    EXPECT_EQ((std::array<float, 4>{block[52], block[53], block[54], block[55]}),
              (std::array<float, 4>{0.25f, 1, 1, 0.5f}))
        << "mdParams: the material's tint";
    const float* material = stagedBlock(rig.r.rig.gpu, rig.state.constants[6]);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ((std::array<float, 4>{material[0], material[1], material[2], material[3]}),
              (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(material[4], 0.5f) << "the glow the view alone does not carry";
}

TEST(D3D12ModelPrimitivesTest, EachPrimitiveDrawsWithItsMaterialBoundOnlyWhereItChanges)
{
    PrimitiveRig rig;
    // The wire form draws primitives 0, 1, 4, 5 and 6: no material, material 0 (masked, red,
    // its picture read nearest), 1 (glass), then 2 (double-sided, green) twice.
    rig.primitives[5].material = 2;
    ModelMaterialView& red = rig.materials[0];
    red.factors = {0.8f, 0.2f, 0.2f, 1};
    red.picture = 0;
    red.sampler = 2;
    red.nearest = true;
    rig.materials[2].factors = {0, 1, 0, 1};
    rig.copy->materialTextures.resize(1);
    rig.copy->materialTextures[0] = rig.r.rig.committed(4, 2);

    // Each primitive's block is filled before its material binds: the binding then in force
    // is the one the primitive before drew with.
    struct BindingFiller : ModelDrawFiller {
        void fillDraw(const ModelDrawContext& c, ModelDrawBlock&) const override
        {
            if (c.primitive > 0)
                bound->push_back(state->constants[6]);
        }
        const D3D12DrawState* state = nullptr;
        std::vector<uint64_t>* bound = nullptr;
    };
    std::vector<uint64_t> bound;
    BindingFiller filler;
    filler.state = &rig.state;
    filler.bound = &bound;
    rig.placed.filler = &filler;
    EXPECT_EQ(rig.draw(ModelDrawForm::Wire, {}, {}), (std::vector<uint32_t>{0, 1, 4, 5, 6}));
    bound.push_back(rig.state.constants[6]);
    ASSERT_EQ(bound.size(), 5u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(bound[i], bound[i + 1]) << "a new material binds its block at draw " << i + 1;
    EXPECT_EQ(bound[3], bound[4]) << "the same material keeps its block";

    struct Expected {
        std::array<float, 4> base;
        float alphaCode;
        float doubleSided;
        float baseSampler;
    };
    const Expected expected[] = {{{1, 1, 1, 1}, 0, 0, 0},
                                 {{0.8f, 0.2f, 0.2f, 1}, 1, 0, 19},
                                 {{1, 1, 1, 1}, 2, 0, 0},
                                 {{0, 1, 0, 1}, 0, 1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        const float* block = stagedBlock(rig.r.rig.gpu, bound[i]);
        ASSERT_NE(block, nullptr) << i;
        EXPECT_EQ((std::array<float, 4>{block[0], block[1], block[2], block[3]}), expected[i].base) << i;
        EXPECT_EQ(block[7], expected[i].alphaCode) << i;
        EXPECT_EQ(block[23], expected[i].doubleSided) << i;
        EXPECT_EQ(block[51], expected[i].baseSampler) << i; // slot 0's sampler code
    }
    EXPECT_EQ(rig.state.textures[90], nullptr) << "the last material has no picture";

    // The red material's picture goes to the base colour's register.
    rig.placed.filler = &rig.filler;
    rig.draw(ModelDrawForm::Glass, {}, {}, 1);
    EXPECT_EQ(rig.state.textures[90], &rig.copy->materialTextures[0]);
    for (D3D12Texture*& t : rig.state.textures)
        t = nullptr;
}

// The base colour's register takes the painted picture of the same index where the paint
// made it, and in the alternate form the material's console picture (painted too where the
// paint made that one).
TEST(D3D12ModelPrimitivesTest, ThePaintsPicturesAndTheAlternateFormChooseTheBase)
{
    PrimitiveRig rig;
    ModelMaterialView& m = rig.materials[0];
    m.picture = 0;
    m.alternatePicture = 1;
    rig.copy->materialTextures.resize(2);
    rig.copy->materialTextures[0] = rig.r.rig.committed(4, 2);
    rig.copy->materialTextures[1] = rig.r.rig.committed(2, 2);
    ModelPaintSet paint;
    paint.textures.resize(2);
    paint.textures[0] = rig.r.rig.committed(4, 2);
    paint.textures[1] = rig.r.rig.committed(2, 2);

    struct Case {
        const char* name;
        bool alternate;
        std::array<uint8_t, 2> ready;
        bool painted;
        const D3D12Texture* base;
    };
    const std::vector<D3D12Texture>& own = rig.copy->materialTextures;
    const Case cases[] = {
        {"its own picture", false, {0, 0}, false, &own[0]},
        {"the alternate form: the console's picture", true, {0, 0}, false, &own[1]},
        {"painted: the painted picture", false, {1, 0}, true, &paint.textures[0]},
        {"a painted picture not made: its own", false, {0, 1}, true, &own[0]},
        {"the alternate form of a paint that made only the first", true, {1, 0}, true, &own[1]},
        {"the alternate form, its picture painted", true, {1, 1}, true, &paint.textures[1]},
    };
    for (const Case& c : cases) {
        paint.ready = {c.ready[0], c.ready[1]};
        DrawOptions options;
        options.alternateMaterial = c.alternate;
        options.paint = c.painted ? &paint : nullptr;
        rig.state.textures[90] = nullptr;
        EXPECT_EQ(rig.draw(ModelDrawForm::Glass, options, {}, 1), std::vector<uint32_t>{1}) << c.name;
        EXPECT_EQ(rig.state.textures[90], c.base) << c.name;
        EXPECT_EQ(rig.counts.refused, 0u) << c.name << ": " << rig.counts.lastRefusal;
    }
    for (D3D12Texture*& t : rig.state.textures)
        t = nullptr;
}

} // namespace
} // namespace qv::test
