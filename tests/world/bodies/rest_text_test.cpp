#include "world/bodies/rest_result.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

RestResult twoWheels()
{
    RestResult r;
    r.solved = true;
    r.contactsUsed = 2;
    r.gapsPlaced = {0.012, -0.034};
    r.gapsRested = {0.0, 0.001};
    r.clearance = 0.25;
    r.turn = 1.5;
    r.lift = -0.02;
    return r;
}

TEST(RestTextTest, EveryShapeOfTheGroundLine)
{
    const std::vector<std::string> wheels = {"wheel_fl", "wheel_fr"};
    struct Case {
        const char* what;
        RestResult result;
        bool restingOn;
        const char* text;
    };
    RestResult unsolved;
    unsolved.failure = "a contact found no ground";
    unsolved.contactWithoutGround = "wheel_rl";
    RestResult bare;
    RestResult none;
    none.solved = true;
    RestResult refused = twoWheels();
    refused.refusal = "it would turn too far";
    refused.refusalTurn = 6.5;
    refused.refusalDepth = 0.031;
    RestResult everything = twoWheels();
    everything.undersideMeasured = true;
    everything.undersidePlaced = {0.1, 0.12};
    everything.undersideRested = {0.09, 0.11};
    everything.springHz = 3.0;
    everything.springLean = 0.42;
    everything.pitchRollRested = {0.5, -0.25};
    everything.pitchRollDrawn = {0.625, -0.125};
    everything.heightsKnown = true;
    everything.heightsPlaced = {0.3, 1.2};
    everything.heightsDrawn = {0.31, 1.21};
    everything.contactsNearAnotherSurface = 1;
    const Case cases[] = {
        {"not solved, with the contact", unsolved, true,
         "as the title placed it: a contact found no ground (wheel_rl)"},
        {"not solved, no reason or detail", bare, true, "as the title placed it: not solved"},
        {"no contacts", none, true,
         "rests on the drawn ground: contacts; gaps cm, as placed, rested; lift 0.0 cm, 0.00 deg from the title's own "
         "attitude, moved +0.0 cm up"},
        {"off", twoWheels(), false,
         "not rested (debug.body_ground off): contacts wheel_fl wheel_fr; gaps cm, as placed +1.2 -3.4, rested +0.0 "
         "+0.1; lift 25.0 cm, 1.50 deg from the title's own attitude, moved -2.0 cm up"},
        {"refused beyond its limits", refused, true,
         "kept as the title placed it: it would turn too far (6.5 deg, a contact 3.1 cm under; at most 6 deg and 25 "
         "cm: a barrier or a wall it is pushed into): contacts wheel_fl wheel_fr; gaps cm, as placed +1.2 -3.4, "
         "rested +0.0 +0.1; lift 25.0 cm, 1.50 deg from the title's own attitude, moved -2.0 cm up"},
        {"everything measured", everything, true,
         "rests on the drawn ground: contacts wheel_fl wheel_fr; gaps cm, as placed +1.2 -3.4, rested +0.0 +0.1; lift "
         "25.0 cm, 1.50 deg from the title's own attitude, moved -2.0 cm up; underside cm (ahead, behind), as placed "
         "+10.0 +12.0, rested +9.0 +11.0; its spring (3.0 Hz) holds it 0.42 deg off its rest; its pitch and roll deg, "
         "rested +0.500 -0.250, drawn +0.625 -0.125; heights m (chassis, body), as placed 0.3000 1.2000, drawn 0.3100 "
         "1.2100; contacts over another surface within 5 cm 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describeGroundRest(c.result, wheels, c.restingOn), c.text);
    }
}

TEST(RestTextTest, ACountBeyondItsContactsNamesWhatItHasNot)
{
    RestResult r = twoWheels();
    r.contactsUsed = 3;
    const std::string text = describeGroundRest(r, {"front"}, true);
    EXPECT_TRUE(text.starts_with("rests on the drawn ground: contacts front ? ?; gaps cm, as placed +1.2 -3.4 +0.0"))
        << text;
    r.contactsUsed = 40;
    EXPECT_NE(describeGroundRest(r, {}, true).find("contacts ? ? ? ? ? ? ? ?;"), std::string::npos) << "at most eight";
}

} // namespace
} // namespace qv
