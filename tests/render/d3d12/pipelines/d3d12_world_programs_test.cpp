#include "render/d3d12/pipelines/d3d12_world_programs.h"

#include "render/d3d12/pipelines/d3d12_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace qv::test {
namespace {

// A maker that hands out one program record a name and fails at the names it is told,
// with "error at NAME"; it keeps what it was asked to make and under which defines.
class FakeMaker {
public:
    std::string operator()(const ProgramEntry* entries, const D3D12Program** places, size_t count,
                           const std::string* defines)
    {
        for (size_t i = 0; i < count; ++i) {
            const std::string name = entries[i].entry;
            asked.push_back(name + (defines ? " under " + *defines : ""));
            if (failing.count(name))
                return "error at " + name;
            places[i] = &made[name + (defines ? "/b" : "")];
        }
        return {};
    }
    WorldProgramMaker maker()
    {
        return [this](const ProgramEntry* e, const D3D12Program** p, size_t n, const std::string* d) {
            return (*this)(e, p, n, d);
        };
    }

    std::map<std::string, int> failing;
    std::map<std::string, D3D12Program> made;
    std::vector<std::string> asked;
};

size_t count(const std::vector<std::string>& list, const std::string& prefix)
{
    return size_t(
        std::count_if(list.begin(), list.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

TEST(D3D12WorldProgramsTest, TheFarVariantsAreNamedByTheirBits)
{
    EXPECT_EQ(farPatchName(0), "psPatchPlain");
    EXPECT_EQ(farPatchName(16), "psPatchPlainNoWater");
    EXPECT_EQ(farPatchName(1), "psPatchFar");
    EXPECT_EQ(farPatchName(2), "psPatchNoCity");
    EXPECT_EQ(farPatchName(3), "psPatchFarNoCity");
    EXPECT_EQ(farPatchName(7), "psPatchFarNoCityNoMade");
    EXPECT_EQ(farPatchName(31), "psPatchFarNoCityNoMadeNoBareNoWater");
    EXPECT_EQ(farPatchNoHolesName(0), "psPatchFarNoHoles");
    EXPECT_EQ(farPatchNoHolesName(1), "psPatchFarNoCityNoHoles");
    EXPECT_EQ(farPatchNoHolesName(15), "psPatchFarNoCityNoMadeNoBareNoWaterNoHoles");
}

TEST(D3D12WorldProgramsTest, EveryGroupIsMadeAndTheSurfacesFilled)
{
    FakeMaker fake;
    WorldPrograms p;
    EXPECT_TRUE(createWorldPrograms(p, fake.maker(), ""));
    EXPECT_TRUE(p.made);
    EXPECT_EQ(p.groundReason, "");
    EXPECT_EQ(fake.asked.size(), 18u + 3 + 5 + 1 + 1 + 32 + 16 + 5 + 2 + 6);
    EXPECT_EQ(count(fake.asked, "psBuildingShadow"), 0u) << "the buildings' shadows take no pixel program here";
    EXPECT_EQ(count(fake.asked, "psPatch"), 1u + 2 + 32 + 16) << "no second set without its defines";
    EXPECT_EQ(p.surfaces[0], &fake.made["psPatch"]);
    EXPECT_EQ(p.surfaces[3], &fake.made["psFoliageFar"]);
    EXPECT_EQ(p.surfaces[6], &fake.made["psCar"]);
    EXPECT_EQ(p.far[31], &fake.made["psPatchFarNoCityNoMadeNoBareNoWater"]);
    EXPECT_EQ(p.second[0], nullptr);

    const size_t asked = fake.asked.size();
    EXPECT_TRUE(createWorldPrograms(p, fake.maker(), ""));
    EXPECT_EQ(fake.asked.size(), asked) << "made once";
}

TEST(D3D12WorldProgramsTest, TheSecondColourSetIsMadeUnderItsDefines)
{
    FakeMaker fake;
    WorldPrograms p;
    EXPECT_TRUE(createWorldPrograms(p, fake.maker(), "WARM=1"));
    EXPECT_EQ(count(fake.asked, "psPatch under WARM=1"), 1u);
    EXPECT_EQ(p.second[0], &fake.made["psPatch/b"]);
    EXPECT_EQ(p.second[32], &fake.made["psPatchFarNoCityNoMadeNoBareNoWater/b"]);
    EXPECT_EQ(p.surfaces[0], &fake.made["psPatch"]) << "the first set's program";
}

TEST(D3D12WorldProgramsTest, AFailedGroupIsOffWithItsReasonAndOnlyTheTerrainsStopsTheGround)
{
    {
        FakeMaker fake;
        fake.failing["psPatchFarNoCity"] = 1;
        WorldPrograms p;
        EXPECT_TRUE(createWorldPrograms(p, fake.maker(), "WARM=1"));
        EXPECT_EQ(count(fake.asked, "psPatchPlain"), 1u);
        EXPECT_EQ(count(fake.asked, "psPatchFarNoCity"), 1u) << "the far group stops at its failure";
        for (const D3D12Program* id : p.far)
            EXPECT_EQ(id, nullptr);
        for (const D3D12Program* id : p.farNoHoles)
            EXPECT_EQ(id, nullptr);
        EXPECT_EQ(count(fake.asked, "psPatchFarNoHoles"), 0u) << "not attempted";
        EXPECT_EQ(count(fake.asked, "psPatch under"), 0u) << "no second set without the far patches";
        EXPECT_EQ(p.groundReason, "");
    }
    {
        FakeMaker fake;
        fake.failing["csWaveRow"] = 1;
        fake.failing["psCity"] = 1;
        fake.failing["csFoliageCount"] = 1;
        fake.failing["csForestRtInstances"] = 1;
        fake.failing["csHazeGrid"] = 1;
        fake.failing["csFarTreesSeen"] = 1;
        WorldPrograms p;
        EXPECT_TRUE(createWorldPrograms(p, fake.maker(), ""));
        EXPECT_EQ(p.farCardsReason, "the far cards' test's programs: error at csFarTreesSeen");
        EXPECT_EQ(p.farCards[0], nullptr) << "the far cards drawn untested";
        EXPECT_EQ(p.spectrumReason, "the spectrum's programs: error at csWaveRow");
        EXPECT_EQ(p.spectrum[0], nullptr) << "the group's ids all zero";
        EXPECT_EQ(p.cityReason, "the city's shaders did not compile: error at psCity");
        EXPECT_EQ(p.arenaReason, "the deterministic arena's programs: error at csFoliageCount");
        EXPECT_EQ(p.forestRtReason, "error at csForestRtInstances") << "unprefixed";
        EXPECT_EQ(p.hazeGrid, nullptr);
        EXPECT_EQ(p.surfaces[4], nullptr) << "psCity, psStruct and psCar with the city";
        EXPECT_EQ(p.surfaces[2], &fake.made["psFoliage"]);
        EXPECT_EQ(p.groundReason, "") << "the ground is still drawn";
    }
    {
        FakeMaker fake;
        fake.failing["psBuilding"] = 1;
        WorldPrograms p;
        EXPECT_FALSE(createWorldPrograms(p, fake.maker(), ""));
        EXPECT_EQ(p.groundReason, "the terrain programs: error at psBuilding");
        EXPECT_EQ(p.terrain[2], &fake.made["psPatch"]) << "the ids made before the failure stay";
        for (const D3D12Program* id : p.surfaces)
            EXPECT_EQ(id, nullptr);
        const size_t asked = fake.asked.size();
        EXPECT_FALSE(createWorldPrograms(p, fake.maker(), ""));
        EXPECT_EQ(fake.asked.size(), asked) << "a second call makes nothing";
    }
}

} // namespace
} // namespace qv::test
