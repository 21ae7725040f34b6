// The debug dumps' read-backs on the software device: the level sizes, the layer dump's
// names, the buffer reads' limits, an empty range, and a folder that is not there.
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/dxgi_adapter.h"
#include "render/d3d11/device/d3d11_dump_sink.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace qv {
namespace {

using namespace plat::gfx;

class DumpSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ref<DxgiFactory> factory = DxgiFactory::create();
        Ref<DxgiAdapter> adapter;
        ASSERT_EQ(factory->enumAdapters(0, adapter), Result::Ok);
        ASSERT_EQ(adapter->createD3d11Device(device, context), Result::Ok);
    }

    Ref<D3d11Texture2D> texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t slices)
    {
        D3d11Texture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.mipLevels = levels;
        desc.arraySize = slices;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.bindFlags = kBindShaderResource;
        Ref<D3d11Texture2D> made;
        EXPECT_EQ(device->createTexture2D(desc, nullptr, made), Result::Ok);
        return made;
    }

    Ref<D3d11Buffer> buffer(const std::vector<uint8_t>& bytes)
    {
        D3d11BufferDesc desc;
        desc.byteWidth = uint32_t(bytes.size());
        desc.bindFlags = kBindShaderResource;
        Ref<D3d11Buffer> made;
        const D3d11InitialData initial{bytes.data(), 0, 0};
        EXPECT_EQ(device->createBuffer(desc, &initial, made), Result::Ok);
        return made;
    }

    // The names and sizes of the listing lines, hashes left out.
    static std::string namesAndSizes(const std::string& report)
    {
        static const std::regex line(R"(  (\S+) +(\d+)x(\d+) +(\d+) B a texel  [0-9a-f]{16}(  \(not written\))?\n)");
        std::string out;
        for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it)
            out += (*it)[1].str() + " " + (*it)[2].str() + "x" + (*it)[3].str() + " " + (*it)[4].str() +
                   ((*it)[5].matched ? " unwritten" : "") + "\n";
        return out;
    }

    std::string fileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    Ref<D3d11Device> device;
    Ref<D3d11Context> context;
    test::TempFolder folder{"dumps"};
};

