#include "render/model_pass/model_pass_report.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

ModelLighting withLights(size_t count, float reach)
{
    ModelLighting lighting;
    lighting.pointLights.resize(count);
    lighting.occlusionReach = reach;
    return lighting;
}

TEST(ModelPassReportTest, LightingLines)
{
    ModelLighting ownStudio;
    ownStudio.kind = LightingKind::studio;
    ownStudio.frameStudio.name = "garage";
    ownStudio.frameStudio.addBox("a", 0, 45, 30, 20, 1, true);
    ownStudio.frameStudio.addBox("b", 90, 45, 30, 20, 1, false);
    ModelLighting emptyStudio;
    emptyStudio.kind = LightingKind::studio;
    emptyStudio.frameStudio.name = "bare";
    ModelLighting skyAsked = withLights(40, 0.5f);
    ModelLighting reachOnly = withLights(0, 1.5f);

    struct Case {
        const ModelLighting* settings;
        LightingKind kind;
        bool throughGrid, anyShaded;
        const char* want;
    };
    const Case cases[] = {
        {&skyAsked, LightingKind::atmosphere, false, true,
         "the stage's sky and sun through the atmosphere; 40 point lights (the 32 nearest the eye drawn), the "
         "occlusion's reach 0.5 m"},
        {&ownStudio, LightingKind::studio, false, false,
         "the studio 'garage': 2 boxes, the key as the directional light"},
        {&emptyStudio, LightingKind::studio, false, false,
         "the studio 'neutral': 4 boxes, the key as the directional light"},
        {&skyAsked, LightingKind::studio, true, true,
         "the studio, because this frame has no linear world with an atmosphere to light by; 40 point lights "
         "(every one drawn through the lights' grid), the occlusion's reach 0.5 m"},
        {&reachOnly, LightingKind::furnace, false, false,
         "the furnace: a uniform environment and no sun; 0 point lights (none drawn: no call is shaded by them), "
         "the occlusion's reach 1.5 m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelLightingText(*c.settings, c.kind, c.throughGrid, c.anyShaded), c.want);

    const ModelLighting few = withLights(3, 0.5f);
    EXPECT_EQ(modelLightingText(few, LightingKind::atmosphere, false, true),
              "the stage's sky and sun through the atmosphere; 3 point lights (the 3 nearest the eye drawn), the "
              "occlusion's reach 0.5 m");
}

TEST(ModelPassReportTest, DrewLines)
{
    EXPECT_EQ(modelPassDrewText("the main plane", 0, true, 3, 12, "nothing"),
              "drew 3 models and 12 quads of its lamps and effects into the main plane");
    EXPECT_EQ(modelPassDrewText("", 2, true, 1, 0, "nothing"),
              "drew 1 models and 0 quads of its lamps and effects into inset 2");
    EXPECT_EQ(modelPassDrewText("the main plane", 0, false, 3, 12, "no model was placed this frame"),
              "no model was placed this frame");
}

} // namespace
} // namespace qv
