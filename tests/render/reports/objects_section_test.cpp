// The objects section of the frame topic, with and without the renderer options.
#include "render/reports/objects_section.h"

#include "render/options/renderer_options.h"
#include "render/scene_resolve.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ObjectsSectionTest, TheModeAndTheAbsentRecords)
{
    SceneResolve scene;
    const std::string absent = "), as of the last frame the game drew: the title has no model registry\n";
    const std::string tail = "    stores: the title read none\n    no object of the title's in the frame drawn\n";
    EXPECT_EQ(describeSceneObjects(scene), "  aircraft (modern.objects = ?" + absent + tail);
    RendererOptions options;
    scene.options = &options;
    for (const auto& [mode, word] : {std::pair{LayerMode::game, "console"}, std::pair{LayerMode::modern, "modern"},
                                     std::pair{LayerMode::advanced, "advanced"}}) {
        options.objectsMode = mode;
        EXPECT_EQ(describeSceneObjects(scene), std::string("  aircraft (modern.objects = ") + word + absent + tail);
    }
    options.objectsMode = LayerMode::game;
    options.objectsWordKnown = false;
    EXPECT_EQ(describeSceneObjects(scene), "  aircraft (modern.objects = console" + absent +
                                               "    the value in the settings is not one this build knows: drawn as "
                                               "console\n" +
                                               tail);
}

} // namespace
} // namespace qv
