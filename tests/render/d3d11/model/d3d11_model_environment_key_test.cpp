// The environment's key: it changes with what the capture reads and with nothing else.
#include "render/d3d11/model/d3d11_model_environment_key.h"
#include "render/d3d11/model/d3d11_model_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qv {
namespace {

void setFloat(std::vector<uint8_t>& block, size_t offset, float value)
{
    std::memcpy(&block[offset], &value, sizeof value);
}

TEST(D3D11ModelEnvironmentKeyTest, TheEnvironmentIsCapturedAgainOnlyWhenItsKeyChanges)
{
    std::vector<uint8_t> frame(kModelFrameBytes, 0);
    std::vector<uint8_t> studio(kModelStudioBytes, 7);
    EnvironmentInputs inputs;
    inputs.frameBlock = frame;
    inputs.studioHash = studioHash(studio);
    D3D11ModelPass pass;

    const uint64_t first = environmentKey(inputs);
    EXPECT_TRUE(pass.takeEnvironmentKey(first));
    EXPECT_FALSE(pass.takeEnvironmentKey(environmentKey(inputs))); // the same lighting, ground and studio
    setFloat(frame, 128, 3.0f);                                    // mfEnv.x: the prefilter's level only
    EXPECT_FALSE(pass.takeEnvironmentKey(environmentKey(inputs)));
    EXPECT_EQ(pass.environmentCaptures, 1u);

    struct Change {
        const char* what;
        size_t offset;
    };
    for (const Change change :
         {Change{"mfGround.x", 112}, Change{"mfGround.w", 124}, Change{"mfEnv.y", 132}, Change{"mfEnv.w", 140}}) {
        setFloat(frame, change.offset, 9.0f);
        EXPECT_TRUE(pass.takeEnvironmentKey(environmentKey(inputs))) << change.what;
    }
    setFloat(frame, 144, 9.0f); // mfShow: not read by the capture
    EXPECT_FALSE(pass.takeEnvironmentKey(environmentKey(inputs)));
    EXPECT_EQ(pass.environmentCaptures, 5u);

    // The studio counts only under the studio's lighting.
    studio[0] = 8;
    const uint64_t otherStudio = studioHash(studio);
    for (const uint8_t choice : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        inputs.lightingChoice = choice;
        const uint64_t before = environmentKey(inputs);
        EnvironmentInputs changed = inputs;
        changed.studioHash = otherStudio;
        EXPECT_EQ(environmentKey(changed) != before, choice == 1) << int(choice);
    }

    // The studio's hash is FNV-1a from 0.
    EXPECT_EQ(studioHash(std::vector<uint8_t>{}), 0u);
    EXPECT_EQ(studioHash(std::vector<uint8_t>{1}), 1099511628211ull);
}

TEST(D3D11ModelEnvironmentKeyTest, ManyModelsAreNotedOnceForEachCount)
{
    D3D11ModelPass pass;
    pass.noteModelsHanded(127);
    EXPECT_TRUE(pass.notes.empty());
    pass.noteModelsHanded(128);
    pass.noteModelsHanded(128);
    ASSERT_EQ(pass.notes.size(), 1u);
    EXPECT_EQ(pass.notes[0], "128 models handed to the pass, which draws the first 127");
    pass.noteModelsHanded(130);
    ASSERT_EQ(pass.notes.size(), 2u);
    EXPECT_EQ(pass.notes[1], "130 models handed to the pass, which draws the first 127");
    pass.noteOnce("130 models handed to the pass, which draws the first 127 ");
    EXPECT_EQ(pass.notes.size(), 3u); // the whole text is compared
}

} // namespace
} // namespace qv
