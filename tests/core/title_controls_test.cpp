#include "core/title_controls.h"

#include <gtest/gtest.h>

#include "base/text_utils.h"
#include "temp_folder.h"

namespace qv {
namespace {

bool readText(TitleControls& controls, const std::string& line, std::string& reason)
{
    bool isControls = false;
    return controls.readLine(splitWords(line.c_str()), isControls, reason);
}

struct Refusal {
    const char* line;
    const char* reason;
};

TEST(TitleControlsTest, RefusesBadLinesWithTheirTexts)
{
    const Refusal cases[] = {
        {"key", "key: needs TARGET=KEY"},
        {"key cross=z triangle", "key: triangle is not TARGET=KEY"},
        {"key =z", "key: =z is not TARGET=KEY"},
        {"key cross=", "key: cross= is not TARGET=KEY"},
        {"key none=z", "none= is for a layer (key@CONTEXT), not the base map"},
        {"key Cross=z", "no button or stick direction called 'Cross'"},
        {"key@ cross=z", "key@: a context is a name of letters, digits and _"},
        {"key@race, cross=z", "key@race,: a context is a name of letters, digits and _"},
        {"key@race cross", "key@race: cross is not TARGET=KEY"},
        {"key@race jump=z", "key@race: no button or stick direction called 'jump'"},
        {"key@race", "key@race: needs TARGET=KEY"},
        {"key@race cross=,", "key@race: needs TARGET=KEY"},
        {"context race", "context: NAME EXPR"},
        {"context race,menu byte[0x100] == 1", "context: a name of letters, digits and _, not 'race,menu'"},
        {"mouse_axes", "mouse_axes: NAME[,NAME...]"},
        {"mouse_axes race menu", "mouse_axes: NAME[,NAME...]"},
        {"mouse_axes race,", "mouse_axes: a context is a name of letters, digits and _"},
        {"action cross", "action: TARGET NAME"},
        {"action none jump", "action: no button or stick direction called 'none'"},
    };
    for (const Refusal& refusal : cases) {
        TitleControls controls;
        std::string reason;
        EXPECT_FALSE(readText(controls, refusal.line, reason)) << refusal.line;
        EXPECT_EQ(reason, refusal.reason) << refusal.line;
    }
}

TEST(TitleControlsTest, AContextConditionThatDoesNotParseNamesTheContext)
{
    TitleControls controls;
    std::string reason;
    EXPECT_FALSE(readText(controls, "context race nonsense", reason));
    EXPECT_TRUE(reason.starts_with("context race: ")) << reason;
    EXPECT_TRUE(controls.contextNames.empty());
}

TEST(TitleControlsTest, OtherLinesAreNoControlsLines)
{
    TitleControls controls;
    for (const char* line : {"keyboard on", "analog on", "", "# key cross=z"}) {
        bool isControls = true;
        std::string reason;
        EXPECT_TRUE(controls.readLine(splitWords(line), isControls, reason)) << line;
        EXPECT_FALSE(isControls) << line;
    }
    EXPECT_EQ(controls.base.size(), 14u);
    EXPECT_FALSE(controls.baseReplaced);
}

TEST(TitleControlsTest, TheFirstKeyLineReplacesTheDefaultMapAndAWordBeforeARefusalStays)
{
    TitleControls controls;
    std::string reason;
    EXPECT_FALSE(readText(controls, "key cross=space,,enter circle", reason));
    ASSERT_EQ(controls.base.size(), 2u);
    EXPECT_EQ(controls.base[0].key, "space");
    EXPECT_EQ(controls.base[1].key, "enter");
    EXPECT_TRUE(controls.baseReplaced);
    EXPECT_TRUE(readText(controls, "key l3=f lstick_left=mouse_left", reason));
    ASSERT_EQ(controls.base.size(), 4u);
    EXPECT_EQ(controls.base[3].target, (PadTarget{0, 2, -1}));
}

TEST(TitleControlsTest, ARefusedLayerAddsNothingAndLayersKeepTheDefaults)
{
    TitleControls controls;
    std::string reason;
    EXPECT_FALSE(readText(controls, "key@race cross=enter circle", reason));
    EXPECT_TRUE(controls.layers.empty());
    EXPECT_TRUE(readText(controls, "key@race,menu none=z cross=enter", reason));
    ASSERT_EQ(controls.layers.size(), 1u);
    EXPECT_EQ(controls.layers[0].contexts, (std::vector<std::string>{"race", "menu"}));
    EXPECT_TRUE(controls.layers[0].bindings[0].none);
    EXPECT_EQ(controls.base.size(), 14u);
}

TEST(TitleControlsTest, ActionsJoinTheirWordsAndALaterLineRenames)
{
    TitleControls controls;
    std::string reason;
    EXPECT_TRUE(readText(controls, "action cross   accelerate  hard", reason));
    EXPECT_TRUE(readText(controls, "action circle brake", reason));
    EXPECT_TRUE(readText(controls, "action cross go", reason));
    ASSERT_EQ(controls.actions.size(), 2u);
    EXPECT_EQ(controls.actions[0].name, "go");
    EXPECT_EQ(controls.actions[1].name, "brake");
    TitleControls other;
    EXPECT_TRUE(readText(other, "action cross accelerate  hard", reason));
    EXPECT_EQ(other.actions[0].name, "accelerate hard");
}

TEST(TitleControlsTest, UndeclaredContextsAreDroppedAfterTheFile)
{
    TitleControls controls;
    std::string reason;
    EXPECT_TRUE(readText(controls, "key@menu cross=enter", reason));
    EXPECT_TRUE(readText(controls, "key@race,garage cross=space", reason));
    EXPECT_TRUE(readText(controls, "key@race cross=x", reason));
    EXPECT_TRUE(readText(controls, "mouse_axes race,pit", reason));
    EXPECT_TRUE(readText(controls, "context race byte[0x100] == 1", reason));
    EXPECT_TRUE(readText(controls, "context menu byte[0x100] == 2", reason));
    EXPECT_FALSE(controls.checkContexts(reason));
    EXPECT_EQ(reason, "key@: no context called 'garage' (a `context garage EXPR` line names one)");
    ASSERT_EQ(controls.layers.size(), 2u);
    EXPECT_EQ(controls.layers[1].bindings[0].key, "x");
    EXPECT_EQ(controls.mouseAxes, std::vector<std::string>{"race"});
    EXPECT_TRUE(controls.mouseAxesGiven);

    TitleControls axes;
    EXPECT_TRUE(readText(axes, "mouse_axes pit", reason));
    EXPECT_FALSE(axes.checkContexts(reason));
    EXPECT_EQ(reason, "mouse_axes: no context called 'pit' (a `context pit EXPR` line names one)");
    EXPECT_TRUE(axes.mouseAxes.empty());
    EXPECT_TRUE(axes.mouseAxesGiven);
}

TEST(TitleControlsTest, TheFirstRuleThatHoldsChoosesTheContext)
{
    TitleControls controls;
    std::string reason;
    for (const char* line :
         {"context menu byte[0x100] == 9", "context race byte[0x100] == 1", "context menu byte[0x101] == 1"})
        ASSERT_TRUE(readText(controls, line, reason)) << reason;
    EXPECT_EQ(controls.contextNames, (std::vector<std::string>{"menu", "race"}));
    std::vector<uint8_t> ram(0x200000);
    int32_t rule = 5;
    EXPECT_EQ(controls.matchContext(ram.data(), rule), -1);
    EXPECT_EQ(rule, -1);
    ram[0x100] = 1;
    ram[0x101] = 1;
    EXPECT_EQ(controls.matchContext(ram.data(), rule), 1);
    EXPECT_EQ(rule, 1);
    EXPECT_EQ(controls.matchContext(nullptr, rule), -1);
    EXPECT_EQ(controls.indexOfContext("menu"), 0);
    EXPECT_EQ(controls.indexOfContext("pit"), -1);
}

class RereadControlsTest : public testing::Test {
protected:
    test::TempFolder folder;
};

TEST_F(RereadControlsTest, ReadsOnlyTheControlsLinesAndKeepsTheAnalogFlags)
{
    const std::string path = folder.write("t.profile", "analog on\nkey cross=space\nwidescreen nonsense\n"
                                                       "context race byte[0x10] == 1\nkey@race cross=enter\n");
    TitleControls controls;
    controls.analogOn = controls.analogAsked = true;
    std::string reason;
    ASSERT_TRUE(rereadControls(path, controls, nullptr, reason)) << reason;
    EXPECT_EQ(controls.base.size(), 1u);
    EXPECT_EQ(controls.layers.size(), 1u);
    EXPECT_TRUE(controls.analogOn);
    EXPECT_TRUE(controls.analogAsked);
}

TEST_F(RereadControlsTest, AFailureNamesTheFirstBadLineAndChangesNothing)
{
    const std::string path = folder.write("t.profile", "key cross=space\n\nkey circle\nkey bad=x\n");
    TitleControls controls;
    std::string reason;
    EXPECT_FALSE(rereadControls(path, controls, nullptr, reason));
    EXPECT_EQ(reason, path + " line 3: key: circle is not TARGET=KEY");
    EXPECT_EQ(controls.base.size(), 14u);

    const std::string layered = folder.write("l.profile", "key@pit cross=space\n");
    EXPECT_FALSE(rereadControls(layered, controls, nullptr, reason));
    EXPECT_EQ(reason, layered + ": key@: no context called 'pit' (a `context pit EXPR` line names one)");

    const std::string checked = folder.write("c.profile", "key cross=space\nkey circle=nokey\n");
    const ControlsLineCheck check = [](const TitleControls& alone, std::string& why) {
        for (const KeyBinding& binding : alone.base)
            if (binding.key == "nokey") {
                why = "nokey is not a key";
                return false;
            }
        return true;
    };
    EXPECT_FALSE(rereadControls(checked, controls, check, reason));
    EXPECT_EQ(reason, checked + " line 2: nokey is not a key");
    EXPECT_FALSE(rereadControls(folder.path("missing.profile"), controls, check, reason));
    EXPECT_EQ(reason, "cannot open " + folder.path("missing.profile"));
}

} // namespace
} // namespace qv
