#include "model/gltf_accessors.h"
#include "model/gltf_corpus.h"
#include "model/gltf_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::gltf {
namespace {

using test::MemoryDocument;

std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// One accessor over one view of the whole buffer.
std::string accessorDocument(const std::string& accessor, size_t bufferBytes, const std::string& view = "")
{
    return R"({"bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(bufferBytes) + view + R"(}],"accessors":[)" +
           accessor + "]}";
}

struct FloatCase {
    const char* what;
    std::string accessor;
    std::vector<uint8_t> buffer;
    int32_t wanted;
    float fill;
    std::vector<float> values; // when read
    std::string error;         // when refused
    std::string view = "";
};

TEST(GltfAccessorTest, FloatsFromEveryShape)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FloatCase cases[] = {
        {"VEC2 positions get z from the fill",
         R"({"bufferView":0,"componentType":5121,"count":2,"type":"VEC2"})",
         bytesOf({1, 2, 3, 4}),
         3,
         1,
         {1, 2, 1, 3, 4, 1},
         ""},
        {"normalised bytes",
         R"({"bufferView":0,"componentType":5121,"normalized":true,"count":1,"type":"VEC3"})",
         bytesOf({255, 128, 0}),
         4,
         1,
         {1, 128 / 255.0f, 0, 1},
         ""},
        {"normalised signed bytes",
         R"({"bufferView":0,"componentType":5120,"normalized":true,"count":3,"type":"SCALAR"})",
         bytesOf({0x80, 0x81, 127}),
         1,
         0,
         {-1, -1, 1},
         ""},
        {"normalised shorts",
         R"({"bufferView":0,"componentType":5122,"normalized":true,"count":2,"type":"SCALAR"})",
         bytesOf({0xFF, 0x7F, 0x00, 0x80}),
         1,
         0,
         {1, -1},
         ""},
        {"normalised unsigned ints",
         R"({"bufferView":0,"componentType":5125,"normalized":true,"count":1,"type":"SCALAR"})",
         bytesOf({0xFF, 0xFF, 0xFF, 0xFF}),
         1,
         0,
         {1},
         ""},
        {"plain unsigned shorts",
         R"({"bufferView":0,"componentType":5123,"count":1,"type":"SCALAR"})",
         bytesOf({0x34, 0x12}),
         1,
         0,
         {0x1234},
         ""},
        {"normalised floats are floats",
         R"({"bufferView":0,"componentType":5126,"normalized":true,"count":1,"type":"SCALAR"})",
         test::floatBytes({2.5f}),
         1,
         0,
         {2.5f},
         ""},
        {"a stride of 16 skips four bytes",
         R"({"bufferView":0,"componentType":5126,"count":2,"type":"VEC3"})",
         test::floatBytes({1, 2, 3, 9, 4, 5, 6}),
         3,
         0,
         {1, 2, 3, 4, 5, 6},
         "",
         R"(,"byteStride":16)"},
        {"exactly element size plus step",
         R"({"bufferView":0,"componentType":5121,"count":2,"type":"VEC2"})",
         bytesOf({1, 2, 3}),
         2,
         0,
         {1, 2, 2, 3},
         "",
         R"(,"byteStride":1)"},
        {"one byte short",
         R"({"bufferView":0,"componentType":5121,"count":2,"type":"VEC2"})",
         bytesOf({1, 2, 3}),
         2,
         0,
         {},
         "L: accessor 0 runs past the end of its buffer view"},
        {"MAT2 of bytes is four components",
         R"({"bufferView":0,"componentType":5121,"count":1,"type":"MAT2"})",
         bytesOf({1, 2, 3, 4}),
         4,
         0,
         {1, 2, 3, 4},
         ""},
        {"MAT4 of shorts",
         R"({"bufferView":0,"componentType":5123,"count":1,"type":"MAT4"})",
         bytesOf({0, 0}),
         16,
         0,
         {},
         "L: a matrix accessor that is not float"},
        {"VEC4 where three are wanted",
         R"({"bufferView":0,"componentType":5126,"count":1,"type":"VEC4"})",
         test::floatBytes({1, 2, 3, 4}),
         3,
         0,
         {},
         "L: accessor 0 has 4 components where 3 were expected"},
        {"NaN",
         R"({"bufferView":0,"componentType":5126,"count":1,"type":"SCALAR"})",
         test::floatBytes({nan}),
         1,
         0,
         {},
         "L: accessor 0 holds a value that is not finite"},
        {"signed 32-bit is not taken",
         R"({"bufferView":0,"componentType":5124,"count":1,"type":"SCALAR"})",
         bytesOf({0, 0, 0, 0}),
         1,
         0,
         {},
         "L: accessor 0 has no type, component type or count"},
        {"no count",
         R"({"bufferView":0,"componentType":5126,"type":"SCALAR"})",
         bytesOf({0, 0, 0, 0}),
         1,
         0,
         {},
         "L: accessor 0 has no type, component type or count"},
        {"count zero reads nothing",
         R"({"bufferView":0,"componentType":5126,"count":0,"type":"VEC3"})",
         {},
         3,
         0,
         {},
         ""},
        {"no view gives the fill beyond zeros",
         R"({"componentType":5126,"count":2,"type":"VEC2"})",
         {},
         3,
         7,
         {0, 0, 7, 0, 0, 7},
         ""},
        {"a view that is not a number is view 0",
         R"({"bufferView":"x","componentType":5121,"count":1,"type":"SCALAR"})",
         bytesOf({9}),
         1,
         0,
         {9},
         ""},
        {"sparse on no view",
         R"({"componentType":5126,"count":3,"type":"SCALAR","sparse":{"count":1,)"
         R"("indices":{"bufferView":0,"componentType":5121},"values":{"bufferView":0,"byteOffset":4}}})",
         bytesOf({2, 0, 0, 0, 0, 0, 0x80, 0x3F}),
         1,
         0,
         {0, 0, 1},
         ""},
        {"sparse later entry wins",
         R"({"componentType":5121,"count":2,"type":"SCALAR","sparse":{"count":2,)"
         R"("indices":{"bufferView":0,"componentType":5121},"values":{"bufferView":0,"byteOffset":2}}})",
         bytesOf({1, 1, 5, 6}),
         1,
         0,
         {0, 6},
         ""},
        {"sparse index at the count",
         R"({"componentType":5126,"count":5,"type":"SCALAR","sparse":{"count":1,)"
         R"("indices":{"bufferView":0,"componentType":5121},"values":{"bufferView":0}}})",
         bytesOf({5, 0, 0, 0}),
         1,
         0,
         {},
         "L: accessor 0's sparse block names element 5 of 5"},
        {"sparse block without values",
         R"({"componentType":5126,"count":5,"type":"SCALAR","sparse":{"count":1,)"
         R"("indices":{"bufferView":0,"componentType":5121}}})",
         bytesOf({0}),
         1,
         0,
         {},
         "L: accessor 0 has a sparse block without its count, indices or values"},
        {"sparse values with no view",
         R"({"componentType":5126,"count":5,"type":"SCALAR","sparse":{"count":1,)"
         R"("indices":{"bufferView":0,"componentType":5121},"values":{}}})",
         bytesOf({0}),
         1,
         0,
         {},
         "L: no buffer view -1"},
        {"a list too long to hold",
         R"({"componentType":5126,"count":2000000000,"type":"VEC4"})",
         {},
         4,
         0,
         {},
         "L: accessor 0 has more elements than this reader takes"},
        {"a stride that wraps round",
         R"({"bufferView":0,"componentType":5121,"count":3,"type":"SCALAR"})",
         bytesOf({1, 2, 3}),
         1,
         0,
         {},
         "L: accessor 0 runs past the end of its buffer view",
         R"(,"byteStride":9223372036854775808)"},
    };
    for (const FloatCase& c : cases) {
        MemoryDocument doc(accessorDocument(c.accessor, c.buffer.size(), c.view), {c.buffer});
        ASSERT_TRUE(doc.reader.error.empty()) << c.what << ": " << doc.reader.error;
        std::vector<float> values;
        const bool read = readAccessorFloats(doc.reader, 0, c.wanted, values, "L", c.fill);
        EXPECT_EQ(read, c.error.empty()) << c.what;
        if (read) {
            ASSERT_EQ(values.size(), c.values.size()) << c.what;
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(values[i], c.values[i], 1e-6) << c.what << " [" << i << "]";
        } else {
            EXPECT_EQ(doc.reader.error, c.error) << c.what;
        }
    }
}

