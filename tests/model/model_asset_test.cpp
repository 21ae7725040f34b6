#include "model/aircraft_description.h"
#include "model/model_asset.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// One triangle at the origin, in mesh `mesh` of the asset.
gltf::Primitive triangle(int32_t material = -1)
{
    gltf::Primitive p;
    p.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    p.indices = {0, 1, 2};
    p.material = material;
    return p;
}

gltf::Node node(const std::string& name, int32_t mesh, int32_t parent = -1)
{
    gltf::Node n;
    n.name = name;
    n.mesh = mesh;
    n.parent = parent;
    return n;
}

json::Value parse(const std::string& text)
{
    json::Value value;
    EXPECT_TRUE(json::parseText(text, value, nullptr)) << text;
    return value;
}

ModelAsset build(const gltf::Asset& asset)
{
    ModelAsset model;
    std::string reason;
    EXPECT_TRUE(buildModelAsset(asset, model, nullptr, &reason)) << reason;
    return model;
}

TEST(ModelGeometryTest, PacksNormalsAndTangents)
{
    gltf::Asset asset;
    asset.source = "m";
    gltf::Primitive p = triangle();
    p.normals = {0, 0, -1, 0, 0, 1, 1, 0, 0};
    p.tangents = {0, 0, 0, 1, 0, 0, 0, -1, 1, 0, 0, 1};
    p.colours = {2, -1, 0.5f, 1, 0, 0, 0, 0, 1, 1, 1, 1};
    asset.meshes.push_back({"", {p}, {}, {}});
    asset.nodes.push_back(node("n", 0));
    const ModelAsset model = build(asset);
    ASSERT_EQ(model.vertices.size(), 3u);
    EXPECT_EQ(model.vertices[0].normal, 0x7FFF7FFFu);
    EXPECT_EQ(model.vertices[1].normal, 0u);
    EXPECT_EQ(model.vertices[2].normal, 0x7FFFu);
    EXPECT_EQ(model.vertices[0].tangent, 0u);
    EXPECT_EQ(model.vertices[0].node, 1u << 30);
    EXPECT_EQ(model.vertices[1].node, (1u << 30) | (1u << 31));
    EXPECT_EQ(model.vertices[2].node, 0u);
    EXPECT_EQ(std::vector<uint8_t>(model.vertices[0].colour, model.vertices[0].colour + 4),
              (std::vector<uint8_t>{255, 0, 128, 255}));
}

TEST(ModelGeometryTest, LevelsGroupsAndSerials)
{
    gltf::Asset asset;
    asset.source = "m";
    asset.meshes.push_back({"", {triangle(0)}, {}, {}});
    asset.materials.resize(1);
    asset.nodes = {node("Body", 0), node("Wing_LOD1", 0, 0), node("Tip", 0, 1)};
    asset.nodes[0].children = {1};
    asset.nodes[1].children = {2};
    const ModelAsset model = build(asset);
    EXPECT_EQ(model.nodes[2].effectiveLevel, 1);
    EXPECT_EQ(model.nodes[1].levelBase, -1);
    EXPECT_EQ(model.levelCount, 2);
    EXPECT_EQ(model.trianglesPerLevel[0], 1u);
    EXPECT_EQ(model.trianglesPerLevel[1], 3u);
    EXPECT_EQ(model.trianglesPerLevel[7], 1u);
    ASSERT_EQ(model.groups.size(), 2u);
    EXPECT_EQ(model.groups[0].level, -1);
    EXPECT_EQ(model.groups[1].pieceCount, 2);
    EXPECT_EQ(model.groupsPerLevel[1], 2u);
    EXPECT_EQ(model.groupsPerLevel[2], 1u);

    const ModelAsset again = build(asset);
    EXPECT_EQ(again.serial, model.serial + 1);

    gltf::Asset points;
    points.source = "dots";
    gltf::Primitive dot = triangle();
    dot.indices.clear();
    points.meshes.push_back({"", {dot}, {}, {}});
    points.nodes.push_back(node("n", 0));
    ModelAsset empty;
    std::string reason;
    EXPECT_FALSE(buildModelAsset(points, empty, nullptr, &reason));
    EXPECT_EQ(reason, "dots: nothing to draw - no node holds a mesh with triangles");
}

