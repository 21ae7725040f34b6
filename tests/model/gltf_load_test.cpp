#include "model/gltf_asset.h"
#include "model/gltf_corpus.h"
#include "model/gltf_document.h"
#include "refused_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qv::gltf {
namespace {

const char kMinimal[] = R"({"asset":{"version":"2.1"},"buffers":[{"uri":"buf.bin","byteLength":3}]})";

std::string glbFile(const std::string& json, const std::vector<std::pair<uint32_t, std::string>>& chunks,
                    int64_t lengthChange = 0)
{
    std::string body;
    const auto addChunk = [&](uint32_t type, const std::string& data) {
        uint8_t head[8];
        const uint32_t length = uint32_t(data.size());
        std::memcpy(head, &length, 4);
        std::memcpy(head + 4, &type, 4);
        body.append(reinterpret_cast<const char*>(head), 8);
        body += data;
    };
    addChunk(0x4E4F534A, json);
    for (const auto& [type, data] : chunks)
        addChunk(type, data);
    const uint32_t header[3] = {0x46546C67, 2, uint32_t(int64_t(12 + body.size()) + lengthChange)};
    return std::string(reinterpret_cast<const char*>(header), 12) + body;
}

TEST(GltfLoadTest, ResourcesAreAskedForBesideTheModel)
{
    test::MemoryFiles files;
    files.files["a/b/ship.gltf"] = kMinimal;
    files.files["a/b/buf.bin"] = "xyz";
    Asset asset;
    std::string error;
    ASSERT_TRUE(load("a/b/ship.gltf", files.reader(), asset, &error, {})) << error;
    EXPECT_EQ(files.asked, (std::vector<std::string>{"a/b/ship.gltf", "a/b/buf.bin"}));
    EXPECT_EQ(asset.source, "a/b/ship.gltf");
    EXPECT_EQ(asset.scene, -1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(asset.readFile("buf.bin", bytes, nullptr)); // the kept callback reads beside the model
    EXPECT_EQ(bytes.size(), 3u);
}

TEST(GltfLoadTest, TheModelFileItselfFailingGivesTheCallbacksReason)
{
    test::MemoryFiles files;
    Asset asset;
    std::string error;
    EXPECT_FALSE(load("gone.gltf", files.reader(), asset, &error, {}, "label"));
    EXPECT_EQ(error, "no file gone.gltf");
    const ReadFile silent = [](const std::string&, std::vector<uint8_t>&, std::string*) { return false; };
    EXPECT_FALSE(load("gone.gltf", silent, asset, &error, {}, "label"));
    EXPECT_EQ(error, "cannot read label");
}

// A model's file read from its folder: a pipe, a link to a device, a folder or a huge file
// fails the load with a sentence at once, and so does a document too costly to hold.
TEST(GltfLoadTest, FilesThatAreNoModelFilesFailTheLoadWithASentence)
{
    test::TempFolder folder;
    for (const test::SpecialFile& file : test::makeSpecialFiles(folder.root(), "ship.gltf")) {
        Asset asset;
        std::string error;
        bool loaded = true;
        test::withinSeconds(file.kind, [&] { loaded = loadFile(file.path.string(), asset, &error, {}); });
        EXPECT_FALSE(loaded) << file.kind;
        EXPECT_NE(error.find(file.refusal), std::string::npos) << file.kind << ": " << error;
    }
    std::string nodes = R"({"asset":{"version":"2.0"},"nodes":[)";
    for (int i = 0; i < 1500000; ++i)
        nodes += "{},";
    const std::string path = folder.write("many.gltf", nodes + "{}]}");
    Asset asset;
    std::string error;
    EXPECT_FALSE(loadFile(path, asset, &error, {}));
    EXPECT_NE(error.find("the document needs more memory than one may take"), std::string::npos) << error;
}

TEST(GltfLoadTest, GlbChunksAreWalkedAsTheyStand)
{
    // The binary chunk's two bytes read as the x of two vertices.
    const std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":2}],)"
                             R"("bufferViews":[{"buffer":0,"byteLength":2}],)"
                             R"("accessors":[{"bufferView":0,"componentType":5121,"count":2,"type":"SCALAR"}],)"
                             R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":5}]}]})";
    const struct {
        const char* what;
        std::string file;
        std::string error; // empty: loads, and buffer 0 starts with 'a'
    } cases[] = {
        {"two BIN chunks: the first", glbFile(json, {{0x004E4942, "ab"}, {0x12345678, "zz"}, {0x004E4942, "cd"}}), ""},
        {"an empty BIN chunk, then one", glbFile(json, {{0x004E4942, ""}, {0x004E4942, "ab"}}), ""},
        {"bytes past the length ignored", glbFile(json, {{0x004E4942, "ab"}}) + "trailing", ""},
        {"no binary chunk", glbFile(json, {}), "m.glb: buffer 0 has no uri and there is no GLB binary chunk"},
        {"a length past the file", glbFile(json, {{0x004E4942, "ab"}}, 1),
         "m.glb: the GLB says it is 276 bytes and the file is 275"},
        {"a chunk past the length", glbFile(json, {{0x004E4942, "ab"}}, -1),
         "m.glb: a GLB chunk runs past the end of the file"},
        {"eleven bytes are JSON text", std::string("glTF\2\0\0\0\0\0\0", 11),
         "m.glb: JSON: an unexpected character at line 1, column 1"},
    };
    for (const auto& c : cases) {
        test::MemoryFiles files;
        files.files["m.glb"] = c.file;
        Asset asset;
        std::string error;
        const bool loaded = load("m.glb", files.reader(), asset, &error, {});
        EXPECT_EQ(loaded, c.error.empty()) << c.what;
        if (c.error.empty()) {
            ASSERT_EQ(asset.meshes.size(), 1u) << c.what;
            EXPECT_EQ(asset.meshes[0].primitives[0].positions[0], float('a')) << c.what;
        } else {
            EXPECT_EQ(error, c.error) << c.what;
        }
    }
}

TEST(GltfLoadTest, SecondBufferMayNotUseTheBinaryChunk)
{
    test::MemoryFiles files;
    files.files["m.glb"] = glbFile(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":2},{"byteLength":1}]})",
                                   {{0x004E4942, "ab"}});
    Asset asset;
    std::string error;
    EXPECT_FALSE(load("m.glb", files.reader(), asset, &error, {}));
    EXPECT_EQ(error, "m.glb: buffer 1 has no uri and there is no GLB binary chunk");
}

TEST(GltfLoadTest, DocumentHeaderAndScenes)
{
    const struct {
        std::string json;
        std::string error;
        int32_t scene;
    } cases[] = {
        {R"({"asset":{}})", "glTF version ''; this reader reads 2.x", 0},
        {R"({"asset":{"version":"2.0"},"extensionsRequired":[5]})",
         "requires the extension , which this reader does not implement (docs/AIRCRAFT.md 1 lists what it does)", 0},
        {R"({"asset":{"version":"2.0"},"extensionsUsed":["anything"],"extensionsRequired":["KHR_mesh_quantization"]})",
         "", -1},
        {R"({"asset":{"version":"2.0"},"scenes":[{},7]})", "", 0},
        {R"({"asset":{"version":"2.0"},"scenes":[{},{}],"scene":7})", "", 7},
        {R"({"asset":{"version":"2.0"},"textures":[{"source":0,"sampler":-5}],"images":[{"uri":"x.png"}]})", "", -1},
        {R"({"asset":{"version":"2.0"},"textures":[{"source":1}],"images":[{"uri":"x.png"}]})",
         "texture 0 has no image this reader can use (a source in an extension it does not implement?)", -1},
        {R"({"asset":{"version":"2.0"},"nodes":[{"children":[0]}]})", "the node tree has a cycle through node 0", 0},
        {R"({"asset":{"version":"2.0"},"nodes":[{"children":[1]},{"children":[2]},{"children":[1]}]})",
         "node 1 has two parents", 0},
        {R"({"asset":{"version":"2.0"},"nodes":[{},{"children":[2]},{"children":[1]}]})",
         "the node tree has a cycle through node 1", 0},
        {R"({"asset":{"version":"2.0"},"nodes":[{"children":[-1]}]})", "node 0 names child -1, which is not there", 0},
        {R"({"asset":{"version":"2.0"},"nodes":[{"translation":[1,2],"rotation":"x"}]})", "", -1},
    };
    for (const auto& c : cases) {
        test::MemoryFiles files;
        files.files["d.gltf"] = c.json;
        Asset asset;
        std::string error;
        const bool loaded = load("d.gltf", files.reader(), asset, &error, {});
        EXPECT_EQ(loaded, c.error.empty()) << c.json;
        if (c.error.empty()) {
            EXPECT_EQ(asset.scene, c.scene) << c.json;
        } else {
            EXPECT_EQ(error, "d.gltf: " + c.error) << c.json;
        }
    }
}

TEST(GltfLoadTest, ShortTranslationIsIgnored)
{
    test::MemoryFiles files;
    files.files["d.gltf"] = R"({"asset":{"version":"2.0"},"nodes":[{"translation":[1,2],"scale":[2,"x",4]}]})";
    Asset asset;
    ASSERT_TRUE(load("d.gltf", files.reader(), asset, nullptr, {}));
    EXPECT_EQ(asset.nodes[0].translation[0], 0);
    EXPECT_EQ(asset.nodes[0].scale[1], 0); // an element that is not a number gives 0
    EXPECT_EQ(asset.nodes[0].scale[2], 4);
}

TEST(GltfLoadTest, BufferIsCutToItsStatedLength)
{
    test::MemoryFiles files;
    files.files["d.gltf"] = R"({"asset":{"version":"2.0"},"buffers":[{"uri":"b.bin","byteLength":2}],)"
                            R"("bufferViews":[{"buffer":0,"byteLength":3}],)"
                            R"("accessors":[{"bufferView":0,"componentType":5121,"count":1,"type":"SCALAR"}],)"
                            R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})";
    files.files["b.bin"] = "abc";
    std::string error;
    Asset asset;
    EXPECT_FALSE(load("d.gltf", files.reader(), asset, &error, {}));
    EXPECT_EQ(error, "d.gltf: POSITION: buffer view 0 runs past the end of buffer 0");
}

