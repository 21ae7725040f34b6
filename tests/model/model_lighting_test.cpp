#include "model/model_lighting.h"

#include "core/title_module.h"
#include "model/placed_model.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A title whose listed commands take no vertex colour.
class ListingTitle : public TitleModule {
public:
    bool primitiveColourOp(uint32_t command, float&, float&) override { return command == 0x1B; }
};

LightingBlock setup(uint8_t op, std::initializer_list<int16_t> light, std::initializer_list<int16_t> colour,
                    std::initializer_list<int32_t> back, std::initializer_list<uint8_t> material, uint32_t uses)
{
    LightingBlock block;
    block.set = 1;
    std::copy(light.begin(), light.end(), block.light);
    std::copy(colour.begin(), colour.end(), block.lightColour);
    std::copy(back.begin(), back.end(), block.back);
    std::copy(material.begin(), material.end(), block.material);
    block.command[0] = op;
    block.uses = uses;
    return block;
}

void expectRows(const float* got, std::initializer_list<float> expected, const char* what)
{
    size_t i = 0;
    for (float value : expected) {
        EXPECT_NEAR(got[i], value, 1e-6) << what << " " << i;
        ++i;
    }
}

TEST(ModelLightingTest, TheConsoleLightIsTurnedIntoTheWorld)
{
    // The model turned 90 degrees about y: glTF x runs along world -z, y along y, z along x.
    PlacedModel model;
    const float rotation[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    std::copy(rotation, rotation + 9, model.rotation);
    // The title's y lies along glTF -z and its z along glTF y.
    ModelRegistry::Axes axes;
    std::string reason;
    const std::string words[3] = {"+x", "-z", "+y"};
    ASSERT_TRUE(parseRegistryAxes(words, axes, reason)) << reason;

    const LightingBlock first = setup(0x1B, {4096, 0, 0, 0, 2048, 0, 0, 0, -4096}, {4096, 0, 0, 0, 4096, 0, 0, 0, 2048},
                                      {1024, 2048, 4096}, {128, 64, 255}, 5);
    LightingBlock otherBack = first;
    otherBack.back[0] = 0;
    otherBack.uses = 3;
    otherBack.differing = 2;
    otherBack.differences = 1;
    const std::vector<RecordedLight> setups = {
        {4, setup(0x1B, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {}, {}, {}, 9)}, // another transform's
        {7, first},
        {7, otherBack},
    };

    // A command the title does not list takes the vertex colour as each light's scale.
    model.takeConsoleLight(7, setups, axes, nullptr);
    const ConsoleLightBlock& light = model.consoleLight;
    EXPECT_EQ(light.valid, 1);
    expectRows(light.lightMatrix, {0, 0, -1, -0.5f, 0, 0, 0, -1, 0}, "light");
    expectRows(light.colourMatrix, {1, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f * 255 / 128.0f}, "colour");
    expectRows(light.backColour, {0.25f, 0.25f, 255 / 128.0f}, "back");
    EXPECT_EQ(light.op, 0x1B);
    EXPECT_EQ(light.modulation, 1);
    EXPECT_EQ(light.opCount, 8);
    EXPECT_EQ(light.otherLightCount, 3); // its own two and the second setup's back colour
    EXPECT_EQ(light.differences, 4 | 1);
    EXPECT_EQ(lightingNames(light.differences), "light matrix, back colour");

    // A listed command takes a scale of 1; NCS takes 2 whatever the vertex colour.
    ListingTitle title;
    model.takeConsoleLight(7, setups, axes, &title);
    expectRows(model.consoleLight.backColour, {0.25f, 0.5f, 1}, "listed back");
    std::vector<RecordedLight> ncs = {{7, first}};
    ncs[0].setup.command[0] = 30;
    ncs[0].setup.command[1] = 9;
    model.takeConsoleLight(7, ncs, axes, &title);
    expectRows(model.consoleLight.colourMatrix, {2, 0, 0, 0, 2, 0, 0, 0, 1}, "ncs colour");
    EXPECT_EQ(model.consoleLight.modulation, 128); // the shift held to 7
    EXPECT_EQ(model.consoleLight.differences, 0);

    // No setup under the transform: white back colour, nothing else.
    model.takeConsoleLight(99, setups, axes, nullptr);
    expectRows(model.consoleLight.backColour, {1, 1, 1}, "none");
    expectRows(model.consoleLight.lightMatrix, {0, 0, 0, 0, 0, 0, 0, 0, 0}, "none");
    EXPECT_EQ(model.consoleLight.opCount, 0);
    EXPECT_EQ(model.consoleLight.modulation, 1);
    EXPECT_EQ(model.consoleLight.valid, 1);
}

TEST(ModelLightingTest, NamesAndTheNeutralStudio)
{
    EXPECT_EQ(lightingNames(0), "");
    EXPECT_EQ(lightingNames(5), "light matrix, back colour");
    EXPECT_EQ(lightingNames(0xFA), "colour matrix, vertex colour of one light");

    const LightingEnvironment studio = defaultEnvironment();
    EXPECT_EQ(studio.name, "neutral");
    ASSERT_EQ(studio.lights.size(), 4u);
    EXPECT_EQ(studio.lights[0].name, "key");
    EXPECT_EQ(studio.lights[0].castsShadow, 1);
    EXPECT_FLOAT_EQ(studio.lights[1].azimuth, -70);
    EXPECT_FLOAT_EQ(studio.lights[2].height, 6);
    EXPECT_FLOAT_EQ(studio.lights[3].intensity, 1.5f);
    EXPECT_EQ(studio.lights[3].castsShadow, 0);
    EXPECT_FLOAT_EQ(studio.zenithColour[2], 0.47f);
    EXPECT_FLOAT_EQ(studio.floorRoughness, 0.35f);
}

TEST(ModelLightingTest, APlacedModelStartsUnlit)
{
    const PlacedModel model;
    EXPECT_EQ(model.consoleLight.valid, 0);
    EXPECT_EQ(model.consoleLight.backColour[0], 0);
    EXPECT_EQ(model.consoleLight.spareIndex, -1);
    EXPECT_EQ(model.lodNext, -1);
    EXPECT_EQ(model.group, -1);
}

} // namespace
} // namespace qv
