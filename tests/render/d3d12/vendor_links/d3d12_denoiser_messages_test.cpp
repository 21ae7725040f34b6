#include "render/d3d12/vendor_links/d3d12_denoiser_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(D3D12DenoiserMessagesTest, OnlyErrorsBecomeTheDenoisersSentence)
{
    std::string error = "before";
    nrdMessage(0, "a.cpp", 1, "information", &error);
    nrdMessage(1, "a.cpp", 2, "warning", &error);
    EXPECT_EQ(error, "before");
    nrdMessage(2, "nri.cpp", 418, "no memory", &error);
    EXPECT_EQ(error, "no memory (nri.cpp:418)");
    nrdMessage(3, nullptr, 0, nullptr, &error);
    EXPECT_EQ(error, " (:0)");
}

} // namespace
} // namespace qv
