#include "platform/system_version.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemVersionTest, TheDistributionNameComesFromPrettyNameOrNameAndVersion)
{
    const struct {
        const char* osRelease;
        const char* name;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME='Arch'\r\nVERSION_ID=rolling\r\n", "Arch rolling"},
        {"# PRETTY_NAME=commented\nNAME=Plain\n", "Plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::plat::distributionName(c.osRelease), c.name) << c.osRelease;
}

} // namespace
