#include "temp_folder.h"
#include "world/stage/manifest.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ManifestTest, AppendsLinesAndSaysWhenItCannot)
{
    test::TempFolder folder;
    const std::string root = folder.root().string();
    std::string reason;
    ASSERT_TRUE(appendManifest(root, "a.png 1234\n", &reason)) << reason;
    ASSERT_TRUE(appendManifest(root, "b.png 5678\n", nullptr));
    EXPECT_EQ(folder.read("manifest.txt"), "a.png 1234\nb.png 5678\n");

    EXPECT_FALSE(appendManifest(root + "/missing", "c.png\n", &reason));
    EXPECT_EQ(reason, "cannot append to " + root + "/missing/manifest.txt");
    EXPECT_FALSE(appendManifest(root + "/missing", "c.png\n", nullptr));
}

} // namespace
} // namespace qv
