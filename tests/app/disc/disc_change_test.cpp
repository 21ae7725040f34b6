#include "app/disc/disc_change.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/disc_fixture.h"
#include "console/system.h"

namespace {

using namespace qv::test;

// A title module whose game asks for whatever the test says.
class AskingModule : public TestTitleModule {
public:
    qv::DiscRequest discRequest(const qv::Bus&, uint32_t) override { return asked; }
    qv::DiscRequest asked;
};

// Two discs of the test title in a folder of their own, the first in the drive.
class DiscChangeTwoDiscsTest : public testing::Test {
protected:
    void SetUp() override
    {
        registerTestTitle(runtime, titles);
        makeTestDisc(temp, "one", titleDisc("TEST_000.01", goodExe(), "us"));
        makeTestDisc(temp, "two", titleDisc("TEST_000.02", goodExe(), "us"));
        here.emplace(temp.root());
        std::string reason;
        ASSERT_TRUE(system.loadDisc("one.bin", reason)) << reason;
    }

    TempFolder temp;
    qv::rec::Runtime runtime;
    qv::TitleModules titles;
    std::optional<InFolder> here;
    qv::System system;
    AskingModule module;
    qv::DiscChange change;
};

TEST_F(DiscChangeTwoDiscsTest, TheAskedDiscGoesInWithTheLidOpenAndAChangeTheGameDoesNotTakeIsGivenUp)
{
    EXPECT_FALSE(change.step(system, nullptr, titles, {}));
    EXPECT_EQ(change.report(system),
              "change: none under way\nchanges made: 0\n"
              "discs found: none searched for yet (the search runs at the game's first request)\n");

    module.asked = {qv::DiscRequest::asksForDisc, "TEST-00009"};
    EXPECT_FALSE(change.step(system, &module, titles, {}));
    EXPECT_EQ(change.askedNotHere, "TEST-00009");
    EXPECT_FALSE(system.cdrom.lidOpen());

    module.asked = {qv::DiscRequest::asksForDisc, "TEST-00002"};
    system.frameCounter = 100;
    EXPECT_TRUE(change.step(system, &module, titles, {}));
    EXPECT_EQ(change.phase, qv::DiscChange::lidOpen);
    EXPECT_TRUE(system.cdrom.lidOpen());
    EXPECT_EQ(system.discImagePath, "two.bin");
    EXPECT_EQ(change.askedText, "TEST-00002, the us release");
    system.frameCounter = 105;
    EXPECT_EQ(change.report(system),
              "change: the lid open, two.bin in for TEST-00002, the us release, waiting for the game to see it "
              "(frame 100, 5 frames ago)\nchanges made: 0\nasked for and not here: TEST-00009\n"
              "discs found at the first request, nearest first:\n"
              "  one.bin  (TEST-00001, the us release)\n  two.bin  (TEST-00002, the us release)\n");

    system.frameCounter = 100 + 1800;
    EXPECT_TRUE(change.step(system, &module, titles, {}));
    system.frameCounter = 100 + 1801;
    EXPECT_FALSE(change.step(system, &module, titles, {}));
    EXPECT_EQ(change.phase, qv::DiscChange::noChange);
    EXPECT_FALSE(system.cdrom.lidOpen());
    EXPECT_EQ(system.discImagePath, "two.bin");
}

// The lid stays open until the game's GetStat has seen it; the change is done when the
// game stops asking.
TEST_F(DiscChangeTwoDiscsTest, TheLidClosesAfterTheGameSawItOpenAndTheChangeEndsWhenTheGameStopsAsking)
{
    module.asked = {qv::DiscRequest::asksForDisc, "TEST-00002"};
    system.frameCounter = 100;
    ASSERT_TRUE(change.step(system, &module, titles, {}));

    system.frameCounter = 120;
    EXPECT_TRUE(change.step(system, &module, titles, {}));
    EXPECT_EQ(change.phase, qv::DiscChange::lidOpen) << "the game has not seen the lid open";
    EXPECT_TRUE(system.cdrom.lidOpen());

    // The game's GetStat, answered while every interrupt is acknowledged.
    system.cdrom.writeRegister(0, 0);
    system.cdrom.writeRegister(1, 0x01);
    for (int i = 0; i < 1000 && !system.cdrom.lidSeen(); ++i) {
        uint16_t bits = 0;
        system.cdrom.tick(1000, bits);
        system.cdrom.writeRegister(0, 1);
        system.cdrom.writeRegister(3, 0x07);
    }
    ASSERT_TRUE(system.cdrom.lidSeen());

    EXPECT_TRUE(change.step(system, &module, titles, {}));
    EXPECT_EQ(change.phase, qv::DiscChange::lidClosed);
    EXPECT_FALSE(system.cdrom.lidOpen());

    system.frameCounter = 130;
    EXPECT_TRUE(change.step(system, &module, titles, {})) << "still asked for";
    module.asked = {qv::DiscRequest::nothing, ""};
    EXPECT_FALSE(change.step(system, &module, titles, {}));
    EXPECT_EQ(change.phase, qv::DiscChange::noChange);
    EXPECT_EQ(change.changesMade, 1u);
    EXPECT_EQ(change.lastMessage.rfind("disc change: done in 30 frames (", 0), 0u) << change.lastMessage;
    EXPECT_NE(change.lastMessage.find("the game running on two.bin (TEST-00002, the us release)"), std::string::npos)
        << change.lastMessage;
}

} // namespace