TEST(GltfUriTest, DataUrisAndFiles)
{
    const struct {
        std::string uri;
        std::string bytes;  // when read
        std::string reason; // when refused
        std::string media;
    } cases[] = {
        {"data:application/octet-stream;base64,AAEC\r\nAw==", std::string("\0\1\2\3", 4), "",
         "application/octet-stream"},
        {"data:;base64,QUJD", "ABC", "", ""},
        {"data:x;base64,QU=JD", "A", "", "x"},
        {"data:x;base64,-_-_", "\xFB\xFF\xBF", "", "x"},
        {"data:x;base64,+/+/", "\xFB\xFF\xBF", "", "x"},
        {"data:x;base64,QU\tJD", "", "a data URI whose base64 is malformed", "x"},
        {"data:x;base64,QU*JD", "", "a data URI whose base64 is malformed", "x"},
        {"data:text/plain,QUJD", "", "a data URI that is not base64", "text/plain"},
        {"data:;base6,QUJD", "", "a data URI that is not base64", ""},
        {"data:", "", "a data URI with no data", "(untouched)"},
        {"data", "", "no file data", "(untouched)"},
        {"with%20space.bin", "spaced", "", "(untouched)"},
        {"100%.bin", "percent", "", "(untouched)"},
        {"%2e%2e/up.bin", "", "../up.bin lies outside the model's folder", "(untouched)"},
        {"/etc/passwd", "", "/etc/passwd lies outside the model's folder", "(untouched)"},
        {"C:\\secret.bin", "", "C:\\secret.bin lies outside the model's folder", "(untouched)"},
        {"a/./../b/../../c.bin", "", "a/./../b/../../c.bin lies outside the model's folder", "(untouched)"},
        {"a/../with%20space.bin", "spaced", "", "(untouched)"},
    };
    for (const auto& c : cases) {
        test::MemoryFiles files;
        files.files["with space.bin"] = "spaced";
        files.files["a/../with space.bin"] = "spaced";
        files.files["100%.bin"] = "percent";
        std::vector<uint8_t> bytes;
        std::string media = "(untouched)";
        std::string reason;
        const bool read = readUri(c.uri, files.reader(), bytes, &media, reason);
        EXPECT_EQ(read, c.reason.empty()) << c.uri;
        if (read)
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.uri;
        else
            EXPECT_EQ(reason, c.reason) << c.uri;
        EXPECT_EQ(media, c.media) << c.uri;
    }
}

