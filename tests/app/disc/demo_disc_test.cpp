#include "test_paths.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "app/disc/disc_checks.h"
#include "console/disc.h"
#include "console/lifted_runtime.h"
#include "core/demo_title.h"
#include "core/demo_title_registration.h"
#include "core/title_modules.h"

namespace qv {
namespace {

TEST(DemoDiscTest, BootsAFileThatGivesTheDemosSerial)
{
    std::filesystem::path image = QV_DEMO_DISC;
    image.replace_extension(".bin");
    Disc disc;
    DiscProbe probe;
    probeDiscImage(probe, disc, image, true);
    ASSERT_EQ(probe.status, DiscProbe::bootable) << probe.message;
    EXPECT_EQ(probe.bootFile, "QVDM_000.01");
    EXPECT_EQ(discSerial(probe.bootFile), DemoTitle::serial);
}

TEST(DemoDiscTest, TheDemosLiftCoversIt)
{
    rec::Runtime runtime;
    TitleModules titles;
    registerDemoTitle(runtime, titles);
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(QV_DEMO_DISC, reason) && disc.checkIso(reason)) << reason;
    const DiscFileReader readFile = [&](const std::string& path, std::vector<uint8_t>& bytes) {
        return disc.readFile(path, bytes);
    };
    std::string report = "not run";
    EXPECT_TRUE(liftCoversDisc(runtime, "QVDM_000.01", readFile, &report, nullptr));
    EXPECT_EQ(report, "");
}

} // namespace
} // namespace qv
