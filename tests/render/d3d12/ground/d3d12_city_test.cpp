// The city's parts on the device: every buffer and texture of an upload record made in its
// slot with its bytes and levels, the first refused part ending the recording with its
// message, and an empty record leaving the city not ready.
#include "render/d3d12/ground/d3d12_city.h"

#include "d3d12_city_rig.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/ground/d3d12_ground_dump.h"
#include "render/pass_prep/city_upload.h"
#include "temp_folder.h"
#include "world/city/plan/city_set.h"
#include "world/stage_build/city_ground_fixture.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

TEST(D3D12CityTest, TheRecordsPartsGoIntoTheirSlotsUntilOneIsRefused)
{
    D3D12GpuRig rig(false);
    D3D12City city;

    // An empty record: nothing made, the city not ready.
    recordCity(rig.gpu, city, CityUpload{});
    EXPECT_FALSE(city.ready);
    EXPECT_EQ(city.uploads, 0u);

    CityUpload upload;
    CityUpload::Buffer cars;
    cars.slot = 7;
    cars.stride = 16;
    for (uint32_t i = 0; i < 32; ++i)
        cars.bytes.push_back(uint8_t(i * 3));
    cars.message = "the traffic's buffer was refused";
    upload.buffers.push_back(cars);
    upload.structureIndices.assign(12, 0);
    // Textures of one, two and four bytes a texel; the first with two levels.
    std::vector<uint8_t> level0(16 * 8), level1(8 * 4), pairs(4 * 4 * 2), colours(4 * 4 * 4);
    for (size_t i = 0; i < level0.size(); ++i)
        level0[i] = uint8_t(i);
    level1.assign(level1.size(), 0x55);
    pairs.assign(pairs.size(), 0x66);
    colours.assign(colours.size(), 0x77);
    const auto texture = [](uint32_t slot, uint32_t side, int32_t size, std::vector<const uint8_t*> levels) {
        CityUpload::Texture t;
        t.slot = slot;
        t.width = side;
        t.height = side / 2;
        t.texelSize = size;
        t.levels = std::move(levels);
        for (size_t l = 0; l < t.levels.size(); ++l)
            t.rowPitches.push_back(uint32_t(side >> l) * uint32_t(size));
        t.message = "the city's ground raster was refused (" + std::to_string(side) + ")";
        return t;
    };
    upload.textures.push_back(texture(4, 16, 1, {level0.data(), level1.data()}));
    upload.textures.push_back(texture(9, 4, 2, {pairs.data()}));
    upload.textures.push_back(texture(6, 4, 4, {colours.data()}));
    recordCity(rig.gpu, city, upload);
    ASSERT_TRUE(city.ready) << city.reason;
    EXPECT_EQ(city.uploads, 1u);
    EXPECT_EQ(city.structureCount, 12u);

    // The buffer's bytes, and each texture's format and levels.
    std::string error;
    D3D12HostBuffer host = rig.gpu.createReadbackBuffer(32, &error);
    ASSERT_TRUE(host.resource) << error;
    rig.gpu.copyBufferToHost(host, 0, city.slots[7], 0, 32);
    rig.gpu.finish();
    EXPECT_EQ(rig.read(host, 32), cars.bytes);
    EXPECT_EQ(city.slots[4].format, DXGI_FORMAT_R8_UNORM);
    EXPECT_EQ(city.slots[4].mipLevels, 2u);
    EXPECT_EQ(city.slots[9].format, DXGI_FORMAT_R8G8_UNORM);
    EXPECT_EQ(city.slots[6].format, DXGI_FORMAT_R8G8B8A8_UNORM);
    // A level's rows, each at a 256-byte pitch.
    const auto level = [&](D3D12Texture& texture, uint32_t subresource, uint32_t rowBytes, uint32_t rows) {
        D3D12HostBuffer copy = rig.gpu.createReadbackBuffer(256 * rows, &error);
        rig.gpu.copyTextureToHost(copy, texture, 256, subresource);
        rig.gpu.finish();
        const std::vector<uint8_t> read = rig.read(copy, 256 * rows);
        std::vector<uint8_t> out;
        for (uint32_t y = 0; y < rows; ++y)
            out.insert(out.end(), read.begin() + 256 * y, read.begin() + 256 * y + rowBytes);
        return out;
    };
    EXPECT_EQ(level(city.slots[4], 0, 16, 8), level0);
    EXPECT_EQ(level(city.slots[4], 1, 8, 4), level1);
    EXPECT_EQ(level(city.slots[9], 0, 8, 2), std::vector<uint8_t>(pairs.begin(), pairs.begin() + 16));
    EXPECT_EQ(level(city.slots[6], 0, 16, 2), std::vector<uint8_t>(colours.begin(), colours.begin() + 32));

    // A buffer the device refuses: its message, the parts after it not made, not ready.
    upload.buffers[0].stride = 24; // not a whole number of elements
    recordCity(rig.gpu, city, upload);
    EXPECT_FALSE(city.ready);
    EXPECT_EQ(city.reason, "the traffic's buffer was refused");
    EXPECT_FALSE(city.slots[7].resource);
    EXPECT_FALSE(city.slots[4].resource);
    EXPECT_EQ(city.uploads, 1u);

    // A texture refused: the buffers before it stand, the city is not ready.
    upload.buffers[0].stride = 16;
    rig.gpu.setRefusalThreshold(64);
    recordCity(rig.gpu, city, upload);
    EXPECT_FALSE(city.ready);
    EXPECT_EQ(city.reason, "the city's ground raster was refused (16)");
    EXPECT_TRUE(city.slots[7].resource);
}

