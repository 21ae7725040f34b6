#include "test_paths.h"
#include <gtest/gtest.h>

#include <algorithm>

#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "core/demo_title.h"
#include "core/demo_title_registration.h"
#include "core/title_modules.h"
#include "core/title_profile.h"

namespace qv {
namespace {

TEST(DemoTitleTest, RegistersOnceAndClaimsOnlyItsSerial)
{
    rec::Runtime runtime;
    TitleModules titles;
    registerDemoTitle(runtime, titles);
    const std::size_t registered = titles.all().size();
    registerDemoTitle(runtime, titles);
    EXPECT_EQ(titles.all().size(), registered);
    EXPECT_EQ(runtime.listPrograms(), DemoTitle::serial);
    TitleModule* module = titles.find("QVDM-00001");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::count(titles.all().begin(), titles.all().end(), module), 1);
    EXPECT_EQ(titles.discDisplayText("QVDM-00001"), "Quillore Demo (QVDM-00001)");
    for (const char* other : {"KVQD-58213", "QVDM-0000", "QVDM-000010", "qvdm-00001", ""})
        EXPECT_FALSE(module->claimsDisc(other)) << other;
    EXPECT_EQ(titleProfilePath(module, "QVDM-00001"), "title/QVDM-00001/QVDM-00001.profile");
}

TEST(DemoTitleTest, ProfileIsReadWithoutComplaint)
{
    DemoTitle module;
    TitleProfile profile;
    profile.titleModule = &module;
    std::string error;
    ASSERT_TRUE(profile.read(QV_SOURCE_DIR "/" + titleProfilePath(&module, DemoTitle::serial), &error)) << error;
    EXPECT_EQ(profile.directives, 1u);
    EXPECT_EQ(profile.unrecognised, 0u);
    EXPECT_EQ(profile.malformed, 0u) << profile.firstMalformed;
    EXPECT_TRUE(profile.analogAsked);
    EXPECT_FALSE(profile.analogOn);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(DemoTitleTest, ItsLiftIsRegistered)
{
    rec::Runtime runtime;
    TitleModules titles;
    registerDemoTitle(runtime, titles);
    const rec::LiftedProgram* program = runtime.findProgram(DemoTitle::serial);
    ASSERT_NE(program, nullptr) << runtime.listPrograms();
    EXPECT_STREQ(program->name, DemoTitle::serial);
    ASSERT_EQ(program->executableCount, 1u);
    EXPECT_STREQ(program->executables[0].fileName, "QVDM_000.01");
    EXPECT_EQ(program->executables[0].boot, 1);
    std::vector<std::string> seedFiles(program->seedFiles, program->seedFiles + program->seedFileCount);
    std::sort(seedFiles.begin(), seedFiles.end());
    EXPECT_EQ(seedFiles,
              (std::vector<std::string>{"tests/guest/demo/indirect_targets.txt", "tests/guest/demo/seeds.txt"}));
}

} // namespace
} // namespace qv