TEST(GltfAccessorTest, IndicesAreCheckedAgainstTheVertices)
{
    const struct {
        const char* what;
        std::string accessor;
        std::vector<uint8_t> buffer;
        std::vector<uint32_t> indices;
        std::string error;
    } cases[] = {
        {"bytes",
         R"({"bufferView":0,"componentType":5121,"count":3,"type":"SCALAR"})",
         bytesOf({0, 1, 2}),
         {0, 1, 2},
         ""},
        {"count zero", R"({"bufferView":0,"componentType":5125,"count":0,"type":"SCALAR"})", {}, {}, ""},
        {"the vertex count itself",
         R"({"bufferView":0,"componentType":5125,"count":1,"type":"SCALAR"})",
         bytesOf({3, 0, 0, 0}),
         {},
         "indices: accessor 0 names vertex 3 of 3"},
        {"signed bytes",
         R"({"bufferView":0,"componentType":5120,"count":1,"type":"SCALAR"})",
         bytesOf({0}),
         {},
         "indices: accessor 0 is not an unsigned integer"},
        {"an empty sparse block",
         R"({"bufferView":0,"componentType":5121,"count":1,"type":"SCALAR","sparse":{}})",
         bytesOf({0}),
         {},
         "indices: accessor 0 is sparse, which this reader does not read"},
        {"short by one",
         R"({"bufferView":0,"componentType":5123,"count":2,"type":"SCALAR"})",
         bytesOf({0, 0, 1}),
         {},
         "indices: accessor 0 runs past its buffer view"},
        {"negative offset",
         R"({"bufferView":0,"byteOffset":-1,"componentType":5121,"count":1,"type":"SCALAR"})",
         bytesOf({0}),
         {},
         "indices: an accessor's offset is past the end of buffer view 0"},
    };
    for (const auto& c : cases) {
        MemoryDocument doc(accessorDocument(c.accessor, c.buffer.size()), {c.buffer});
        std::vector<uint32_t> indices;
        const bool read = readIndices(doc.reader, 0, 3, indices);
        EXPECT_EQ(read, c.error.empty()) << c.what;
        if (read)
            EXPECT_EQ(indices, c.indices) << c.what;
        else
            EXPECT_EQ(doc.reader.error, c.error) << c.what;
    }
}