// The city's part of the ground's dump: each slot holding a resource in slot order but the
// cells, a texture with every level when it has more than one, then the City block.
TEST(D3D12CityTest, TheDumpWritesEverySlotButTheCellsThenTheBlock)
{
    D3D12GpuRig rig(false);
    D3D12City city;
    CityUpload upload;
    for (const uint32_t slot : {7u, 3u}) {
        CityUpload::Buffer item;
        item.slot = slot;
        item.stride = 16;
        item.bytes.assign(32, uint8_t(slot));
        upload.buffers.push_back(item);
    }
    const std::vector<uint8_t> level0(8 * 4, 1), level1(4 * 2, 2);
    CityUpload::Texture raster;
    raster.slot = 4;
    raster.width = 8;
    raster.height = 4;
    raster.texelSize = 1;
    raster.levels = {level0.data(), level1.data()};
    raster.rowPitches = {8, 4};
    upload.textures.push_back(raster);
    recordCity(rig.gpu, city, upload);
    ASSERT_TRUE(city.ready) << city.reason;
    city.block[0] = 0x5A;
    TempFolder folder;
    GroundDump dump(rig.gpu, folder.root().string());
    city.dump(dump);
    std::vector<std::string> names;
    std::istringstream lines(dump.listing());
    for (std::string line; std::getline(lines, line);)
        names.push_back(line.substr(2, line.find(' ', 2) - 2));
    EXPECT_EQ(names, (std::vector<std::string>{"cityGround_l0", "cityGround_l1", "cityCars", "cb_city"}))
        << dump.listing();
    const auto bytes = [&](const char* name) {
        std::ifstream in(folder.root() / (std::string(name) + ".bin"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes("cityGround_l1"), level1);
    EXPECT_EQ(bytes("cityCars"), std::vector<uint8_t>(32, 7));
    ASSERT_EQ(bytes("cb_city").size(), 368u);
    EXPECT_EQ(bytes("cb_city")[0], 0x5A);
}

// A city designed and built from the ground folder with its city files, staged as the ground
// upload's city task stages it and recorded: every buffer comes back with the upload's bytes
// and every level of every texture with its source's rows.
TEST(D3D12CityTest, ADesignedCitysByteArraysAndPicturesComeBackFromTheDevice)
{
    CityFolder folder;
    ASSERT_TRUE(folder.ready);
    const GroundBuild built = buildWithCity(folder.root, 2);
    ASSERT_TRUE(built.ground && built.city) << built.error << built.cityNote;
    LoadedGround loaded;
    loaded.city = built.city.get();
    loaded.cellKinds = built.ground->cellKinds;
    loaded.roadNet = &built.design.roadNet;
    loaded.structures = &built.structures;
    loaded.meadow = &built.meadow;

    D3D12GpuRig rig(false);
    D3D12CityStaging staging;
    rig.gpu.stageCity(loaded, staging.upload, staging.buffers, staging.textures);
    const CityUpload& upload = staging.upload;
    D3D12City city;
    city.recordParts(rig.gpu, staging);
    ASSERT_TRUE(city.ready) << city.reason;
    EXPECT_EQ(city.structureCount, upload.structureIndices.size());
    EXPECT_GT(city.structureCount, 0u);
    for (const D3D12Staged& staged : staging.buffers)
        EXPECT_EQ(staged.staging.resource, nullptr) << "each staging buffer went to the fence";

    // The slots this designed city fills: the buildings, kinds, traffic, roads, net, cell
    // kinds and structures, and the ground raster; the cells are the frame's, and this
    // build gives no meadow picture, urban field or cut.
    std::vector<uint32_t> filled;
    for (uint32_t slot = 0; slot < D3D12City::kSlots; ++slot)
        if (city.slots[slot].resource)
            filled.push_back(slot);
    EXPECT_EQ(filled, (std::vector<uint32_t>{0, 1, 2, 4, 7, 8, 10, 11, 12, 13, 14}));

    std::string error;
    for (const CityUpload::Buffer& item : upload.buffers) {
        D3D12Texture& slot = city.slots[item.slot];
        ASSERT_EQ(slot.byteSize, item.bytes.size()) << D3D12City::kSlotNames[item.slot];
        D3D12HostBuffer host = rig.gpu.createReadbackBuffer(item.bytes.size(), &error);
        ASSERT_TRUE(host.resource) << error;
        rig.gpu.copyBufferToHost(host, 0, slot, 0, item.bytes.size());
        rig.gpu.finish();
        EXPECT_EQ(rig.read(host, item.bytes.size()), item.bytes) << D3D12City::kSlotNames[item.slot];
    }
    for (const CityUpload::Texture& item : upload.textures) {
        D3D12Texture& slot = city.slots[item.slot];
        ASSERT_EQ(slot.mipLevels, item.levels.size()) << D3D12City::kSlotNames[item.slot];
        const uint32_t texel = uint32_t(item.texelSize);
        for (uint32_t level = 0; level < item.levels.size(); ++level) {
            const uint32_t width = std::max(1u, item.width >> level), rows = std::max(1u, item.height >> level);
            const uint32_t pitch = (width * texel + 255) / 256 * 256;
            D3D12HostBuffer host = rig.gpu.createReadbackBuffer(uint64_t(pitch) * rows, &error);
            ASSERT_TRUE(host.resource) << error;
            rig.gpu.copyTextureToHost(host, slot, pitch, level);
            rig.gpu.finish();
            const std::vector<uint8_t> read = rig.read(host, size_t(pitch) * rows);
            bool same = true;
            for (uint32_t y = 0; y < rows && same; ++y)
                same = std::memcmp(read.data() + size_t(pitch) * y,
                                   item.levels[level] + size_t(item.rowPitches[level]) * y, width * texel) == 0;
            EXPECT_TRUE(same) << D3D12City::kSlotNames[item.slot] << " level " << level;
        }
    }
}

} // namespace
} // namespace qv::test
