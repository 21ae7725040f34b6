#include "render/shaders/shader_cache.h"
#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_defines.h"
#include "render/shaders/shader_sources.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<fs::path> cacheFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(folder))
        files.push_back(item.path());
    return files;
}

TEST(ShaderDigestTest, KnownValues)
{
    uint64_t lanes[2] = {0xcbf29ce484222325ull, 0x9e3779b97f4a7c15ull};
    hash128Update(lanes, "abc", 3);
    EXPECT_EQ(lanes[0], 0xe71fa2190541574bull);
    EXPECT_EQ(lanes[1], 0xab29f56a5b42c470ull);
    ShaderDigest digest;
    digest.addWord("abc", 3);
    EXPECT_EQ(digest.lanes[0], 0xc11ab6d2519bc2b2ull);
    EXPECT_EQ(digest.lanes[1], 0x190143ec0c328e49ull);
}

TEST(ShaderCacheTest, FileNameAndKeyFields)
{
    const std::string source = "float4 ps():SV_Target{return 0;}";
    ShaderRequest request{"c", "ps", "ps_5_0", 0x8000, source.data(), source.size()};
    const ShaderDigest key = shaderRequestDigest(request);
    const std::string name = shaderCacheFile(request, key);
    EXPECT_EQ(name.size(), std::string("ps-ps_5_0-").size() + 32 + std::string(".shader").size());
    EXPECT_EQ(name.rfind("ps-ps_5_0-", 0), 0u);
    // Every field enters the key.
    for (int field = 0; field < 5; ++field) {
        ShaderRequest other = request;
        if (field == 0)
            other.compiler = "d";
        if (field == 1)
            other.entry = "vs";
        if (field == 2)
            other.target = "ps_5_1";
        if (field == 3)
            other.flags = 0xA001;
        if (field == 4)
            other.sourceSize -= 1;
        EXPECT_NE(shaderRequestDigest(other).lanes[0], key.lanes[0]) << field;
    }
}