TEST(GltfAccessorTest, OnlyTheFirstFailureStands)
{
    MemoryDocument doc("{}", {});
    std::vector<float> values;
    EXPECT_FALSE(readAccessorFloats(doc.reader, 3, 3, values, "NORMAL", 0));
    EXPECT_FALSE(readAccessorFloats(doc.reader, 4, 3, values, "POSITION", 0));
    EXPECT_EQ(doc.reader.error, "NORMAL: no accessor 3");
}

Material materialFrom(const std::string& json)
{
    MemoryDocument doc("{}", {});
    json::Value value;
    EXPECT_TRUE(json::parseText(json, value, nullptr)) << json;
    Material material;
    EXPECT_TRUE(readMaterial(doc.reader, value, material));
    return material;
}

TEST(GltfMaterialTest, DefaultsStandForWhatIsMissingOrOfAnotherKind)
{
    for (const char* json : {"{}", "5", "[]", R"({"pbrMetallicRoughness":3,"extensions":[],"alphaMode":5})"}) {
        const Material m = materialFrom(json);
        EXPECT_EQ(m.alphaMode, AlphaMode::Opaque) << json;
        EXPECT_FALSE(m.doubleSided) << json;
        EXPECT_EQ(m.baseColorFactor[0], 1) << json;
        EXPECT_EQ(m.metallicFactor, 1) << json;
        EXPECT_EQ(m.baseColorTexture.index, -1) << json;
        EXPECT_FLOAT_EQ(m.ior, 1.5f) << json;
    }
    const struct {
        const char* json;
        AlphaMode mode;
        float cutoff;
    } modes[] = {{R"({"alphaMode":"mask"})", AlphaMode::Opaque, 0.5f},
                 {R"({"alphaMode":"MASK"})", AlphaMode::Mask, 0.5f},
                 {R"({"alphaMode":"MASK","alphaCutoff":"0.1"})", AlphaMode::Mask, 0.5f},
                 {R"({"alphaMode":"BLEND","alphaCutoff":0.1})", AlphaMode::Blend, 0.1f}};
    for (const auto& c : modes) {
        const Material m = materialFrom(c.json);
        EXPECT_EQ(m.alphaMode, c.mode) << c.json;
        EXPECT_FLOAT_EQ(m.alphaCutoff, c.cutoff) << c.json;
    }
}

TEST(GltfMaterialTest, FactorsTakeNumbersOnly)
{
    const Material m = materialFrom(
        R"({"pbrMetallicRoughness":{"baseColorFactor":[0.5,"x",0.25]},"emissiveFactor":1})");
    EXPECT_EQ(m.baseColorFactor[0], 0.5f);
    EXPECT_EQ(m.baseColorFactor[1], 1);
    EXPECT_EQ(m.baseColorFactor[2], 0.25f);
    EXPECT_EQ(m.baseColorFactor[3], 1);
    EXPECT_EQ(m.emissiveFactor[0], 0);
}

