#include "render/d3d12/model/d3d12_model_programs.h"

#include "render/d3d12/pipelines/d3d12_program.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/shaders/shader_sources.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// Makes a program record for every row asked, except the one entry (at the one profile,
// when given) it is told to refuse, the compiler's way or the program list's.
struct FakeMaker {
    std::string refuse;
    const char* refuseProfile = nullptr;
    bool refuseByList = false;
    uint32_t targetOutputs = 1;
    std::vector<std::string> asked; // "entry/profile/dxil"
    std::deque<D3D12Program> made;

    D3D12ModelPrograms::Maker maker()
    {
        return [this](const ModelProgramRow& row, const char* profile, bool dxil, const D3D12Program*& out,
                      bool& refusedByList) -> std::string {
            asked.push_back(std::string(row.entry) + "/" + profile + (dxil ? "/dxil" : "/dxbc"));
            out = nullptr;
            refusedByList = false;
            if (refuse == row.entry && (!refuseProfile || std::string(refuseProfile) == profile)) {
                refusedByList = refuseByList;
                return refuseByList ? "an SRV above t127" : "shader " + refuse + ": no such entry";
            }
            made.emplace_back();
            made.back().id = uint32_t(made.size());
            made.back().targetOutputs = targetOutputs;
            out = &made.back();
            return {};
        };
    }
};

MicromapAsk everythingAsks()
{
    MicromapAsk ask;
    ask.raytracingTier = D3D12_RAYTRACING_TIER_1_2;
    ask.shaderModel = 0x69;
    ask.dxcVersion = "dxcompiler 1.9";
    ask.worldHasForest = true;
    ask.nearForestTraced = true;
    return ask;
}

TEST(D3D12ModelProgramsTest, GroupsAreTheModelAndRayGroups)
{
    EXPECT_STREQ(programGroupName(kModelProgramGroup), "model");
    EXPECT_STREQ(programGroupName(kRayProgramGroup), "rt");
}

TEST(D3D12ModelProgramsTest, AFailureAtTheTwentiethProgramEndsTheSetOnceAndIsPrinted)
{
    FakeMaker fake;
    fake.refuse = "psPhotoOver"; // row 20
    D3D12ModelPrograms programs;
    testing::internal::CaptureStdout();
    programs.createModelPrograms(fake.maker(), true, everythingAsks());
    programs.createModelPrograms(fake.maker(), true, everythingAsks());
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed, "d3d12: the model pass cannot start: shader psPhotoOver: no such entry\n");
    EXPECT_EQ(fake.asked.size(), 21u); // rows 0 to 20, once
    for (size_t i = 0; i < D3D12ModelPrograms::modelCount; ++i)
        EXPECT_EQ(programs.model(i) != nullptr, i < 20) << i;
    EXPECT_EQ(programs.failure(), "shader psPhotoOver: no such entry");
    EXPECT_EQ(programs.micromapReason(), "the model pass did not start");
    EXPECT_FALSE(programs.micromapsMade());
    EXPECT_EQ(programs.guideSource(), nullptr);
}

TEST(D3D12ModelProgramsTest, ARefusedRegistrationNamesTheProgram)
{
    FakeMaker fake;
    fake.refuse = "psPhotoOver";
    fake.refuseByList = true;
    D3D12ModelPrograms programs;
    testing::internal::CaptureStdout();
    programs.createModelPrograms(fake.maker(), false, everythingAsks());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(programs.failure(), "program psPhotoOver: an SRV above t127");
}