TEST_F(DumpSinkTest, TextureLevelsAndTheLayerDumpsNames)
{
    DumpSink sink{*device, *context, {}, folder.root().string()};
    const Ref<D3d11Texture2D> small = texture(8, 2, 4, 1);
    // Level 2 of 8 x 2 is 2 x 1: the height stays at 1.
    readBackModelTexture(sink, small.get(), 2, 0, 4, "level2");
    readBackReportTexture(sink, nullptr, 0, 16, "atmoT");
    readBackModelTexture(sink, nullptr, 0, 0, 4, "nothing");
    EXPECT_EQ(namesAndSizes(sink.report), "level2 2x1 4\n");
    EXPECT_NE(sink.report.find("  atmoT: none\n"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(folder / "level2.bin"), 8u);

    sink.report.clear();
    const Ref<D3d11Texture2D> array = texture(4, 4, 3, 4);
    readBackGroundLayer(sink, array.get(), 4, "base", true, true);
    std::string expected;
    for (int s = 0; s < 4; ++s)
        for (int l = 0; l < 3; ++l)
            expected += "base_s" + std::to_string(s) + "_l" + std::to_string(l) + " " + std::to_string(4 >> l) + "x" +
                        std::to_string(4 >> l) + " 4\n";
    EXPECT_EQ(namesAndSizes(sink.report), expected);

    sink.report.clear();
    const Ref<D3d11Texture2D> single = texture(4, 4, 2, 1);
    readBackGroundLayer(sink, single.get(), 2, "one", true, true);
    readBackGroundLayer(sink, array.get(), 1, "top", false, false);
    EXPECT_EQ(namesAndSizes(sink.report), "one_l0 4x4 2\none_l1 2x2 2\ntop 4x4 1\n");
}

TEST_F(DumpSinkTest, TheTexelsRowsArePackedTightly)
{
    DumpSink sink{*device, *context, {}, folder.root().string()};
    const Ref<D3d11Texture2D> picture = texture(3, 2, 1, 1);
    const uint32_t texels[6] = {0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x11121314u, 0x15161718u, 0x191A1B1Cu};
    context->updateSubresource(*picture, 0, nullptr, texels, 12, 0);
    readBackModelTexture(sink, picture.get(), 0, 0, 4, "whole");
    EXPECT_EQ(fileBytes(folder / "whole.bin"), std::string(reinterpret_cast<const char*>(texels), 24));
    // Two bytes a texel take the first six bytes of each row, not two of each texel.
    readBackModelTexture(sink, picture.get(), 0, 0, 2, "half");
    EXPECT_EQ(fileBytes(folder / "half.bin"), std::string("\x04\x03\x02\x01\x08\x07\x14\x13\x12\x11\x18\x17", 12));
}

TEST_F(DumpSinkTest, AVolumesDepthSlicesFollowOneAnother)
{
    DumpSink sink{*device, *context, {}, folder.root().string()};
    D3d11Texture3DDesc desc;
    desc.width = 2;
    desc.height = 2;
    desc.depth = 3;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.bindFlags = kBindShaderResource;
    std::vector<uint32_t> texels(12);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint32_t(i) * 0x01010101u;
    const D3d11InitialData initial{texels.data(), 8, 16};
    Ref<D3d11Texture3D> volume;
    ASSERT_EQ(device->createTexture3D(desc, &initial, volume), Result::Ok);
    readBackGroundTexture(sink, volume.get(), 4, "volume");
    EXPECT_EQ(namesAndSizes(sink.report), "volume 2x6 4\n");
    EXPECT_EQ(fileBytes(folder / "volume.bin"), std::string(reinterpret_cast<const char*>(texels.data()), 48));
}

TEST_F(DumpSinkTest, BufferReadsTheirLimitsAndAnEmptyRange)
{
    DumpSink sink{*device, *context, {}, folder.root().string()};
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    const Ref<D3d11Buffer> data = buffer(bytes);
    readBackGroundBuffer(sink, data.get(), 0, "whole");
    readBackGroundBuffer(sink, data.get(), 1000, "larger");
    readBackGroundBuffer(sink, data.get(), 16, "first16");
    EXPECT_EQ(readBackGroundArray(sink, data.get(), 60, 8, "tail"), std::vector<uint8_t>({60, 61, 62, 63}));
    EXPECT_TRUE(readBackGroundArray(sink, data.get(), 64, 8, "past").empty());
    const char block[3] = {'a', 'b', 'c'};
    dumpBytes(sink, block, 3, "cpu");
    EXPECT_EQ(namesAndSizes(sink.report),
              "whole 64x1 1\nlarger 64x1 1\nfirst16 16x1 1\ntail 4x1 1\npast 0x1 1\ncpu 3x1 1\n");
    EXPECT_EQ(fileBytes(folder / "first16.bin"), std::string(bytes.begin(), bytes.begin() + 16));
    EXPECT_EQ(fileBytes(folder / "past.bin"), "");
    // An empty dump's hash is the start value of the dumps' FNV-1a.
    EXPECT_NE(sink.report.find("past             0x1      1 B a texel  14650fb0739d0383\n"), std::string::npos)
        << sink.report;
}

TEST_F(DumpSinkTest, AFolderThatIsNotThereWritesNothing)
{
    DumpSink sink{*device, *context, {}, (folder / "not/there")};
    const Ref<D3d11Texture2D> picture = texture(2, 2, 1, 1);
    readBackModelTexture(sink, picture.get(), 0, 0, 4, "a");
    dumpBytes(sink, "x", 1, "b");
    EXPECT_EQ(namesAndSizes(sink.report), "a 2x2 4 unwritten\nb 1x1 1 unwritten\n");
}

} // namespace
} // namespace qv
