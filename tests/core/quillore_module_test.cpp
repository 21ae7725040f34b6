#include "core/quillore_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/text_utils.h"
#include "core/game_camera.h"
#include "core/vram_rect.h"
#include "cpu/bus.h"

namespace qv {
namespace {

void readLine(QuilloreModule& module, const char* line)
{
    std::string error;
    ASSERT_TRUE(module.readDirective(splitWords(line), error));
    ASSERT_EQ(error, "") << line;
}

TEST(QuilloreModuleTest, ClaimsOnlyItsSerial)
{
    const QuilloreModule module;
    EXPECT_TRUE(module.claimsDisc("KVQD-58213"));
    for (const char* other : {"KVQD-5821", "kvqd-58213", "KVQD-58213 ", "KVQD-58214", ""})
        EXPECT_FALSE(module.claimsDisc(other)) << other;
    EXPECT_STREQ(module.titleName(), "Quillore");
    EXPECT_EQ(module.folder(), "title/KVQD-58213");
}

// Another title's module, added before the title's own.
class SerialOnly : public TitleModule {
public:
    bool claimsDisc(const std::string& serial) const override { return serial == "TEST-00001"; }
};

TEST(QuilloreModuleTest, RegistersOnceBesideOtherTitles)
{
    SerialOnly other;
    TitleModules titles;
    titles.add(other);
    registerTitleModule(titles);
    const std::size_t registered = titles.titleModules().size();
    registerTitleModule(titles);
    EXPECT_EQ(titles.titleModules().size(), registered);
    EXPECT_EQ(registered, 2u);
    TitleModule* module = titles.titleModuleFor("KVQD-58213");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::count(titles.titleModules().begin(), titles.titleModules().end(), module), 1);
    EXPECT_EQ(titles.discTitle("KVQD-58213"), "Quillore (KVQD-58213)");
    EXPECT_EQ(module->folder(), "title/KVQD-58213");
}

TEST(QuilloreModuleTest, SimpleAnswers)
{
    QuilloreModule module;
    std::string output = "earlier";
    EXPECT_FALSE(module.debugCommand("help me", output));
    EXPECT_EQ(output, "this title has no debug commands");
    EXPECT_EQ(module.paletteRules(), "no palette rules");
    EXPECT_EQ(module.effectRules(), "no effect rules");
    EXPECT_EQ(module.registryPath(), "");
    EXPECT_FALSE(module.keepsWorldOverlay());
    EXPECT_EQ(module.routineKindAt(0x80010000), 0);
    EXPECT_EQ(module.domeDescription(), "the sky dome by its drawing routines (0 ranges)");
    std::vector<VramRect> rects = {{1, 2, 3, 4}};
    module.titlePictureRects(rects, 0, 0);
    EXPECT_TRUE(rects.empty());
    EXPECT_FALSE(module.acceptsTitlePicture(0x1234));

    readLine(module, "light rgbc=primitive ops=0,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14,15,16,17,18,19,1A,1B,1C,"
                     "1D,1E,1F,20,21,22,23,24,25,26,27,28,29,2A,2B,2C,2D,2E,2F,30,31,32,33,34,35,36,37,38,39,3A,3B,"
                     "3C,3D,3E,3F");
    float first = 0;
    float second = 0;
    EXPECT_TRUE(module.primitiveColourOp(63, first, second));
    EXPECT_FALSE(module.primitiveColourOp(64, first, second));
    EXPECT_FALSE(module.primitiveColourOp(0x80000000u, first, second));
}

// The game's camera: a 3x3 matrix of signed 16-bit 4.12 values at the rotation address
// and three signed 32-bit values at the position address.
class GameCameraTest : public testing::Test {
protected:
    static constexpr uint32_t rotation = 0x80040000;
    static constexpr uint32_t position = 0x80040020;

    Bus bus;
    QuilloreModule module;

    void layOut(const int16_t (&matrix)[9], int32_t x, int32_t y, int32_t z)
    {
        ASSERT_TRUE(bus.copyIn(rotation, matrix, sizeof matrix));
        const int32_t place[3] = {x, y, z};
        ASSERT_TRUE(bus.copyIn(position, place, sizeof place));
    }
};

TEST_F(GameCameraTest, ReadsTheIdentityScaledAndMoved)
{
    readLine(module, "camera rot=80040000 pos=80040020 pos_offset=0,0,0 pos_scale=2");
    layOut({4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 100, 0, 0);
    WorldCameraAnswer answer;
    ASSERT_TRUE(module.gameCamera(bus, answer));
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(answer.rotation[i], identity[i]) << i;
    EXPECT_TRUE(answer.hasRotation);
    EXPECT_TRUE(answer.hasPosition);
    EXPECT_TRUE(answer.fromGame);
    EXPECT_EQ(answer.position[0], 50.0f);
    EXPECT_EQ(answer.position[1], 0.0f);
    EXPECT_EQ(answer.position[2], 0.0f);
}

TEST_F(GameCameraTest, ScalesEachRowAndTakesTheOffset)
{
    readLine(module, "camera rot=80040000 pos=80040020 pos_offset=10,-20,0.5");
    // A turn about y by a quarter, its rows written at twice the unit length.
    layOut({0, 0, -8192, 0, 8192, 0, 8192, 0, 0}, -30, 40, 7);
    WorldCameraAnswer answer;
    ASSERT_TRUE(module.gameCamera(bus, answer));
    const float turned[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(answer.rotation[i], turned[i]) << i;
    EXPECT_EQ(answer.position[0], -40.0f);
    EXPECT_EQ(answer.position[1], 60.0f);
    EXPECT_EQ(answer.position[2], 6.5f);
}

TEST_F(GameCameraTest, RefusesWhatIsNoRotation)
{
    readLine(module, "camera rot=80040000 pos=80040020");
    struct Case {
        const char* what;
        int16_t matrix[9];
    };
    const Case cases[] = {
        {"all zeros", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a reflection", {-4096, 0, 0, 0, 4096, 0, 0, 0, 4096}},
        {"a row shorter than a quarter", {1000, 0, 0, 0, 4096, 0, 0, 0, 4096}},
        {"rows that are not square to each other", {4096, 0, 0, 2896, 2896, 0, 0, 0, 4096}},
    };
    for (const Case& c : cases) {
        layOut(c.matrix, 1, 2, 3);
        WorldCameraAnswer answer;
        answer.position[0] = 9.0f;
        EXPECT_FALSE(module.gameCamera(bus, answer)) << c.what;
        EXPECT_FALSE(answer.hasRotation) << c.what;
        EXPECT_EQ(answer.position[0], 9.0f) << "the answer stays untouched: " << c.what;
    }
}

TEST_F(GameCameraTest, NeedsBothAddressesReadable)
{
    WorldCameraAnswer answer;
    layOut({4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 0, 0, 0);
    EXPECT_FALSE(module.gameCamera(bus, answer)) << "no camera line";
    readLine(module, "camera rot=80040000");
    EXPECT_FALSE(module.gameCamera(bus, answer)) << "no position address";
    readLine(module, "camera pos=801FFFF8");
    EXPECT_FALSE(module.gameCamera(bus, answer)) << "the position runs past the end of RAM";
    readLine(module, "camera pos=80040020");
    EXPECT_TRUE(module.gameCamera(bus, answer));
}

} // namespace
} // namespace qv
