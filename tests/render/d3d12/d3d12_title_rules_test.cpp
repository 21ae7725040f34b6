// The title profile's rules handed to the Direct3D 12 backend: the wide view's rules and the
// feedback pictures its sprites read, kept in the frame's resolve.
#include "d3d12_renderer_rig.h"

#include "render/d3d12/d3d12_hub_probe.h"

namespace qv::test {
namespace {

using D3D12TitleRulesTest = D3D12RendererRig;

TEST_F(D3D12TitleRulesTest, TheResolveKeepsTheWideRulesAndAtMostEightFeedbackPictures)
{
    auto renderer = make();
    SceneResolve& resolve = D3D12HubProbe::resolve(renderer->impl());
    EXPECT_FALSE(resolve.updateWorldFlags()) << "no picture named yet";

    TitleProfile::AnchorRule left;
    left.texHash = 0x1234;
    left.size[0] = 64;
    left.size[1] = 32;
    left.xMode = TitleProfile::AnchorX::left;
    renderer->takeTitleRules({left, TitleProfile::AnchorRule{}}, 12);
    ASSERT_EQ(resolve.wide.rules.size(), 2u);
    EXPECT_EQ(resolve.wide.anchorRules, 2u);
    EXPECT_EQ(resolve.wide.rules[0].texture, 0x1234u);
    EXPECT_EQ(resolve.wide.rules[0].rating, 1);
    EXPECT_EQ(resolve.feedback.named, 8u);
    EXPECT_TRUE(resolve.updateWorldFlags()) << "the sprites' pictures are tracked";

    renderer->takeTitleRules({}, 3);
    EXPECT_TRUE(resolve.wide.rules.empty());
    EXPECT_EQ(resolve.feedback.named, 3u);
}

} // namespace
} // namespace qv::test
