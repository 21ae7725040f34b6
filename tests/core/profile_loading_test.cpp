#include "core/profile_loading.h"

#include <gtest/gtest.h>

#include "core/operand_binding.h"
#include "core/title_modules.h"
#include "core/title_profile.h"
#include "temp_folder.h"

namespace qv {
namespace {

// Claims one serial; its folder is the test's, and it reads its release from the disc.
class LoadingModule : public TitleModule {
public:
    std::string root;
    const char* titleName() const override { return "Loader"; }
    bool claimsDisc(const std::string& serial) const override { return serial == "LOAD-00001"; }
    std::string folder() const override { return root + "/LOAD-00001"; }
    std::string releaseName(const std::string&, const DiscFileReader& read, std::string&) override
    {
        std::vector<uint8_t> bytes;
        return read("DEMO.TXT", bytes) ? "demo" : "";
    }
    bool readDirective(const std::vector<std::string>& words, std::string&) override { return words[0] == "camera"; }
};

class ProfileLoadingTest : public testing::Test {
protected:
    test::TempFolder folder;
    LoadingModule loadingModule;
    TitleModules titles;
    void SetUp() override
    {
        titles.add(loadingModule);
        loadingModule.root = folder.root().string();
    }
};

TEST_F(ProfileLoadingTest, ReadsTheModulesProfileWithTheReleaseFromTheDisc)
{
    folder.write("LOAD-00001/LOAD-00001.profile",
                 "camera 1\nanchor tex=5 release=demo\nanchor tex=6 release=pressed\n");
    const DiscFileReader disc = [](const std::string& path, std::vector<uint8_t>& bytes) {
        bytes.assign(1, 0);
        return path == "DEMO.TXT";
    };
    TitleProfile profile;
    std::string error;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadTitleProfile(profile, titles.titleModuleFor("LOAD-00001"), "LOAD-00001", "", &disc, &error));
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string path = folder.path("LOAD-00001/LOAD-00001.profile");
    EXPECT_EQ(printed, "title module: Loader (" + folder.path("LOAD-00001") + ")\ntitle profile " + path +
                           ": 2 directives, 1 anchor rules, 1 for another release, the demo release's read\n");
    EXPECT_EQ(profile.titleModule, &loadingModule);
}

TEST_F(ProfileLoadingTest, AMissingProfileStopsStartUpOnlyWhenNamed)
{
    TitleProfile profile;
    std::string error;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadTitleProfile(profile, titles.titleModuleFor("NONE-00001"), "NONE-00001", "", nullptr, &error));
    EXPECT_EQ(error, "cannot open title/NONE-00001.profile");
    const std::string named = folder.path("named.profile");
    EXPECT_FALSE(loadTitleProfile(profile, titles.titleModuleFor("NONE-00001"), "NONE-00001", named, nullptr, &error));
    EXPECT_EQ(error, "cannot open " + named);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(profile.titleModule, nullptr);
}

TEST_F(ProfileLoadingTest, BindsOnlyWhenThereAreSites)
{
    TitleProfile profile;
    OperandBinding binding;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bindProfileOperands(profile, LiftOperands(), binding));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    std::string error;
    ASSERT_TRUE(profile.read(folder.write("p.profile", "param x 320 wide\noperand 80010000 24420140 imm x\n"), &error));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(bindProfileOperands(profile, LiftOperands(), binding));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "operands: 0 of 1 profile sites bound to the lift (0 built in); not in this lift (regenerate, "
              "tools/gen): 80010000\n");
    EXPECT_EQ(binding.lastVersion, profile.operands.version);
}

} // namespace
} // namespace qv