TEST(GltfUriTest, DecodePercentsLeavesBrokenEscapes)
{
    EXPECT_EQ(decodePercents("a%20b%2Fc%2f"), "a b/c/");
    EXPECT_EQ(decodePercents("%zz%2"), "%zz%2");
    EXPECT_EQ(decodePercents("%"), "%");
    EXPECT_EQ(decodePercents("%%41"), "%A");
}

TEST(GltfUriTest, PngSizeReadsTheHeader)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13,
                                'I',  'H', 'D', 'R', 0,  0,  1,  2,  0, 0, 0, 3};
    int32_t width = 0, height = 0;
    ASSERT_TRUE(pngSize(png, width, height));
    EXPECT_EQ(width, 258);
    EXPECT_EQ(height, 3);
    png[23] = 0;
    EXPECT_FALSE(pngSize(png, width, height));
    png[23] = 3;
    png[12] = 'i';
    EXPECT_FALSE(pngSize(png, width, height));
    png.resize(23);
    EXPECT_FALSE(pngSize(png, width, height));
}

TEST(GltfMatrixTest, InvertMatrix4)
{
    double m[16];
    const double t[3] = {1, 2, 3}, r[4] = {0, 0, std::sin(0.3), std::cos(0.3)}, s[3] = {2, 3, 4};
    trsMatrix(m, t, r, s);
    double inverse[16];
    ASSERT_TRUE(invertMatrix4(m, inverse));
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[k * 4 + row] * inverse[column * 4 + k];
            EXPECT_NEAR(sum, row == column ? 1 : 0, 1e-12);
        }
    double zeroRow[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1}; // row 3 holds only the corner
    zeroRow[15] = 0;
    EXPECT_FALSE(invertMatrix4(zeroRow, inverse));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inverse[i], i % 5 == 0 ? 1 : 0);
}

