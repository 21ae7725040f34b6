#include "world/terrain/library_failure.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(LibraryFailureTest, TheLibraryIsEmptiedAndTheReasonKept)
{
    std::vector<int> library = {1, 2, 3};
    std::string reason;
    EXPECT_FALSE((LibraryFailure<std::vector<int>>{&reason, library}("library.txt line 4: no such part")));
    EXPECT_TRUE(library.empty());
    EXPECT_EQ(reason, "library.txt line 4: no such part");
    // A reason handed in as the message itself is left as it is.
    library = {5};
    EXPECT_FALSE((LibraryFailure<std::vector<int>>{&reason, library}(reason)));
    EXPECT_EQ(reason, "library.txt line 4: no such part");
    EXPECT_FALSE((LibraryFailure<std::vector<int>>{nullptr, library}("x")));
    EXPECT_TRUE(library.empty());
}

} // namespace
} // namespace qv
