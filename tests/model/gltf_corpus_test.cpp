#include "model/gltf_asset.h"
#include "model/gltf_corpus.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace qv::gltf {
namespace {

using test::TempFolder;

LoadOptions everyOption()
{
    LoadOptions options;
    options.readImages = true;
    options.keepEncodedImages = true;
    options.makeTangents = true;
    return options;
}

void expectFloats(const std::vector<float>& got, const std::vector<float>& wanted, const char* what)
{
    ASSERT_EQ(got.size(), wanted.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], wanted[i], 1e-6) << what << " [" << i << "]";
}

void expectRef(const TextureRef& ref, int32_t index, int32_t texCoord, float scale, const char* what)
{
    EXPECT_EQ(ref.index, index) << what;
    EXPECT_EQ(ref.texCoord, texCoord) << what;
    EXPECT_FLOAT_EQ(ref.scale, scale) << what;
}

void expectEveryMaterialField(const Material& m)
{
    EXPECT_EQ(m.name, "Everything");
    expectFloats({m.baseColorFactor, m.baseColorFactor + 4}, {0.5f, 0.25f, 0.125f, 1}, "baseColorFactor");
    expectRef(m.baseColorTexture, 0, 0, 1, "baseColorTexture");
    ASSERT_TRUE(m.baseColorTexture.hasTransform);
    // offset (0.5, 0.25), a quarter turn, scale (2, 3)
    expectFloats({&m.baseColorTexture.transform[0][0], &m.baseColorTexture.transform[0][0] + 6},
                 {0, -3, 0.5f, 2, 0, 0.25f}, "transform");
    EXPECT_FLOAT_EQ(m.metallicFactor, 0.25f);
    EXPECT_FLOAT_EQ(m.roughnessFactor, 0.75f);
    expectRef(m.metallicRoughnessTexture, 1, 0, 1, "metallicRoughnessTexture");
    expectRef(m.normalTexture, 0, 0, 0.5f, "normalTexture");
    expectRef(m.occlusionTexture, 1, 1, 0.25f, "occlusionTexture");
    expectRef(m.emissiveTexture, 0, 0, 1, "emissiveTexture");
    expectFloats({m.emissiveFactor, m.emissiveFactor + 3}, {1, 0.5f, 0.25f}, "emissiveFactor");
    EXPECT_FLOAT_EQ(m.emissiveStrength, 2.5f);
    EXPECT_EQ(m.alphaMode, AlphaMode::Mask);
    EXPECT_FLOAT_EQ(m.alphaCutoff, 0.25f);
    EXPECT_TRUE(m.doubleSided);
    EXPECT_TRUE(m.hasClearcoat);
    EXPECT_FLOAT_EQ(m.clearcoatFactor, 0.5f);
    EXPECT_FLOAT_EQ(m.clearcoatRoughnessFactor, 0.25f);
    expectRef(m.clearcoatTexture, 0, 0, 1, "clearcoatTexture");
    expectRef(m.clearcoatRoughnessTexture, 1, 0, 1, "clearcoatRoughnessTexture");
    expectRef(m.clearcoatNormalTexture, 0, 0, 0.75f, "clearcoatNormalTexture");
    EXPECT_TRUE(m.hasTransmission);
    EXPECT_FLOAT_EQ(m.transmissionFactor, 0.5f);
    expectRef(m.transmissionTexture, 1, 0, 1, "transmissionTexture");
    EXPECT_TRUE(m.hasIridescence);
    EXPECT_FLOAT_EQ(m.iridescenceFactor, 0.5f);
    EXPECT_FLOAT_EQ(m.iridescenceIor, 1.375f);
    EXPECT_FLOAT_EQ(m.iridescenceThicknessMinimum, 150);
    EXPECT_FLOAT_EQ(m.iridescenceThicknessMaximum, 450);
    expectRef(m.iridescenceTexture, 0, 0, 1, "iridescenceTexture");
    expectRef(m.iridescenceThicknessTexture, 1, 0, 1, "iridescenceThicknessTexture");
    EXPECT_FLOAT_EQ(m.ior, 1.25f);
    EXPECT_TRUE(m.hasSpecular);
    EXPECT_FLOAT_EQ(m.specularFactor, 0.5f);
    expectFloats({m.specularColorFactor, m.specularColorFactor + 3}, {0.5f, 0.25f, 1}, "specularColorFactor");
    expectRef(m.specularTexture, 0, 0, 1, "specularTexture");
    expectRef(m.specularColorTexture, 1, 0, 1, "specularColorTexture");
    EXPECT_TRUE(m.hasAnisotropy);
    EXPECT_FLOAT_EQ(m.anisotropyStrength, 0.5f);
    EXPECT_FLOAT_EQ(m.anisotropyRotation, 0.25f);
    expectRef(m.anisotropyTexture, 1, 0, 1, "anisotropyTexture");
    EXPECT_TRUE(m.blackbody);
    expectFloats({m.kelvin, m.kelvin + 2}, {800, 1200}, "kelvin");
    EXPECT_FLOAT_EQ(m.blackbodyStrength, 2);
    expectRef(m.temperatureTexture, 1, 0, 1, "temperatureTexture");
    expectRef(m.detailNormalTexture, 1, 0, 0.5f, "detailNormalTexture");
    expectRef(m.consoleTexture, 0, 0, 1, "consoleTexture");
    expectRef(m.consoleUpscale, 1, 0, 1, "consoleUpscale");
    EXPECT_EQ(m.extras.kind, json::Kind::Object);
}

