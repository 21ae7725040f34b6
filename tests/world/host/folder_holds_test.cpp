#include "world/host/folder_holds.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FolderHoldsTest, PackagesInsideAFolderWhateverItsWriting)
{
    struct Case {
        const char* folder;
        const char* package;
        bool held;
    };
    const Case cases[] = {
        {"Stages\\Harbour\\", "stages/harbour/cars/kart", true},
        {"/stages/harbour", "/stages/harbour/cars/../boats/sail", true},
        {"/stages/harbour", "/stages/harbour2/cars/kart", false},
        {"/stages/harbour", "/stages/harbour", false},
        {"/stages/harbour", "/stages/harbour/", false},
        {"/stages/harbour", "/stages/harbour/../quay/kart", false},
        {"", "/stages/harbour/kart", false},
        {"/stages/harbour", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderHolds(c.folder, c.package), c.held) << c.folder << " / " << c.package;
    EXPECT_EQ(folderKey("/A/b/./C//"), "/a/b/c");
}

} // namespace
} // namespace qv
