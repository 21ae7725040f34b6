#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/gpu.h"
#include "console/gpu_trace.h"
#include "gpu_stream.h"

namespace {

using qv::test::at;
using qv::test::sendGp0;

// Little-endian bytes of whitespace-separated hexadecimal words.
std::string wordBytes(const std::string& hex)
{
    std::istringstream in(hex);
    std::string bytes;
    std::string token;
    while (in >> token) {
        const uint32_t word = uint32_t(std::stoul(token, nullptr, 16));
        for (int i = 0; i < 4; ++i)
            bytes += char((word >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class GpuTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("gpu_trace_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::unique_ptr<qv::Gpu> unit = std::make_unique<qv::Gpu>();
    qv::Gpu& gpu = *unit;
};

// Up to the initial state's video memory: magic, version, serial, region, the recorder's
// note, the release note.
constexpr const char* goldenHead = R"(
06000001 00000002
10000002 4e4b4e55 004e574f
11000001 004c4150
1200000b 61657243 20646574 51207962 20564155 646c6556 67206e61 74207570 65636172 63657220 6564726f 00002e72
12000005 56415551 6c657220 65736165 322e313d 00000000
00040003 a0000000 00000000 00000000
)";

// After video memory: the display, the drawing environment, the end of the initial
// state, then the session.
constexpr const char* goldenTail = R"(
01000001 03000000
01000001 05000000
01000001 06c60260
01000001 0703fc10
01000001 09000000
01000001 08000008
00000006 e1000000 e2000000 e3000000 e407ffff e5000000 e6000000
05000000
00000004 e1000200 600000ff 00000000 00010001
01000001 05000c0a
00000003 c0000000 00000000 00010003
03000001 00000002
02000002 00089d00 00000000
02000002 00113a00 00000000
)";

TEST_F(GpuTraceTest, ShortSessionWritesTheGoldenBytes)
{
    gpu.vram.at(0, 0) = 0x1111;
    gpu.vram.at(1, 0) = 0x2222;
    gpu.vram.at(1023, 511) = 0x7FFF;
    gpu.writeGp1(0x03000000);
    gpu.writeGp1(0x08000008);
    const std::filesystem::path path = folder / "session.psxgpu";
    std::string reason;
    ASSERT_TRUE(gpu.startTrace(path, reason, "", "1.2")) << reason;

    sendGp0(gpu, {0xE1000200, 0x600000FF, at(0, 0), 0x00010001});
    gpu.writeGp1(0x04000002);
    gpu.writeGp1(0x05000000 | 3 << 10 | 10);
    gpu.writeGp1(0x10000007);
    sendGp0(gpu, {0xC0000000, at(0, 0), 0x00010003});
    gpu.vblank();
    gpu.vblank();
    gpu.stopTrace();
    EXPECT_EQ(gpu.trace(), nullptr);

    std::string vramWords(4 * 262144, '\0');
    vramWords.replace(0, 4, wordBytes("22221111"));
    vramWords.replace(vramWords.size() - 4, 4, wordBytes("7fff0000"));
    const std::string expected = std::string("PSXGPUDUMPv1\0\0", 14) + wordBytes(goldenHead) + vramWords +
                                 wordBytes(goldenTail);
    const std::string written = fileBytes(path);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

TEST_F(GpuTraceTest, NoReleaseMeansNoSecondNote)
{
    const std::filesystem::path path = folder / "plain.psxgpu";
    std::string reason;
    ASSERT_TRUE(gpu.startTrace(path, reason, "SLES-01234", ""));
    EXPECT_EQ(gpu.trace()->frameMarks(), 0u);
    gpu.stopTrace();
    const std::string bytes = fileBytes(path);
    // Serial: 10 bytes in 3 words; region NTSC in 2; then the note, then the state block.
    const std::string head = wordBytes(
        "06000001 00000002 10000003 53454c53 3231302d 00003433 11000002 4353544e 00000000");
    EXPECT_EQ(bytes.substr(14, head.size()), head);
    EXPECT_EQ(bytes.substr(14 + head.size() + 48, 4), wordBytes("00040003"));
}

TEST_F(GpuTraceTest, StartMidCommandIsRefused)
{
    sendGp0(gpu, {0xA0000000, 0, 0x00010004, 0});
    std::string reason;
    const std::filesystem::path path = folder / "refused.psxgpu";
    EXPECT_FALSE(gpu.startTrace(path, reason, "", ""));
    EXPECT_EQ(reason, "GPU is mid-command; start the trace at a frame boundary");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(gpu.trace(), nullptr);
}

TEST_F(GpuTraceTest, UncreatableFileIsReported)
{
    std::string reason;
    const std::filesystem::path path = folder / "missing" / "x.psxgpu";
    EXPECT_FALSE(gpu.startTrace(path, reason, "", ""));
    EXPECT_EQ(reason, "cannot create " + path.string());
}

TEST_F(GpuTraceTest, FailedWritesQuietTheTraceAndTheRunGoesOn)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    std::string reason;
    ::testing::internal::CaptureStderr();
    // The magic fits in the file's buffer; the video memory after it does not.
    ASSERT_TRUE(gpu.startTrace("/dev/full", reason, "", ""));
    EXPECT_TRUE(gpu.trace()->failed());
    sendGp0(gpu, {0x600000FF, at(0, 0), 0x00010001});
    gpu.vblank();
    EXPECT_EQ(gpu.trace()->frameMarks(), 1u);
    gpu.stopTrace();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "gpu trace: write failed on /dev/full\n");
    EXPECT_EQ(gpu.vram.at(0, 0), 0x001F);
}

TEST_F(GpuTraceTest, LongRunsSplitIntoChunksAndCountWords)
{
    const std::filesystem::path path = folder / "words.psxgpu";
    qv::GpuTrace trace;
    std::string reason;
    ASSERT_TRUE(trace.begin(path, "", false, reason, ""));
    const uint64_t before = trace.wordsWritten();
    std::vector<uint32_t> run(qv::GpuTrace::maxChunkWords + 2, 0xABCDEF01);
    trace.writeBlock(run.data(), run.size());
    for (int i = 0; i < 3; ++i)
        trace.bufferGp0(uint32_t(i));
    trace.writeGp1(0x05000000);
    trace.close();
    EXPECT_EQ(trace.wordsWritten() - before, run.size() + 3 + 1);
    const std::string bytes = fileBytes(path);
    const std::size_t start = bytes.size() - 4 * (1 + qv::GpuTrace::maxChunkWords + 1 + 2 + 1 + 3 + 2);
    EXPECT_EQ(bytes.substr(start, 4), wordBytes("00ffffff"));
    const std::size_t second = start + 4 * (1 + qv::GpuTrace::maxChunkWords);
    EXPECT_EQ(bytes.substr(second, 12), wordBytes("00000002 abcdef01 abcdef01"));
    EXPECT_EQ(bytes.substr(second + 12), wordBytes("00000003 00000000 00000001 00000002 01000001 05000000"));
}

} // namespace