const std::vector<float> kSquare = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

void expectQuadMesh(const Mesh& mesh)
{
    EXPECT_EQ(mesh.name, "Quad");
    EXPECT_EQ(mesh.weights, (std::vector<float>{0.5f, 0}));
    EXPECT_EQ(mesh.targetNames, (std::vector<std::string>{"lift", "bend"}));
    ASSERT_EQ(mesh.primitives.size(), 3u); // the lines are left out

    const Primitive& list = mesh.primitives[0];
    expectFloats(list.positions, kSquare, "positions");
    EXPECT_EQ(list.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    expectFloats(list.colours, {1, 128 / 255.0f, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1}, "colours");
    expectFloats(list.uv0, {0, 0, 1, 0, 1, 1, 0, 1}, "uv0");
    EXPECT_TRUE(list.uv1.empty());
    EXPECT_EQ(list.material, 0);
    EXPECT_TRUE(list.normalsMade);
    expectFloats(list.normals, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "made normals");
    // u runs along x and v along y, so the bitangent is +y and the handedness -1.
    EXPECT_TRUE(list.tangentsMade);
    expectFloats(list.tangents, {1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1}, "made tangents");
    ASSERT_EQ(list.targets.size(), 2u);
    expectFloats(list.targets[0].positions, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "sparse target");
    EXPECT_TRUE(list.targets[0].normals.empty());
    expectFloats(list.targets[1].normals, {0, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f}, "normal target");
    expectFloats({list.boundsMin, list.boundsMin + 3}, {0, 0, 0}, "boundsMin");
    expectFloats({list.boundsMax, list.boundsMax + 3}, {1, 1, 0}, "boundsMax");

    const Primitive& strip = mesh.primitives[1];
    EXPECT_EQ(strip.indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(strip.material, 1);
    EXPECT_FALSE(strip.tangentsMade); // its material has no texture that needs them
    // The two triangles face away from each other: their shared corners sum to nothing.
    expectFloats(strip.normals, {0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, -1}, "strip normals");

    const Primitive& fan = mesh.primitives[2];
    EXPECT_EQ(fan.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(fan.material, -1);
    EXPECT_TRUE(fan.uv0.empty());
    EXPECT_TRUE(fan.tangents.empty());
    EXPECT_EQ(fan.targets.size(), 2u);
}

struct GoodFile {
    const char* name;
    const char* mimeType;
};

class GltfCorpusTest : public testing::TestWithParam<GoodFile> {};

TEST_P(GltfCorpusTest, LoadsIntoTheExpectedAsset)
{
    const std::string path = test::corpusFolder("good") + "/" + GetParam().name;
    Asset asset;
    std::string error;
    ASSERT_TRUE(loadFile(path, asset, &error, everyOption())) << error;

    EXPECT_EQ(asset.source, path);
    EXPECT_EQ(asset.version, "2.0");
    EXPECT_EQ(asset.generator, "gltf_fixtures.py");
    EXPECT_EQ(asset.copyright, "made for the tests");
    EXPECT_EQ(asset.extensionsUsed,
              (std::vector<std::string>{"KHR_materials_clearcoat", "KHR_texture_transform", "EXT_unknown_but_used"}));
    EXPECT_EQ(asset.extensionsRequired.size(), 2u);
    EXPECT_EQ(asset.notes, (std::vector<std::string>{
                               "mesh 0 (Quad) has a primitive of mode 1 (points or lines), which a model does not "
                               "draw: left out"}));
    EXPECT_TRUE(asset.readFile);

    ASSERT_EQ(asset.scenes.size(), 1u);
    EXPECT_EQ(asset.scene, 0);
    EXPECT_EQ(asset.scenes[0].name, "Main");
    EXPECT_EQ(asset.scenes[0].nodes, (std::vector<int32_t>{0}));

    ASSERT_EQ(asset.nodes.size(), 3u);
    EXPECT_EQ(asset.findNode("Side"), 2);
    EXPECT_EQ(asset.findNode("side"), -1);
    const Node& root = asset.nodes[0];
    EXPECT_EQ(root.children, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(root.parent, -1);
    EXPECT_EQ(root.mesh, -1);
    EXPECT_EQ(root.translation[2], 3);
    const Node& body = asset.nodes[1];
    EXPECT_TRUE(body.hasMatrix);
    EXPECT_EQ(body.matrix[0], 2);
    EXPECT_EQ(body.parent, 0);
    const Node& side = asset.nodes[2];
    EXPECT_FALSE(side.hasMatrix);
    EXPECT_NEAR(side.rotation[2], 0.70710678, 1e-8);
    EXPECT_EQ(side.scale[2], 3);
    EXPECT_EQ(side.weights, (std::vector<float>{1, 0}));
    EXPECT_EQ(json::memberText(side.extras, "paint", ""), "red");

    ASSERT_EQ(asset.meshes.size(), 1u);
    expectQuadMesh(asset.meshes[0]);

    ASSERT_EQ(asset.materials.size(), 2u);
    expectEveryMaterialField(asset.materials[0]);
    EXPECT_EQ(asset.materials[1].name, "Plain");
    EXPECT_EQ(asset.materials[1].alphaMode, AlphaMode::Opaque);

    ASSERT_EQ(asset.textures.size(), 2u);
    EXPECT_EQ(asset.textures[0].name, "checks");
    EXPECT_EQ(asset.textures[0].sampler, 0);
    EXPECT_EQ(asset.textures[1].sampler, -1);
    EXPECT_EQ(asset.textures[1].source, 0);
    ASSERT_EQ(asset.samplers.size(), 1u);
    EXPECT_EQ(asset.samplers[0].magFilter, 9729);
    EXPECT_EQ(asset.samplers[0].minFilter, 9987);
    EXPECT_EQ(asset.samplers[0].wrapS, 33071);
    EXPECT_EQ(asset.samplers[0].wrapT, 10497);
    ASSERT_EQ(asset.images.size(), 1u);
    const Image& image = asset.images[0];
    EXPECT_EQ(image.name, "checks");
    EXPECT_EQ(image.mimeType, GetParam().mimeType);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    ASSERT_GE(image.bytes.size(), 24u);
    EXPECT_EQ(image.bytes[1], 'P');
    EXPECT_TRUE(image.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(ThreeWays, GltfCorpusTest,
                         testing::Values(GoodFile{"embedded.gltf", "image/png"}, GoodFile{"external.gltf", ""},
                                         GoodFile{"model.glb", "image/png"}),
                         [](const testing::TestParamInfo<GoodFile>& info) {
                             return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
                         });

TEST(GltfCorpusTest, WithoutImagesOnlyTheirNamesAreKept)
{
    Asset asset;
    std::string error;
    ASSERT_TRUE(loadFile(test::corpusFolder("good") + "/external.gltf", asset, &error, LoadOptions{})) << error;
    ASSERT_EQ(asset.images.size(), 1u);
    EXPECT_EQ(asset.images[0].uri, "tex.png");
    EXPECT_EQ(asset.images[0].width, 0);
    EXPECT_TRUE(asset.images[0].bytes.empty());
    EXPECT_TRUE(asset.meshes[0].primitives[0].tangents.empty());
}

TEST(GltfCorpusTest, DecodedImagesGoThroughTheGivenDecoder)
{
    const std::string path = test::corpusFolder("good") + "/external.gltf";
    std::vector<std::string> names;
    LoadOptions options;
    options.readImages = true;
    options.decodePng = [&](const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint32_t>& pixels,
                            int32_t& width, int32_t& height, std::string&) {
        names.push_back(name);
        EXPECT_EQ(bytes[0], 0x89);
        pixels = {1, 2};
        width = 2;
        height = 1;
        return true;
    };
    Asset asset;
    std::string error;
    ASSERT_TRUE(loadFile(path, asset, &error, options)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"tex.png"}));
    EXPECT_EQ(asset.images[0].pixels, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(asset.images[0].bytes.empty());

    options.decodePng = [](const std::vector<uint8_t>&, const std::string& name, std::vector<uint32_t>&, int32_t&,
                           int32_t&, std::string& reason) {
        reason = name + ": the image data is short";
        return false;
    };
    EXPECT_FALSE(loadFile(path, asset, &error, options));
    EXPECT_EQ(error, path + ": image 0: tex.png: the image data is short");
    options.decodePng = nullptr;
    EXPECT_FALSE(loadFile(path, asset, &error, options));
    EXPECT_EQ(error, path + ": image 0: no PNG decoder was given to the load");
}

TEST(GltfCorpusTest, AnExternalImageThatIsMissingBecomesANote)
{
    TempFolder temp;
    test::copyCorpus("good", temp.path("corpus"));
    std::filesystem::remove(temp.path("corpus/tex.png"));
    Asset asset;
    std::string error;
    ASSERT_TRUE(loadFile(temp.path("corpus/external.gltf"), asset, &error, everyOption())) << error;
    ASSERT_EQ(asset.notes.size(), 2u);
    EXPECT_EQ(asset.notes[0],
              "image 0 (tex.png): cannot read " + temp.path("corpus/tex.png") + "; its slots are drawn without it");
    EXPECT_TRUE(asset.images[0].bytes.empty());
}

struct Broken {
    const char* file;
    std::string words; // after the file's path; {folder} stands for the corpus folder
};

class GltfBrokenTest : public testing::TestWithParam<Broken> {};

TEST_P(GltfBrokenTest, RefusesWithItsSentence)
{
    const std::string folder = test::corpusFolder("broken");
    std::string words = GetParam().words;
    if (const size_t at = words.find("{folder}"); at != std::string::npos)
        words.replace(at, 8, folder);
    if (const size_t at = words.find("{size}"); at != std::string::npos) {
        const auto size = std::filesystem::file_size(folder + "/base.bin");
        words.replace(at, 6, std::to_string(size) + " bytes where it says " + std::to_string(size + 1));
    }
    if (const size_t at = words.find("{glb}"); at != std::string::npos) {
        const auto size = std::filesystem::file_size(folder + "/" + GetParam().file);
        words.replace(at, 5, std::to_string(size + 1) + " bytes and the file is " + std::to_string(size));
    }
    const std::string path = folder + "/" + GetParam().file;
    Asset asset;
    std::string error;
    EXPECT_FALSE(loadFile(path, asset, &error, everyOption()));
    EXPECT_EQ(error, path + words);
}

INSTANTIATE_TEST_SUITE_P(
    Container, GltfBrokenTest,
    testing::Values(Broken{"empty.gltf", ": JSON: the document ends where a value was expected at line 1, column 1"},
                    Broken{"glb_version.glb", ": GLB version 1; this reader reads 2"},
                    Broken{"glb_longer.glb", ": the GLB says it is {glb}"},
                    Broken{"glb_header_only.glb", ": a GLB with no JSON chunk"},
                    Broken{"glb_binary_first.glb", ": the first GLB chunk is not JSON"},
                    Broken{"glb_chunk_past.glb", ": a GLB chunk runs past the end of the file"},
                    Broken{"glb_empty_json.glb", ": a GLB with no JSON chunk"}));

INSTANTIATE_TEST_SUITE_P(
    Document, GltfBrokenTest,
    testing::Values(
        Broken{"not_object.gltf", ": the document is not a JSON object"},
        Broken{"no_asset.gltf", ": no `asset` object, so not glTF"},
        Broken{"version_one.gltf", ": glTF version '1.0'; this reader reads 2.x"},
        Broken{"required_unknown.gltf", ": requires the extension KHR_draco_mesh_compression, which this reader does "
                                        "not implement (docs/AIRCRAFT.md 1 lists what it does)"},
        Broken{"buffer_missing_file.gltf", ": buffer 0: cannot read {folder}/missing.bin"},
        Broken{"buffer_outside.gltf", ": buffer 0: sub/../../outside.bin lies outside the model's folder"},
        Broken{"buffer_no_uri.gltf", ": buffer 0 has no uri and there is no GLB binary chunk"},
        Broken{"buffer_short.gltf", ": buffer 0 (base.bin) is {size}"},
        Broken{"data_no_comma.gltf", ": buffer 0: a data URI with no data"},
        Broken{"data_not_base64.gltf", ": buffer 0: a data URI that is not base64"},
        Broken{"image_bad_base64.gltf", ": image 0: a data URI whose base64 is malformed"},
        Broken{"image_neither.gltf", ": image 0 has neither a uri nor a buffer view"},
        Broken{"image_jpeg.gltf",
               ": image 0 (photo.jpg) is a JPEG; this reader reads PNG textures only (docs/AIRCRAFT.md 2)"},
        Broken{"image_not_png.gltf",
               ": image 0 (picture.bmp) is not a PNG; this reader reads PNG textures only (docs/AIRCRAFT.md 2)"},
        Broken{"image_no_header.gltf", ": image 0 (cut.png): no PNG header"},
        Broken{"texture_no_source.gltf",
               ": texture 1 has no image this reader can use (a source in an extension it does not implement?)"},
        Broken{"texture_sampler.gltf", ": texture 1 names sampler 3, which is not there"},
        Broken{"material_texture.gltf", ": material 0 (Everything) names texture 2, which is not there"},
        Broken{"mesh_no_primitives.gltf", ": mesh 0 has no primitives"},
        Broken{"mesh_targets_differ.gltf", ": mesh 0's primitives have different numbers of morph targets"},
        Broken{"mesh_material.gltf", ": mesh 0 names material 5, which is not there"},
        Broken{"node_mesh.gltf", ": node 1 names mesh 4, which is not there"},
        Broken{"node_matrix.gltf", ": node 1 has a matrix of 9 numbers"},
        Broken{"node_child.gltf", ": node 0 names child 7, which is not there"},
        Broken{"two_parents.gltf", ": node 1 has two parents"},
        Broken{"cycle.gltf", ": the node tree has a cycle through node 0"},
        Broken{"scene_node.gltf", ": scene 0 names node 5, which is not there"},
        Broken{"view_missing.gltf", ": POSITION: no buffer view 12"},
        Broken{"view_no_buffer.gltf", ": POSITION: buffer view 0 names no buffer"},
        Broken{"view_past.gltf", ": POSITION: buffer view 0 runs past the end of buffer 0"},
        Broken{"view_offset.gltf", ": POSITION: an accessor's offset is past the end of buffer view 0"},
        Broken{"view_negative_offset.gltf", ": POSITION: an accessor's offset is past the end of buffer view 0"}));

INSTANTIATE_TEST_SUITE_P(
    Accessors, GltfBrokenTest,
    testing::Values(Broken{"accessor_missing.gltf", ": POSITION: no accessor 40"},
                    Broken{"accessor_no_type.gltf", ": POSITION: accessor 0 has no type, component type or count"},
                    Broken{"accessor_components.gltf", ": NORMAL: accessor 7 has 4 components where 3 were expected"},
                    Broken{"accessor_past.gltf", ": POSITION: accessor 0 runs past the end of its buffer view"},
                    Broken{"accessor_not_finite.gltf", ": POSITION: accessor 0 holds a value that is not finite"},
                    Broken{"sparse_incomplete.gltf",
                           ": POSITION: accessor 5 has a sparse block without its count, indices or values"},
                    Broken{"sparse_index_type.gltf",
                           ": POSITION: accessor 5's sparse indices are not unsigned integers"},
                    Broken{"sparse_past.gltf", ": POSITION: accessor 5's sparse block runs past its buffer views"},
                    Broken{"sparse_names.gltf", ": POSITION: accessor 5's sparse block names element 4 of 4"},
                    Broken{"indices_missing.gltf", ": indices: no accessor 30"},
                    Broken{"indices_sparse.gltf", ": indices: accessor 1 is sparse, which this reader does not read"},
                    Broken{"indices_signed.gltf", ": indices: accessor 1 is not an unsigned integer"},
                    Broken{"indices_vector.gltf", ": indices: accessor 1 is not SCALAR"},
                    Broken{"indices_no_count.gltf", ": indices: accessor 1 has no count"},
                    Broken{"indices_no_view.gltf", ": indices: accessor 1 has no buffer view"},
                    Broken{"indices_past.gltf", ": indices: accessor 1 runs past its buffer view"},
                    Broken{"indices_vertex.gltf", ": indices: accessor 1 names vertex 9 of 4"}));

INSTANTIATE_TEST_SUITE_P(
    Primitives, GltfBrokenTest,
    testing::Values(Broken{"primitive_no_attributes.gltf", ": mesh 0: a primitive with no attributes"},
                    Broken{"primitive_no_position.gltf", ": mesh 0: a primitive with no POSITION"},
                    Broken{"primitive_uv_count.gltf", ": TEXCOORD_0 has a different vertex count from POSITION"},
                    Broken{"primitive_list_of_four.gltf",
                           ": mesh 0: a triangle list whose index count is not a multiple of three"},
                    Broken{"target_count.gltf", ": morph target NORMAL has a different vertex count from POSITION"}));

} // namespace
} // namespace qv::gltf