TEST(GltfMaterialTest, PresentExtensionsSetTheirDefaults)
{
    for (const char* clearcoat : {R"({})", "1"}) {
        const Material m = materialFrom(std::string(R"({"extensions":{"KHR_materials_clearcoat":)") + clearcoat +
                                        R"(,"KHR_materials_emissive_strength":{"emissiveStrength":"x"},)"
                                        R"("KHR_materials_ior":null,"KHR_materials_specular":2}})");
        EXPECT_TRUE(m.hasClearcoat) << clearcoat;
        EXPECT_EQ(m.clearcoatFactor, 0) << clearcoat;
        EXPECT_EQ(m.clearcoatTexture.index, -1) << clearcoat;
        EXPECT_FLOAT_EQ(m.emissiveStrength, 1) << clearcoat;
        EXPECT_FLOAT_EQ(m.ior, 1.5f) << clearcoat;
        EXPECT_TRUE(m.hasSpecular) << clearcoat;
        EXPECT_FLOAT_EQ(m.specularColorFactor[0], 1) << clearcoat;
    }
}

TEST(GltfMaterialTest, TextureReferencesAndTransforms)
{
    const Material m = materialFrom(
        R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":2.9,"extensions":{"KHR_texture_transform":)"
        R"({"offset":[0.5,0.25],"scale":[3],"rotation":1.5707963267948966,"texCoord":1}}}},)"
        R"("normalTexture":{"extensions":{"KHR_texture_transform":{}}},"emissiveTexture":{"index":1,"scale":4}})");
    const TextureRef& base = m.baseColorTexture;
    EXPECT_EQ(base.index, 2);
    EXPECT_EQ(base.texCoord, 1);
    EXPECT_TRUE(base.hasTransform);
    const float rows[6] = {0, -1, 0.5f, 1, 0, 0.25f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR((&base.transform[0][0])[i], rows[i], 1e-6) << i;
    EXPECT_EQ(m.normalTexture.index, -1);
    EXPECT_TRUE(m.normalTexture.hasTransform);
    EXPECT_EQ(m.normalTexture.transform[0][0], 1);
    EXPECT_EQ(m.emissiveTexture.scale, 1); // only normal, occlusion and detail maps take a scale
}

TEST(GltfMaterialTest, BlackbodyExtras)
{
    Material m = materialFrom(R"({"extras":{"blackbody":{"kelvin":[800]}}})");
    EXPECT_TRUE(m.blackbody);
    EXPECT_EQ(m.kelvin[0], 800);
    EXPECT_EQ(m.kelvin[1], 1500);
    EXPECT_EQ(m.blackbodyStrength, 1);
    m = materialFrom(R"({"extras":{"blackbody":true}})");
    EXPECT_FALSE(m.blackbody);
    EXPECT_EQ(m.extras.kind, json::Kind::Object);
}

TEST(GltfMaterialTest, TheNineExtensions)
{
    for (const char* name : {"KHR_materials_clearcoat", "KHR_materials_transmission", "KHR_materials_iridescence",
                             "KHR_materials_anisotropy", "KHR_materials_emissive_strength", "KHR_texture_transform",
                             "KHR_materials_ior", "KHR_materials_specular", "KHR_mesh_quantization"})
        EXPECT_TRUE(extensionSupported(name)) << name;
    for (const char* name : {"", "khr_texture_transform", "KHR_materials_volume", "KHR_texture_transform "})
        EXPECT_FALSE(extensionSupported(name)) << name;
}

TEST(GltfPrimitiveTest, ModesGiveTriangles)
{
    const struct {
        int mode;
        size_t indexCount;
        std::vector<uint32_t> first; // the first two triangles
        size_t triangles;
    } cases[] = {{5, 4, {0, 1, 2, 2, 1, 3}, 2},
                 {5, 7, {0, 1, 2, 2, 1, 3}, 5},
                 {6, 7, {0, 1, 2, 0, 2, 3}, 5},
                 {5, 2, {}, 0},
                 {4, 6, {0, 1, 2, 3, 4, 5}, 2}};
    for (const auto& c : cases) {
        std::vector<uint8_t> buffer = test::floatBytes(std::vector<float>(7 * 3, 0.0f));
        for (size_t i = 0; i < c.indexCount; ++i)
            buffer.push_back(uint8_t(i));
        const std::string json =
            R"({"bufferViews":[{"buffer":0,"byteLength":84},{"buffer":0,"byteOffset":84,"byteLength":)" +
            std::to_string(c.indexCount) +
            R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":7,)"
            R"("type":"VEC3"},{"bufferView":1,"componentType":5121,"count":)" +
            std::to_string(c.indexCount) + R"(,"type":"SCALAR"}]})";
        MemoryDocument doc(json, {buffer});
        json::Value primitive;
        ASSERT_TRUE(json::parseText(
            R"({"attributes":{"POSITION":0},"indices":1,"mode":)" + std::to_string(c.mode) + "}", primitive, nullptr));
        Mesh mesh;
        ASSERT_TRUE(readPrimitive(doc.reader, primitive, mesh, 0)) << doc.reader.error;
        const std::vector<uint32_t>& got = mesh.primitives[0].indices;
        EXPECT_EQ(got.size(), c.triangles * 3) << c.mode << " " << c.indexCount;
        EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.begin() + long(std::min<size_t>(6, got.size()))), c.first);
    }
}

