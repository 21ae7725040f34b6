#include "app/settings/build_id.h"

#include <gtest/gtest.h>

#include "platform/system_version.h"

namespace {

TEST(BuildIdTest, TheProgramTitleCarriesTheTitleNameOrPlayStationAndTheBuildId)
{
    EXPECT_EQ(qv::programTitle(""), "PlayStation - recompiled   build " + qv::buildId());
    EXPECT_EQ(qv::programTitle("Kart Rally"), "Kart Rally - recompiled   build " + qv::buildId());
}

TEST(BuildIdTest, TheSystemTextNamesTheDistributionAndTheKernel)
{
    const struct {
        qv::plat::SystemVersion version;
        const char* text;
    } cases[] = {
        {{"Linux", "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm)"},
         "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64)"},
        {{"Linux", "6.1.0", ""}, "Linux 6.1.0"},
        {{"Linux", "5.4", "Caf\xC3\xA9 OS \xE2\x82\xAC"}, "Caf? OS ? (Linux 5.4)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::systemVersionText(&c.version), c.text);
    EXPECT_EQ(qv::systemVersionText(nullptr), "Operating system (version not read)");
    EXPECT_TRUE(qv::systemVersionText().find(" (version not read)") == std::string::npos);
}

} // namespace
