#include "render/d3d11/model/d3d11_model_objects.h"

#include "model_pass_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class D3D11ModelResourcesTest : public test::ModelPassFixture {};

// A define the player names that breaks the model source: the pass stays without its
// resources, its error the compiler's words for the first program, and it asks no second time.
TEST_F(D3D11ModelResourcesTest, AProgramThatDoesNotCompileLeavesItsWordsAsThePassesError)
{
    makeTargets(8);
    (void)pass.shaders.log->setShaderDefines("float=)");
    EXPECT_FALSE(pass.ensureResources());
    const std::string first = modelProgramEntry(ModelProgram::vsModel);
    EXPECT_TRUE(pass.error.starts_with("shader " + first + ": ")) << pass.error;
    EXPECT_GT(pass.error.size(), ("shader " + first + ": ").size()) << "the compiler's words follow";
    ASSERT_EQ(pass.shaders.log->programs.size(), 1u) << "the making stops at the first failure";
    EXPECT_FALSE(pass.shaders.log->programs[0].ok);
    EXPECT_FALSE(pass.ensureResources());
    EXPECT_EQ(pass.shaders.log->programs.size(), 1u);
}

} // namespace
} // namespace qv