TEST(ModelExtrasTest, LevelNames)
{
    const std::pair<const char*, int> cases[] = {{"Wing_LOD2", 2}, {"Wing_LOD12", 12},  {"A_LOD1_LOD3", 3},
                                                 {"Wing_LOD", -1}, {"Wing_LOD123", -1}, {"LOD", -1}};
    for (const auto& [name, level] : cases)
        EXPECT_EQ(lodLevelOfName(name, nullptr), level) << name;
    std::string base;
    EXPECT_EQ(lodLevelOfName("Wing_LOD2", &base), 2);
    EXPECT_EQ(base, "Wing");
}

TEST(ModelExtrasTest, NodeAndMaterialSentences)
{
    gltf::Asset asset;
    asset.source = "m";
    gltf::Mesh mesh{"", {triangle(0)}, {}, {"a", "b", "a"}};
    asset.meshes.push_back(mesh);
    asset.nodes = {node("Root", 0), node("Big_LOD12", -1, 0), node("Low_LOD1", -1, 0), node("Lower_LOD0", -1, 2)};
    asset.nodes[0].children = {1, 2};
    asset.nodes[2].children = {3};
    asset.nodes[0].extras = parse(
        R"({"derived_rotation": [{"target": "a", "rigid_axis": [0, 2, 0], "rigid_degrees": 30},
        {"target": "b", "hinge_m": [[1, 1, 1], [1, 1, 1]], "degrees_about_hinge": 5}],
        "emitters": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,1,2,3,4,5,6,7,8,9,10,11,12,13,14],
        "streaks": {"control": "s", "steps": 40, "records": [{"centre": [0,0,0], "fins": [[0,0,0],[0,0,0],[0,0,0]]}, {},
            {"centre": [0,"0",0], "fins": [[0,0,0],[0,0,0],[0,0,0]]}]},
        "flares": {"control": "f", "rim": [[0, 0]], "points": [[0, 0, 0]]}})");
    gltf::Material paint;
    paint.name = "Paint";
    paint.extras = parse(R"({"depth_pull": 0.25, "console": "glow", "lamps": true, "baked_tint": [1, 1, 1],
        "depth_layer": 20})");
    asset.materials.push_back(paint);
    const ModelAsset model = build(asset);
    ASSERT_EQ(model.nodes[0].derivedRotations.size(), 1u);
    EXPECT_EQ(model.nodes[0].derivedRotations[0].target, 2);
    EXPECT_EQ(model.nodes[0].derivedRotations[0].axis[1], 1.0);
    EXPECT_EQ(model.emitters.size(), 28u);
    ASSERT_EQ(model.streakSets.size(), 1u);
    EXPECT_EQ(model.streakSets[0].records.size(), 1u);
    EXPECT_EQ(model.streakSets[0].steps, 16);
    EXPECT_TRUE(model.flareSets.empty());
    EXPECT_FLOAT_EQ(model.materials[0].depthPull, 0.1f);
    EXPECT_EQ(model.materials[0].depthLayer, 15);
    const std::vector<std::string> warnings = {
        "node Root: streak record 1 wants a centre and three fins of three numbers; left out",
        "node Root: streak record 2 wants a centre and three fins of three numbers; left out",
        "node Root: its flares want a rim of two points or more, each two numbers; left out",
        "node Big_LOD12 names level 12; a model has up to 8 (0-7), so it is drawn at every level",
        "node Lower_LOD0 is level 0 inside a level 1",
        "material Paint: extras.console 'glow' is neither lit nor baked; shaded as the others",
        "material Paint: extras.baked_tint on a material that is not `baked`; left out",
        "material Paint: extras.lamps on a material that does not glow; left out",
        "material Paint: extras.depth_layer 20 is not 0-15; held to it",
        "material Paint: extras.depth_pull 0.250000 is not -0.100000 to 0.100000 metres; held to it",
    };
    EXPECT_EQ(model.warnings, warnings);
}

