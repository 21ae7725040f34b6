#include "core/title_module.h"

#include "core/title_modules.h"
#include "core/vram_rect.h"
#include "cpu/bus.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class SerialModule : public TitleModule {
public:
    SerialModule(std::string serial, const char* name) : serial_(std::move(serial)), name_(name) {}
    const char* titleName() const override { return name_; }
    bool claimsDisc(const std::string& serial) const override { return serial == serial_; }

private:
    std::string serial_;
    const char* name_;
};

TEST(TitleModuleTest, TheFirstAddedModuleThatClaimsTheSerialWins)
{
    SerialModule firstModule("TEST-00001", "First");
    SerialModule secondModule("TEST-00001", "Second");
    SerialModule otherModule("TEST-00002", "Other");
    TitleModules titles;
    titles.add(firstModule);
    titles.add(secondModule);
    titles.add(otherModule);
    titles.add(firstModule);
    EXPECT_EQ(titles.titleModules().size(), 3u);
    EXPECT_EQ(titles.titleModuleFor("TEST-00001"), &firstModule);
    EXPECT_EQ(titles.titleModuleFor("TEST-00002"), &otherModule);
    EXPECT_EQ(titles.titleModuleFor("TEST-00003"), nullptr);
    EXPECT_EQ(titles.titleModuleFor("TEST-00001 "), nullptr);
    EXPECT_EQ(titles.discTitle("TEST-00002"), "Other (TEST-00002)");
    EXPECT_EQ(titles.discTitle("TEST-00009"), "TEST-00009");
}

TEST(TitleModuleTest, DefaultsSayNothing)
{
    TitleModule quiet;
    const Bus bus;
    EXPECT_STREQ(quiet.titleName(), "");
    EXPECT_FALSE(quiet.claimsDisc("TEST-00001"));
    EXPECT_EQ(quiet.folder(), "");
    std::string note;
    EXPECT_EQ(quiet.releaseName("TEST-00001", {}, note), "");
    std::string error;
    EXPECT_FALSE(quiet.readDirective({"camera", "1"}, error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(quiet.discRequest(bus, 0).kind, DiscRequest::nothing);
    EXPECT_TRUE(quiet.worldRegions().empty());
    EXPECT_EQ(quiet.routineKindAt(0x80010000), 0);
    EXPECT_EQ(quiet.spareNumberA(), 0.0);
    EXPECT_FALSE(quiet.keepsWorldOverlay());
    std::vector<uint32_t> list = {1, 2};
    EXPECT_FALSE(quiet.captureList(bus, list));
    EXPECT_TRUE(list.empty());
    std::string output;
    EXPECT_FALSE(quiet.debugCommand("help", output));
    EXPECT_EQ(quiet.registryPath(), "");
    std::vector<VramRect> rects = {{1, 2, 3, 4}};
    quiet.titlePictureRects(rects, 0, 0);
    EXPECT_TRUE(rects.empty());
    EXPECT_FALSE(quiet.acceptsTitlePicture(0x1234));
}

} // namespace
} // namespace qv