TEST(ShaderCacheTest, ReaderRejectsUnsoundFiles)
{
    test::TempFolder folder;
    const std::string source = "text";
    ShaderRequest request{"c", "ps", "ps_5_0", 0, source.data(), source.size()};
    const std::vector<uint8_t> code = {1, 2, 3, 4, 5};
    ASSERT_TRUE(writeShaderCacheEntry(folder.root(), request, code.data(), code.size()));
    const fs::path path = folder.root() / shaderCacheFile(request, shaderRequestDigest(request));
    const std::vector<uint8_t> sound = fileBytes(path);
    ASSERT_EQ(sound.size(), 53u);
    EXPECT_EQ(std::string(sound.begin(), sound.begin() + 8), "QVSHADE2");

    CompileResult result;
    bool rejected = true;
    ASSERT_TRUE(readShaderCacheEntry(folder.root(), request, result, &rejected));
    EXPECT_FALSE(rejected);
    EXPECT_EQ(result.code, code);

    struct Case {
        const char* what;
        size_t at; // byte changed, or the size the file is cut to
        bool cut;
    };
    const Case cases[] = {{"magic", 0, false},       {"key lane 0", 8, false}, {"key lane 1", 20, false},
                          {"code size", 24, false},  {"code hash", 40, false}, {"code byte", 50, false},
                          {"header only", 48, true}, {"short code", 51, true}, {"empty", 0, true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = sound;
        if (c.cut)
            bytes.resize(c.at);
        else
            bytes[c.at] ^= 0x40;
        writeBytes(path, bytes);
        EXPECT_FALSE(readShaderCacheEntry(folder.root(), request, result, &rejected)) << c.what;
        EXPECT_TRUE(rejected) << c.what;
        EXPECT_TRUE(result.code.empty()) << c.what;
    }
    fs::remove(path);
    EXPECT_FALSE(readShaderCacheEntry(folder.root(), request, result, &rejected));
    EXPECT_FALSE(rejected);
}

TEST(ShaderCacheTest, ColdWarmAndReplaced)
{
    test::TempFolder folder;
    const std::string& source = buildShaderSources(4);
    const CompileResult cold = compileShaderCached(folder.root(), source, "ps", "ps_5_0", 0x8000);
    ASSERT_TRUE(cold.ok) << cold.error;
    EXPECT_FALSE(cold.fromStore);
    EXPECT_TRUE(cold.stored);
    EXPECT_FALSE(cold.replaced);
    ASSERT_EQ(cacheFiles(folder.root()).size(), 1u);

    const CompileResult warm = compileShaderCached(folder.root(), source, "ps", "ps_5_0", 0x8000);
    ASSERT_TRUE(warm.ok);
    EXPECT_TRUE(warm.fromStore);
    EXPECT_FALSE(warm.stored);
    EXPECT_EQ(warm.code, cold.code);

    const fs::path path = cacheFiles(folder.root())[0];
    std::vector<uint8_t> bytes = fileBytes(path);
    bytes.back() ^= 1;
    writeBytes(path, bytes);
    const CompileResult again = compileShaderCached(folder.root(), source, "ps", "ps_5_0", 0x8000);
    ASSERT_TRUE(again.ok);
    EXPECT_FALSE(again.fromStore);
    EXPECT_TRUE(again.replaced);
    EXPECT_TRUE(again.stored);
    EXPECT_EQ(fileBytes(path).back(), uint8_t(bytes.back() ^ 1));
}

// A link put at a program's name is replaced by the program, never written through; without
// a cache folder nothing is read or written.
TEST(ShaderCacheTest, ALinkAtTheNameIsReplacedAndNoFolderKeepsNothing)
{
    test::TempFolder folder;
    const std::string source = "text";
    const ShaderRequest request{"c", "ps", "ps_5_0", 0, source.data(), source.size()};
    const fs::path outside = folder.root() / "outside";
    writeBytes(outside, {7});
    const fs::path cache = folder.root() / "cache";
    fs::create_directories(cache);
    const fs::path path = cache / shaderCacheFile(request, shaderRequestDigest(request));
    fs::create_symlink(outside, path);
    const std::vector<uint8_t> code = {1, 2, 3, 4};
    ASSERT_TRUE(writeShaderCacheEntry(cache, request, code.data(), code.size()));
    EXPECT_EQ(fileBytes(outside), std::vector<uint8_t>{7});
    EXPECT_FALSE(fs::is_symlink(path));
    CompileResult result;
    ASSERT_TRUE(readShaderCacheEntry(cache, request, result, nullptr));
    EXPECT_EQ(result.code, code);

    EXPECT_FALSE(writeShaderCacheEntry({}, request, code.data(), code.size()));
    EXPECT_FALSE(readShaderCacheEntry({}, request, result, nullptr));
}

TEST(ShaderCacheTest, CommonDefinesEnterTheKey)
{
    test::TempFolder folder;
    const std::string& source = buildShaderSources(4);
    ASSERT_TRUE(compileShaderCached(folder.root(), source, "ps", "ps_5_0", 0x8000).ok);
    const CompileResult withDefine = compileShaderCached(folder.root(), source, "ps", "ps_5_0", 0x8000,
                                                         commonDefines("QV_EXPERIMENT"));
    EXPECT_TRUE(withDefine.ok);
    EXPECT_FALSE(withDefine.fromStore);
    EXPECT_EQ(cacheFiles(folder.root()).size(), 2u);
}

TEST(ShaderCacheTest, CompileFailureLeavesNoFile)
{
    test::TempFolder folder;
    const CompileResult result = compileShaderCached(folder.root(), "float4 ps() : SV_Target { return x; }", "ps",
                                                     "ps_5_0", 0x8000);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(result.code.empty());
    EXPECT_FALSE(fs::exists(folder.root()) && !fs::is_empty(folder.root()));
}

// Two processes writing the same entry at once leave one whole file and no temporary ones.
TEST(ShaderCacheTest, ParallelWritersLeaveAWholeFile)
{
    test::TempFolder folder;
    const std::string source = "shared text";
    ShaderRequest request{"c", "ps", "ps_5_0", 0, source.data(), source.size()};
    std::vector<uint8_t> code(1 << 20);
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = uint8_t(i * 7);
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool all = true;
            for (int round = 0; round < 20; ++round)
                all = writeShaderCacheEntry(folder.root(), request, code.data(), code.size()) && all;
            _exit(all ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CompileResult result;
    bool rejected = false;
    ASSERT_TRUE(readShaderCacheEntry(folder.root(), request, result, &rejected));
    EXPECT_EQ(result.code, code);
    EXPECT_EQ(cacheFiles(folder.root()).size(), 1u);
}

} // namespace
} // namespace qv