TEST(D3D12ModelProgramsTest, MicromapReasonsComeInTheirOrder)
{
    struct Case {
        const char* name;
        bool dxil;
        void (*change)(MicromapAsk&);
        const char* reason;
    };
    const Case cases[] = {
        {"dxbc", false, [](MicromapAsk&) {}, "the programs are DXBC"},
        {"tier 1.1 without 6.9 gives the tier's", true,
         [](MicromapAsk& a) {
             a.raytracingTier = D3D12_RAYTRACING_TIER_1_1;
             a.shaderModel = 0x68;
         },
         "the device has no opacity micromaps (ray tracing tier 1.2)"},
        {"6.8", true, [](MicromapAsk& a) { a.shaderModel = 0x68; }, "the device has no shader model 6.9"},
        {"no dxc", true, [](MicromapAsk& a) { a.dxcVersion.clear(); },
         "the compiler has no shader model 6.9 (DXC 1.9: build QV_DXC)"},
        {"dxc 1.8", true, [](MicromapAsk& a) { a.dxcVersion = "dxcompiler 1.8"; },
         "the compiler has no shader model 6.9 (DXC 1.9: build QV_DXC)"},
        {"dxc 0.9", true, [](MicromapAsk& a) { a.dxcVersion = "dxcompiler 0.9"; },
         "the compiler has no shader model 6.9 (DXC 1.9: build QV_DXC)"},
        {"micromaps off", true, [](MicromapAsk& a) { a.micromapsOff = true; }, "debug.rt_micromaps = off"},
        {"no forest", true, [](MicromapAsk& a) { a.worldHasForest = false; },
         "this world holds no forest to bake them for"},
        {"nothing traced", true, [](MicromapAsk& a) { a.nearForestTraced = false; },
         "nothing traced the near forest (renderer.rt_shadows, rt_ao, rt_reflections) when the model pass started"},
        {"dxc 2.0 makes them", true, [](MicromapAsk& a) { a.dxcVersion = "dxcompiler 2.0"; }, ""},
    };
    for (const Case& c : cases) {
        FakeMaker fake;
        MicromapAsk ask = everythingAsks();
        c.change(ask);
        D3D12ModelPrograms programs;
        programs.createModelPrograms(fake.maker(), c.dxil, ask);
        EXPECT_EQ(programs.micromapReason(), c.reason) << c.name;
        EXPECT_EQ(programs.micromapsMade(), std::string(c.reason).empty()) << c.name;
        EXPECT_TRUE(programs.failure().empty()) << c.name;
    }
}

TEST(D3D12ModelProgramsTest, MicromapVariantsTakeTheirProgramsPlaces)
{
    FakeMaker fake;
    D3D12ModelPrograms programs;
    programs.createModelPrograms(fake.maker(), true, everythingAsks());
    ASSERT_TRUE(programs.micromapsMade());
    constexpr size_t rows = D3D12ModelPrograms::modelCount;
    EXPECT_EQ(fake.asked.size(), rows + 3);
    EXPECT_EQ(fake.asked[rows], "psModel/ps_6_9/dxil");
    EXPECT_EQ(fake.asked[rows + 2], "psFloor/ps_6_9/dxil");
    // The variants are the last three made.
    EXPECT_EQ(programs.model("psModel")->id, rows + 1);
    EXPECT_EQ(programs.model("psModelTransparent")->id, rows + 2);
    EXPECT_EQ(programs.model("psFloor")->id, rows + 3);
    EXPECT_EQ(programs.guideSource(), programs.model("psModel"));

    // The ray-query programs take 6.9 for their first four.
    programs.createRayQueryPrograms(fake.maker(), true, everythingAsks());
    ASSERT_TRUE(programs.rayFailure().empty());
    const std::vector<std::string> rays(fake.asked.begin() + rows + 3, fake.asked.end());
    const std::vector<std::string> expected = {
        "csModelRtDepth/cs_6_9/dxil", "psAoRt/ps_6_9/dxil",     "csGiProbes/cs_6_9/dxil",
        "psGiRt/ps_6_9/dxil",         "psGiGuides/ps_5_0/dxil", "csSharcUpdate/cs_5_0/dxil",
        "csSharcResolve/cs_5_0/dxil", "psLampRt/ps_5_0/dxil",   "csSeaReflections/cs_5_0/dxil"};
    EXPECT_EQ(rays, expected);
}

TEST(D3D12ModelProgramsTest, AFailedVariantLeavesTheModelProgramsWorking)
{
    FakeMaker fake;
    fake.refuse = "psModelTransparent";
    fake.refuseProfile = "ps_6_9";
    D3D12ModelPrograms programs;
    programs.createModelPrograms(fake.maker(), true, everythingAsks());
    EXPECT_TRUE(programs.failure().empty());
    EXPECT_FALSE(programs.micromapsMade());
    EXPECT_EQ(programs.micromapReason(), "program psModelTransparent at 6.9: shader psModelTransparent: no such entry");
    EXPECT_EQ(programs.model("psModel")->id, 6u); // the shader model 5 one stays
}

