#include "render/present/chain_kind.h"

#include "render/present/present_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

namespace gfx = plat::gfx;

TEST(ChainKindTest, ThePacedKindHasThreeBuffersAndItsLatencyObjectTheBlockingTwoAndNoFlags)
{
    const struct {
        int32_t kind;
        bool tearing;
        uint32_t buffers;
        uint32_t flags;
        const char* name;
    } cases[] = {
        {PresentState::kPaced, true, 3, gfx::kSwapChainFrameLatencyWaitable | gfx::kSwapChainAllowTearing, "paced"},
        {PresentState::kPaced, false, 3, gfx::kSwapChainFrameLatencyWaitable, "paced"},
        {0, true, 2, 0, "blocking"},
    };
    for (const auto& c : cases) {
        const gfx::DxgiSwapChainDesc desc = chainKindDesc(c.kind, c.tearing);
        EXPECT_EQ(desc.bufferCount, c.buffers) << c.name;
        EXPECT_EQ(desc.flags, c.flags) << c.name << (c.tearing ? ", tearing" : "");
        EXPECT_EQ(chainKindFlags(c.kind, c.tearing), c.flags);
        EXPECT_EQ(desc.width, 0u) << "as large as the window";
        EXPECT_EQ(desc.format, DXGI_FORMAT_B8G8R8A8_UNORM);
        EXPECT_EQ(desc.swapEffect, gfx::DxgiSwapEffect::FlipDiscard);
        EXPECT_STREQ(chainKindName(c.kind), c.name);
    }
}

TEST(ChainKindTest, AKindThatCannotBeMadeGivesWayToTheOneBeforeAndTheAskFollows)
{
    const struct {
        bool askedMade;
        bool oldMade;
        int32_t askedAfter;
        uint64_t remakes;
        std::vector<int32_t> tried;
        const char* log;
    } cases[] = {
        {true, true, PresentState::kPaced, 1, {PresentState::kPaced}, ""},
        {false,
         true,
         0,
         0,
         {PresentState::kPaced, 0},
         "d3d11: cannot make the paced swap chain; the blocking one made again\n"},
        {false,
         false,
         0,
         0,
         {PresentState::kPaced, 0},
         "d3d11: cannot make the paced swap chain; the blocking one made again\n"
         "d3d11: cannot make a swap chain again; nothing is presented\n"},
    };
    for (const auto& c : cases) {
        PresentState state;
        state.mode = 0;
        int32_t asked = PresentState::kPaced;
        std::vector<int32_t> tried;
        std::vector<bool> fallbacks;
        testing::internal::CaptureStdout();
        remakeChainOfKind("d3d11", state, asked, [&](int32_t kind, bool fallback) {
            tried.push_back(kind);
            fallbacks.push_back(fallback);
            return fallback ? c.oldMade : c.askedMade;
        });
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(asked, c.askedAfter);
        EXPECT_EQ(state.remakes, c.remakes);
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(fallbacks.front(), false);
        EXPECT_EQ(fallbacks.back(), tried.size() == 2);
        EXPECT_EQ(log, c.log);
    }
}

} // namespace
} // namespace qv