TEST(ModelExtrasTest, ImageUses)
{
    gltf::Asset asset;
    asset.source = "m";
    asset.meshes.push_back({"", {triangle(0)}, {}, {}});
    asset.nodes.push_back(node("n", 0));
    asset.images.resize(1);
    asset.textures = {{"", -1, 0}, {"", -1, 0}};
    gltf::Material a, b;
    a.baseColorTexture.index = 0;
    b.baseColorTexture.index = 1;
    b.occlusionTexture.index = 0;
    asset.materials = {a, b};
    const ModelAsset model = build(asset);
    ASSERT_EQ(model.imageUses.size(), 2u);
    EXPECT_EQ(model.materials[0].slotImage[0], 0);
    EXPECT_EQ(model.materials[1].slotImage[0], 0);
    EXPECT_EQ(model.materials[1].slotImage[3], 1);
    EXPECT_TRUE(model.imageUses[0].colour);
    EXPECT_FALSE(model.imageUses[1].colour);
}

TEST(ConsolePaletteTest, Agreement)
{
    struct Case {
        const char* island;
        const char* tpage;
        int words;
        const char* reason;
    };
    const Case cases[] = {
        {"[0, 0, 2, 2]", "8", 16, ""},
        {"[0, 0, 2, 2]", "100", 16, "console_palette: island, tpage and words do not agree"},
        {"[254, 0, 256, 2]", "8", 16, ""},
        {"[255, 0, 257, 2]", "8", 16, "console_palette: island, tpage and words do not agree"},
        {"[0, 0, 2, 2]", "88", 256, ""},
        {"[0, 0, 2, 2]", "8", 15, "console_palette: words is not 16 or 256 words"},
        {"[0, 0, 2]", "8", 16, "console_palette without clut, island, tpage and indices"},
        {"[0, 0, 2, 1]", "8", 16, "console_palette: indices is not the island's size"},
    };
    const gltf::DecodePng twoByTwo = [](const std::vector<uint8_t>&, const std::string&, std::vector<uint32_t>& pixels,
                                        int32_t& width, int32_t& height, std::string&) {
        pixels = {0, 1, 2, 15};
        width = height = 2;
        return true;
    };
    const gltf::ReadFile anyFile = [](const std::string&, std::vector<uint8_t>& bytes, std::string*) {
        bytes = {1};
        return true;
    };
    for (const Case& c : cases) {
        std::string words;
        for (int i = 0; i < c.words; ++i)
            words += (i ? ", " : "") + std::to_string(i % 16);
        const json::Value extras = parse(std::string(R"({"console_palette": {"clut": [0, 480], "island": )") +
                                         c.island + R"(, "tpage": ")" + c.tpage + R"(", "words": [)" + words +
                                         R"(], "indices": "i.png"}})");
        ModelAsset model;
        ModelAsset::ConsolePalette palette;
        std::string reason;
        readConsolePalette(extras, model, anyFile, twoByTwo, palette, reason);
        EXPECT_EQ(reason, c.reason) << c.island << " " << c.tpage;
        EXPECT_EQ(palette.valid, reason.empty());
        EXPECT_EQ(palette.words.empty(), !reason.empty());
    }
    ModelAsset::ConsolePalette none;
    std::string reason;
    readConsolePalette(parse("{}"), ModelAsset(), anyFile, twoByTwo, none, reason);
    EXPECT_TRUE(reason.empty());
    EXPECT_FALSE(none.valid);
}