TEST(D3D12ModelProgramsTest, RayProgramsAreMadeEachOnItsOwnAndNeverRetried)
{
    FakeMaker fake;
    fake.refuse = "csSharcResolve"; // the seventh ray-query program
    D3D12ModelPrograms programs;
    programs.createRayQueryPrograms(fake.maker(), true, MicromapAsk{});
    const size_t asked = fake.asked.size();
    programs.createRayQueryPrograms(fake.maker(), true, MicromapAsk{});
    EXPECT_EQ(fake.asked.size(), asked);
    EXPECT_EQ(programs.rayFailure(), "program csSharcResolve: shader csSharcResolve: no such entry");
    // The refused one alone is missing; the one after it was still made.
    for (size_t i = 0; i < D3D12ModelPrograms::rayCount; ++i)
        EXPECT_EQ(programs.ray(i) == nullptr, i == 6) << i;

    // With DXBC on a device with ray queries both sets hold the DXIL sentence and nothing is
    // compiled for them.
    FakeMaker dxbc;
    D3D12ModelPrograms without;
    MicromapAsk hardware;
    hardware.raytracingTier = D3D12_RAYTRACING_TIER_1_1;
    without.createRayQueryPrograms(dxbc.maker(), false, hardware);
    without.createPathPrograms(dxbc.maker(), false, hardware);
    EXPECT_EQ(dxbc.asked.size(), D3D12ModelPrograms::modelCount);
    EXPECT_EQ(without.rayFailure(), "ray queries need DXIL (renderer.d3d12_shaders = dxbc)");
    EXPECT_EQ(without.pathFailure(), "ray queries need DXIL (renderer.d3d12_shaders = dxbc)");
    EXPECT_TRUE(without.pathAttempted());
    EXPECT_EQ(without.micromapReason(), "the programs are DXBC");

    // Without ray queries the programs walk the rays themselves: the ray set is made as DXBC.
    FakeMaker software;
    D3D12ModelPrograms walked;
    walked.createRayQueryPrograms(software.maker(), false, MicromapAsk{});
    EXPECT_TRUE(walked.rayFailure().empty());
    ASSERT_EQ(software.asked.size(), D3D12ModelPrograms::modelCount + D3D12ModelPrograms::rayCount);
    EXPECT_EQ(software.asked.back(), "csSeaReflections/cs_5_0/dxbc");
    EXPECT_NE(walked.ray("psAoRt"), nullptr);
    // The path set likewise, each program on its own: one its form lacks leaves only itself
    // out, and the set is not DXIL (its first pass's light is bound, not named in the heap).
    software.refuse = "csMoverShade";
    walked.createPathPrograms(software.maker(), false, MicromapAsk{});
    EXPECT_EQ(walked.pathFailure(), "program csMoverShade: shader csMoverShade: no such entry");
    EXPECT_FALSE(walked.pathDxil());
    EXPECT_EQ(software.asked.back(), "csMoverShadeHold/cs_5_0/dxbc");
    for (const char* entry : {"psModelPt", "csPathFirst", "csPath", "psPathComposite", "csMoverShadeHold"})
        EXPECT_NE(walked.path(entry), nullptr) << entry;
    EXPECT_EQ(walked.path("csMoverShade"), nullptr);
}

TEST(D3D12ModelProgramsTest, TheCompositeTwinNeedsSixTargets)
{
    for (uint32_t outputs : {5u, 6u}) {
        FakeMaker fake;
        fake.targetOutputs = outputs;
        D3D12ModelPrograms programs;
        programs.createPathPrograms(fake.maker(), true, MicromapAsk{});
        ASSERT_TRUE(programs.pathFailure().empty());
        EXPECT_EQ(programs.pathCompositeTwin() != nullptr, outputs == 6) << outputs;
        EXPECT_NE(programs.path("psModelDirect"), nullptr);
    }
}

TEST(D3D12ModelProgramsTest, DxcVersionsReadAsNumbers)
{
    EXPECT_TRUE(dxcHasShaderModel69("dxcompiler 1.9"));
    EXPECT_TRUE(dxcHasShaderModel69("dxcompiler 1.10"));
    EXPECT_TRUE(dxcHasShaderModel69("dxcompiler 2.0"));
    EXPECT_FALSE(dxcHasShaderModel69("dxcompiler 1.8"));
    EXPECT_FALSE(dxcHasShaderModel69("dxcompiler 1"));
    EXPECT_FALSE(dxcHasShaderModel69("unknown"));
}

// The rows name the model sources' own entry points, and each compiles and registers.
TEST(D3D12ModelProgramsTest, TheModelSourcesGiveEveryRow)
{
    TempFolder cache;
    const D3D12CompileSetup setup{cache.root(), {}, nullptr};
    D3D12Programs list;
    ProgramLog log;
    D3D12ModelPrograms programs;
    testing::internal::CaptureStdout();
    programs.createModelPrograms(modelProgramMaker(setup, 0, list, log), false, MicromapAsk{});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(programs.failure(), "");
    EXPECT_EQ(list.programCount(), D3D12ModelPrograms::modelCount);
    EXPECT_EQ(programs.model("psModel")->kind, ProgramKind::Pixel);
    EXPECT_EQ(programs.model("vsModel")->kind, ProgramKind::Vertex);
}

} // namespace
} // namespace qv::test
