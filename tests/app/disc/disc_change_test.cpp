#include "app/disc/disc_change.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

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

// The game's GetStat, answered while every interrupt is acknowledged: the game has seen the
// drive's lid as it stands.
void seeTheLid(qv::System& system)
{
    system.cdrom.writeRegister(0, 0);
    system.cdrom.writeRegister(1, 0x01);
    for (int i = 0; i < 1000 && !system.cdrom.lidSeen(); ++i) {
        uint16_t bits = 0;
        system.cdrom.tick(1000, bits);
        system.cdrom.writeRegister(0, 1);
        system.cdrom.writeRegister(3, 0x07);
    }
}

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

    // One step with the game asking for this serial; what it printed.
    std::string stepAsking(const std::string& serial, bool& underWay)
    {
        module.asked = {qv::DiscRequest::asksForDisc, serial};
        testing::internal::CaptureStdout();
        underWay = change.step(system, &module, titles, {});
        return testing::internal::GetCapturedStdout();
    }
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

    seeTheLid(system);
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

TEST_F(DiscChangeTwoDiscsTest, ASerialNotHereIsToldOnceAndAnotherSerialIsToldAgain)
{
    const std::string notHere = " and none of the discs found here is it; put it beside the program, or in a folder "
                                "there\n";
    bool underWay = true;
    EXPECT_EQ(stepAsking("TEST-00009", underWay), "disc change: the game asks for TEST-00009," + notHere);
    EXPECT_FALSE(underWay);
    EXPECT_EQ(stepAsking("TEST-00009", underWay), "") << "the same request, told once";
    EXPECT_EQ(stepAsking("TEST-00008", underWay), "disc change: the game asks for TEST-00008," + notHere);
    EXPECT_EQ(stepAsking("TEST-00009", underWay), "disc change: the game asks for TEST-00009," + notHere)
        << "asked again after another";
    EXPECT_EQ(system.discImagePath, "one.bin");
    EXPECT_FALSE(system.cdrom.lidOpen());
}

TEST_F(DiscChangeTwoDiscsTest, ARequestWhileTheLidIsOpenWaitsUntilItIsClosed)
{
    system.cdrom.openLid();
    bool underWay = true;
    EXPECT_EQ(stepAsking("TEST-00002", underWay), "");
    EXPECT_FALSE(underWay);
    EXPECT_EQ(change.phase, qv::DiscChange::noChange);
    EXPECT_FALSE(change.searched) << "not even searched while the lid is open";
    EXPECT_EQ(system.discImagePath, "one.bin");
    system.cdrom.closeLid();
    stepAsking("TEST-00002", underWay);
    EXPECT_TRUE(underWay);
    EXPECT_EQ(system.discImagePath, "two.bin");
}

TEST_F(DiscChangeTwoDiscsTest, TheSearchIsMadeOnceSoADiscPutBesideLaterIsNotSeen)
{
    std::filesystem::remove(temp.path("two.bin"));
    std::filesystem::remove(temp.path("two.cue"));
    bool underWay = true;
    stepAsking("TEST-00002", underWay);
    EXPECT_FALSE(underWay);
    ASSERT_TRUE(change.searched);
    makeTestDisc(temp, "two", titleDisc("TEST_000.02", goodExe(), "us"));
    EXPECT_EQ(stepAsking("TEST-00002", underWay), "") << "the same request, not searched again";
    EXPECT_FALSE(underWay);
    EXPECT_EQ(change.report(system), "change: none under way\nchanges made: 0\nasked for and not here: TEST-00002\n"
                                     "discs found at the first request, nearest first:\n"
                                     "  one.bin  (TEST-00001, the us release)\n");
}

TEST_F(DiscChangeTwoDiscsTest, AnImageThatWillNotOpenIsTakenOutAndTheDiscBeforePutBack)
{
    bool underWay = true;
    stepAsking("TEST-00009", underWay); // the search, which finds two.bin
    ASSERT_TRUE(change.searched);
    std::filesystem::remove(temp.path("two.bin"));
    const std::string printed = stepAsking("TEST-00002", underWay);
    EXPECT_FALSE(underWay);
    EXPECT_EQ(printed.rfind("disc change: two.bin: ", 0), 0u) << printed;
    const std::string back = "; the disc before is put back\n";
    ASSERT_GE(printed.size(), back.size()) << printed;
    EXPECT_EQ(printed.substr(printed.size() - back.size()), back) << printed;
    EXPECT_EQ(change.phase, qv::DiscChange::noChange);
    EXPECT_EQ(system.discImagePath, "one.bin");
    EXPECT_FALSE(system.cdrom.lidOpen());
}

// The lid stays open ten frames even when the game saw it at once; closed, the report says
// so, and the change done is the report's last.
TEST_F(DiscChangeTwoDiscsTest, TheLidStaysOpenTenFramesAndTheDoneChangeIsReported)
{
    bool underWay = false;
    system.frameCounter = 100;
    const std::string started = stepAsking("TEST-00002", underWay);
    EXPECT_EQ(started, "disc change: the game asks for TEST-00002, the us release at frame 100; one.bin out, two.bin "
                       "in\n");
    seeTheLid(system);
    ASSERT_TRUE(system.cdrom.lidSeen());
    system.frameCounter = 109;
    stepAsking("TEST-00002", underWay);
    EXPECT_EQ(change.phase, qv::DiscChange::lidOpen) << "nine frames";
    system.frameCounter = 110;
    stepAsking("TEST-00002", underWay);
    EXPECT_TRUE(underWay);
    EXPECT_EQ(change.phase, qv::DiscChange::lidClosed);
    system.frameCounter = 112;
    const std::string closed = change.report(system);
    EXPECT_EQ(closed.rfind("change: the lid closed on two.bin (TEST-00002, the us release), waiting for the game to "
                           "take it (frame 100, 12 frames ago)\nchanges made: 0\n",
                           0),
              0u)
        << closed;
    module.asked = {qv::DiscRequest::nothing, ""};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(change.step(system, &module, titles, {}));
    const std::string done = testing::internal::GetCapturedStdout();
    EXPECT_EQ(done, change.lastMessage + "\n");
    const std::string report = change.report(system);
    EXPECT_EQ(report.rfind("change: none under way\nchanges made: 1; the last: disc change: done in 12 frames (", 0),
              0u)
        << report;
}

// Two images of the asked serial: the one of the release in the drive goes in, though the
// other was found first.
TEST(DiscChangeReleasesTest, TheImageOfTheReleaseInTheDriveGoesBeforeOneFoundFirst)
{
    TempFolder temp;
    qv::rec::Runtime runtime;
    qv::TitleModules titles;
    registerTestTitle(runtime, titles);
    makeTestDisc(temp, "one", titleDisc("TEST_000.01", goodExe(), "us"));
    makeTestDisc(temp, "a_two", titleDisc("TEST_000.02", goodExe(), "eu"));
    makeTestDisc(temp, "b_two", titleDisc("TEST_000.02", goodExe(), "us"));
    InFolder here(temp.root());
    qv::System system;
    std::string reason;
    ASSERT_TRUE(system.loadDisc("one.bin", reason)) << reason;
    AskingModule module;
    module.asked = {qv::DiscRequest::asksForDisc, "TEST-00002"};
    qv::DiscChange change;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(change.step(system, &module, titles, {}));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(change.found.size(), 3u);
    EXPECT_EQ(change.found[0].path, "a_two.bin") << "found first";
    EXPECT_EQ(system.discImagePath, "b_two.bin");
    EXPECT_EQ(change.askedText, "TEST-00002, the us release");
}

} // namespace
