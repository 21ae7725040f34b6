#include "world/bake/ground_bake_fields.h"

#include "city_ground_fixture.h"
#include "world/bake/bake_budget.h"
#include "world/bake/bake_reader.h"
#include "world/bake/bake_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace qv {
namespace {

// The payload's bytes for a build, through a temporary file.
std::vector<uint8_t> payloadOf(const GroundBuild& build)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    BakeWriter out;
    out.start(file.get());
    EXPECT_TRUE(writeGroundBakeFields(out, build, nullptr));
    out.flush();
    std::vector<uint8_t> bytes(size_t(std::ftell(file.get())));
    std::rewind(file.get());
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    return bytes;
}

// Reads a payload back into a fresh build.
bool readPayload(const std::vector<uint8_t>& bytes, GroundBuild& build, const std::atomic<bool>* cancel = nullptr)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    BakeReader in;
    in.start(file.get(), bytes.size());
    in.setBudget(2 * bytes.size() + kBakeBudgetExtra);
    const bool read = readGroundBakeFields(in, build, cancel);
    return read && in.bytesLeft() == 0;
}

TEST(GroundBakeFields, ABuiltGroundWithItsCityReadsBackWhole)
{
    test::CityFolder folder;
    ASSERT_TRUE(folder.ready);
    const GroundBuild built = test::buildWithCity(folder.root, 2);
    ASSERT_TRUE(built.city && built.structures.built);
    ASSERT_FALSE(built.ground->placementCellRanges.empty()) << "the plots' own tree ranges";
    const std::vector<uint8_t> bytes = payloadOf(built);

    GroundBuild read;
    ASSERT_TRUE(readPayload(bytes, read));
    ASSERT_TRUE(read.ground && read.city);
    EXPECT_EQ(payloadOf(read), bytes) << "written again, the same bytes";
    EXPECT_EQ(read.ground->placementCellRanges, built.ground->placementCellRanges);
    EXPECT_EQ(read.ground->heights, built.ground->heights);
    EXPECT_TRUE(*read.city == *built.city);
    EXPECT_EQ(read.design.roadNet, built.design.roadNet);
    EXPECT_EQ(read.design.designLines, built.design.designLines);
    EXPECT_EQ(read.design.slipRoads, built.design.slipRoads);
    EXPECT_EQ(read.structures.mesh.vertices, built.structures.mesh.vertices);
    EXPECT_EQ(read.structures.chunks, built.structures.chunks);
    EXPECT_EQ(read.structures.motorway, built.structures.motorway);
    EXPECT_EQ(read.meadow.urban, built.meadow.urban);

    // Cut short anywhere, the payload is refused; a cancel stops the read.
    for (size_t keep : {size_t(0), bytes.size() / 3, bytes.size() - 1}) {
        GroundBuild cut;
        EXPECT_FALSE(readPayload(std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep), cut)) << keep;
    }
    std::atomic<bool> cancel{true};
    GroundBuild stopped;
    EXPECT_FALSE(readPayload(bytes, stopped, &cancel));
}

TEST(GroundBakeFields, ABuildWithoutACity)
{
    GroundBuild build;
    build.ground = std::make_unique<TerrainGround>();
    build.ground->heights = {1, 2, 3};
    build.ground->buildSeconds = 1.5;
    build.border.state = BorderState::noCoverMap;
    build.water.state = WaterState::noWater;
    build.cityNote = "no city";
    const std::vector<uint8_t> bytes = payloadOf(build);
    GroundBuild read;
    read.city = std::make_unique<CitySet>();
    ASSERT_TRUE(readPayload(bytes, read));
    EXPECT_FALSE(read.city) << "no city record, none kept";
    EXPECT_EQ(read.ground->buildSeconds, 1.5);
    EXPECT_EQ(read.border.state, BorderState::noCoverMap) << "the status bytes are not bools";
    EXPECT_EQ(read.water.state, WaterState::noWater);
    EXPECT_EQ(read.cityNote, "no city");
    EXPECT_EQ(payloadOf(read), bytes);
}

} // namespace
} // namespace qv