TEST(PackageBindingTest, NamesTheModelLacks)
{
    gltf::Asset asset;
    asset.source = "m";
    asset.meshes.push_back({"", {triangle(0)}, {}, {"open"}});
    asset.meshes.push_back({"", {triangle(0)}, {}, {"shut"}});
    asset.nodes = {node("Root", -1), node("Mid", -1, 0), node("Deep", 0, 1), node("Side", 1)};
    asset.nodes[0].children = {1};
    asset.nodes[1].children = {2};
    gltf::Material glass;
    glass.name = "Glass";
    asset.materials.push_back(glass);
    ModelAsset model = build(asset);
    model.warnings = {"a note"};

    AircraftDescription d;
    d.warnings = {"aircraft.txt line 3: x", "colour_scale needs a positive number"};
    d.parts.resize(3);
    d.parts[0].node = "Root";
    d.parts[0].morph = "open";
    d.parts[1].node = "Root";
    d.parts[1].morph = "shut";
    d.parts[2].node = "Wing";
    d.drives.resize(2);
    d.drives[0].target = "Glass";
    d.drives[0].kind = AircraftDescription::Parameter;
    d.drives[0].parameter = "heat";
    d.drives[1].target = "Glass";
    d.decalLayer = "Decals";
    const std::vector<std::string> expected = {
        "aircraft.txt line 3: x",
        "aircraft.txt: colour_scale needs a positive number",
        "part Root: no mesh under it has the morph target 'shut'",
        "part Wing: the model has no node of that name",
        "drive Glass: the model has no node of that name",
        "decal_layer Decals: the model has no material of that name, and no livery stands in",
        "model: a note",
    };
    EXPECT_EQ(checkPackageBinding(&d, model), expected);
    EXPECT_EQ(checkPackageBinding(nullptr, model), (std::vector<std::string>{"model: a note"}));

    std::string reason;
    EXPECT_FALSE(model.bindDecalLayer("Glass", &reason));
    EXPECT_EQ(reason, "the decal layer: material 'Glass' has no base colour texture to lay over the paint");
    EXPECT_FALSE(model.bindDecalLayer("Paint", &reason));
    EXPECT_EQ(reason, "the decal layer: the model has no material 'Paint'");
    EXPECT_EQ(model.decalMaterial, -1);
}

TEST(ModelAssetTest, LiverySheetsKeepTheirPngUndecodedAndRefuseOtherBytes)
{
    // Only the head is read: the signature, the IHDR chunk and its size, 8 x 4 here.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                0,    0,   0,   8,   0,  0,  0,  4,  8, 6, 0, 0,  0,   7,   7,   7};
    std::vector<uint8_t> zeroWidth = png;
    zeroWidth[19] = 0;
    std::vector<uint8_t> noIhdr = png;
    noIhdr[12] = 'X';
    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Bad bads[] = {{"23 bytes", std::vector<uint8_t>(png.begin(), png.begin() + 23)},
                        {"width 0", zeroWidth},
                        {"no IHDR", noIhdr},
                        {"not PNG", std::vector<uint8_t>(40, 0x89)}};
    ModelAsset asset;
    for (const Bad& bad : bads) {
        std::string reason;
        std::vector<uint8_t> bytes = bad.bytes;
        EXPECT_FALSE(readPackageImage(asset, "red", "liveries/red.png", std::move(bytes), &reason)) << bad.name;
        EXPECT_EQ(reason, "liveries/red.png: not a PNG") << bad.name;
        EXPECT_TRUE(bytes.empty()) << bad.name << ": refused bytes are freed";
    }
    EXPECT_TRUE(asset.liverySheets.empty());

    const std::vector<uint8_t> kept = png;
    ASSERT_TRUE(readPackageImage(asset, "red", "liveries/red.png", std::move(png), nullptr));
    ASSERT_EQ(asset.liverySheets.size(), 1u);
    const ModelAsset::LiverySheet& sheet = asset.liverySheets[0];
    EXPECT_EQ(sheet.livery, "red");
    EXPECT_EQ(sheet.path, "liveries/red.png");
    EXPECT_EQ(sheet.width, 8u);
    EXPECT_EQ(sheet.height, 4u);
    EXPECT_EQ(sheet.bytes, kept);
}

} // namespace
} // namespace qv