TEST(GltfMatrixTest, TrsMatrixColumns)
{
    double m[16];
    const double t[3] = {5, 6, 7}, zero[4] = {0, 0, 0, 0}, one[3] = {1, 1, 1};
    trsMatrix(m, t, zero, one);
    const double identityMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], identityMoved[i]);
    // A quarter turn about z, unnormalised, and a scale: x goes to +y times the x scale.
    const double quarter[4] = {0, 0, 2, 2}, scale[3] = {2, 3, 4};
    trsMatrix(m, t, quarter, scale);
    EXPECT_NEAR(m[0], 0, 1e-12);
    EXPECT_NEAR(m[1], 2, 1e-12);
    EXPECT_NEAR(m[4], -3, 1e-12);
    EXPECT_NEAR(m[10], 4, 1e-12);
}

TEST(GltfMatrixTest, NodeWorldMatrixMultipliesDownTheChain)
{
    Asset asset;
    asset.nodes.resize(3);
    asset.nodes[0].translation[0] = 10;
    asset.nodes[1].parent = 0;
    asset.nodes[1].hasMatrix = true;
    asset.nodes[1].matrix[0] = 2; // a scale of 2 along x
    asset.nodes[2].parent = 1;
    asset.nodes[2].translation[0] = 1;
    double m[16];
    asset.nodeWorldMatrix(m, 2);
    EXPECT_EQ(m[0], 2);
    EXPECT_EQ(m[12], 12); // 10 + 2 * 1
    asset.nodeWorldMatrix(m, -1);
    EXPECT_EQ(m[12], 0);
    asset.nodes[0].parent = 2; // a loop ends the walk instead of running on
    asset.nodeWorldMatrix(m, 2);
    EXPECT_TRUE(std::isfinite(m[12]));
}

} // namespace
} // namespace qv::gltf
