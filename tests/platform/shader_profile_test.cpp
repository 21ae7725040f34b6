#include "platform/gfx/shader_profile.h"

#include <gtest/gtest.h>

namespace {

using qv::plat::gfx::ShaderProfile;
using qv::plat::gfx::ShaderStage;

TEST(ShaderProfileTest, AProfileNamesAStageAndAShaderModel)
{
    const struct {
        const char* text;
        ShaderProfile profile;
    } cases[] = {
        {"vs_5_0", {ShaderStage::Vertex, 5, 0}},   {"ps_6_6", {ShaderStage::Pixel, 6, 6}},
        {"cs_5_1", {ShaderStage::Compute, 5, 1}},  {"gs_4_0", {ShaderStage::Geometry, 4, 0}},
        {"hs_5_0", {ShaderStage::Hull, 5, 0}},     {"ds_6_0", {ShaderStage::Domain, 6, 0}},
        {"lib_6_3", {ShaderStage::Library, 6, 3}}, {"cs_6_9", {ShaderStage::Compute, 6, 9}},
    };
    for (const auto& c : cases) {
        ShaderProfile read;
        std::string reason;
        ASSERT_TRUE(qv::plat::gfx::parseShaderProfile(c.text, read, reason)) << c.text;
        EXPECT_EQ(read, c.profile) << c.text;
    }
}

TEST(ShaderProfileTest, OtherTextsAreRefused)
{
    for (const char* text : {"", "ps", "ps_", "ps_5", "ps_5_", "ps_5_00", "ps_3_0", "ps_7_0", "ms_6_5", "as_6_5",
                             "PS_5_0", "ps-5-0", "ps_a_0", "fx_5_0", "vs_4_0_level_9_1"}) {
        ShaderProfile read;
        std::string reason;
        EXPECT_FALSE(qv::plat::gfx::parseShaderProfile(text, read, reason)) << text;
        EXPECT_EQ(reason, "\"" + std::string(text) +
                              "\" is not a profile this compiler knows: it takes vs, ps, gs, hs, ds, cs or lib with "
                              "shader model 4_0 to 6_9, as in \"ps_5_0\".");
    }
}

} // namespace