TEST(GltfPrimitiveTest, OtherModesBecomeNotes)
{
    for (const char* mode : {"0", "1", "3", "7", "-2"}) {
        MemoryDocument doc("{}", {});
        json::Value primitive;
        ASSERT_TRUE(json::parseText(std::string(R"({"mode":)") + mode + "}", primitive, nullptr));
        Mesh mesh;
        mesh.name = "Wing";
        EXPECT_TRUE(readPrimitive(doc.reader, primitive, mesh, 3));
        EXPECT_TRUE(mesh.primitives.empty());
        ASSERT_EQ(doc.asset.notes.size(), 1u);
        EXPECT_EQ(doc.asset.notes[0], std::string("mesh 3 (Wing) has a primitive of mode ") + mode +
                                          " (points or lines), which a model does not draw: left out");
    }
}

TEST(GltfPrimitiveTest, NoVerticesGiveZeroBounds)
{
    MemoryDocument doc(R"({"accessors":[{"componentType":5126,"count":0,"type":"VEC3"}]})", {});
    json::Value primitive;
    ASSERT_TRUE(json::parseText(R"({"attributes":{"POSITION":0},"targets":[5]})", primitive, nullptr));
    Mesh mesh;
    ASSERT_TRUE(readPrimitive(doc.reader, primitive, mesh, 0)) << doc.reader.error;
    const Primitive& p = mesh.primitives[0];
    EXPECT_TRUE(p.indices.empty());
    EXPECT_EQ(p.boundsMin[0], 0);
    EXPECT_EQ(p.boundsMax[2], 0);
    ASSERT_EQ(p.targets.size(), 1u); // an element that is not an object: a target of empty lists
    EXPECT_TRUE(p.targets[0].positions.empty());
}

TEST(GltfNormalsTest, AreaWeightedAndUpForLoneVertices)
{
    Primitive p;
    // A large triangle facing +z and a small one facing +x, sharing vertex 0; vertex 5 is in none.
    p.positions = {0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 1, 0, 0, 0, 1, 9, 9, 9};
    p.indices = {0, 1, 2, 0, 3, 4};
    makeNormals(p);
    EXPECT_TRUE(p.normalsMade);
    // Vertex 0 sums (0, 0, 16) and (1, 0, 0): the large triangle weighs sixteen times more.
    const float along = 16.0f / std::sqrt(257.0f), across = 1.0f / std::sqrt(257.0f);
    const float wanted[18] = {across, 0, along, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(p.normals[size_t(i)], wanted[i], 1e-6) << i;
}

TEST(GltfNormalsTest, TangentsNeedMatchingCoordinates)
{
    Primitive p;
    p.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    p.indices = {0, 1, 2};
    makeNormals(p);
    p.uv1 = {0, 0, 0, 1, 1, 0}; // u along y and v along x: a mirrored mapping
    makeTangents(p, 1);
    ASSERT_TRUE(p.tangentsMade);
    EXPECT_NEAR(p.tangents[0], 0, 1e-6);
    EXPECT_NEAR(p.tangents[1], 1, 1e-6);
    EXPECT_EQ(p.tangents[3], 1.0f);
    Primitive short_;
    short_.positions = p.positions;
    short_.indices = p.indices;
    short_.normals = p.normals;
    short_.uv0 = {0, 0, 1, 0};
    makeTangents(short_, 0);
    EXPECT_FALSE(short_.tangentsMade);
    EXPECT_TRUE(short_.tangents.empty());
}

} // namespace
} // namespace qv::gltf
