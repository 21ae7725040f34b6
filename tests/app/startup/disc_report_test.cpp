#include "app/startup/disc_report.h"

#include "app/disc_fixture.h"
#include "app/startup/host_objects.h"
#include "console/system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv::test {
namespace {

// A title module whose game asks for whatever the test says.
class AskingModule : public TestTitleModule {
public:
    DiscRequest discRequest(const Bus&, uint32_t) override { return asked; }
    DiscRequest asked;
};

constexpr const char* noneSearched =
    "change: none under way\nchanges made: 0\n"
    "discs found: none searched for yet (the search runs at the game's first request)\n";

TEST(DiscReportTest, TheDriveTheReleaseTheGamesRequestAndTheChange)
{
    TempFolder temp;
    makeTestDisc(temp, "one", titleDisc("TEST_000.01", goodExe(), "us"));
    InFolder here(temp.root());
    auto host = std::make_unique<HostObjects>();
    std::string text;
    EXPECT_FALSE(discReport(*host, text));
    EXPECT_EQ(text, "no machine");

    System machine;
    std::string reason;
    ASSERT_TRUE(machine.loadDisc("one.bin", reason)) << reason;
    host->setup.machine = &machine;
    AskingModule module;
    struct Case {
        const char* name;
        bool withModule;
        DiscRequest asked;
        const char* release;
        bool lidOpen;
        std::string expected;
    };
    const Case cases[] = {
        {"no title module",
         false,
         {},
         "",
         false,
         std::string("in the drive: one.bin\nrelease: - (no title module to say) (the disc booted, by the title "
                     "module)\nthe game: no title module for this disc, so nothing is read\n") +
             noneSearched},
        {"nothing asked, a pressed disc",
         true,
         {DiscRequest::nothing, ""},
         "",
         false,
         std::string("in the drive: one.bin\nrelease: pressed (the disc booted, by the title module)\nthe game: asks "
                     "for nothing\n") +
             noneSearched},
        {"a disc asked for, the lid open",
         true,
         {DiscRequest::asksForDisc, "TEST-00002"},
         "us",
         true,
         std::string("in the drive: one.bin (the lid is open)\nrelease: us (the disc booted, by the title "
                     "module)\nthe game: asks for TEST-00002\n") +
             noneSearched},
        {"the game going through a change",
         true,
         {DiscRequest::changing, ""},
         "us",
         false,
         std::string("in the drive: one.bin\nrelease: us (the disc booted, by the title module)\nthe game: going "
                     "through a change\n") +
             noneSearched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->setup.titleModule = c.withModule ? &module : nullptr;
        module.asked = c.asked;
        host->profile.releaseRead = c.release;
        if (c.lidOpen)
            machine.cdrom.openLid();
        else if (machine.cdrom.lidOpen())
            machine.cdrom.closeLid();
        ASSERT_TRUE(discReport(*host, text));
        EXPECT_EQ(text, c.expected);
    }
    host->setup.machine = nullptr;
}

} // namespace
} // namespace qv::test
