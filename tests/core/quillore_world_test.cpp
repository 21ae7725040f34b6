#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/text_utils.h"
#include "core/car_models.h"
#include "core/game_camera.h"
#include "core/quillore_module.h"
#include "core/title_world.h"
#include "core/world_math.h"
#include "cpu/bus.h"
#include "guest_memory_test.h"
#include "temp_folder.h"

namespace qv {
namespace {

// The profile of a two-car race; later lines of a test take the place of these.
const char* const raceProfile[] = {
    "world_state tick=80104000 car_camera=80104004 lens=256,160,120 canvas=320,240",
    "camera rot=8010C000 pos=8010C020 pos_scale=2",
    "camera_rig car=8010D000 place=10 view=20:4 pitch=24 yaw=28 roll=2C body_pitch=30 body_roll=34 roll_shake=38 "
    "wheels=60 wheelbase=68 track=6A angles=8010D004 atan=8010D100 chase_roll=6C crawl=70",
    "camera_eyes chase=0,-200,-600 car=0,-50,10 crawl_below=-30000 chase_crawl=12 car_crawl=4",
    "world_car place=10 body=80 pitch=24 yaw=28 roll=2C body_pitch=30 body_roll=34 steer=90 spin=94 rear_axis=6 "
    "pair_clut=40 nodes=body,rear,front_left,front_right",
    "cars list=80100000 count=80100040 slots=80100100 loader=80012340 pos=10 slot=A0 present=A4 model=10 bodies=0 "
    "select=80100200 paint=80100300",
    "race state=80106000 racing=3 lap=24 lap_ms=80106004 best_ms=80106008",
    "world_mirror on=80110000 may=80110004 off=80110008 mode=8011000C slide=80110010 lens=128,80,60 "
    "view=200,16,304,64 backing=198,14,306,66 colour=10,20,30",
    "world_lamps state=80180000 record=100 index=B0 index_base=80170000 tail=F0 brake=40 night=80170004 mirror=4",
    "world_fog far=80105000,80105004,80105008 near=1000 near_h=64",
    "sky dome=8010B000 metres_per_unit=2.5",
    "world_cut move=3 turn=20",
};

constexpr uint32_t firstCar = 0x80120000;
constexpr uint32_t secondCar = 0x80120200;
constexpr uint32_t modelDescription = 0x80130000;
constexpr uint32_t vertices = 0x80140100;
constexpr uint32_t lampTable = 0x80180000;

class QuilloreWorldTest : public test::GuestMemoryTest {
protected:
    test::TempFolder folder;
    QuilloreModule module{folder.root().string()};

    void SetUp() override
    {
        folder.write("stages/harbour/runtime.txt", "course_index 80010000 1\n");
        for (const char* line : raceProfile)
            readLine(line);
        layOutRace();
    }

    void readLine(const char* line) { readModuleLine(module, line); }

    // The game's chase camera behind the first car for its angle words.
    void chaseCamera(int32_t pitch, int32_t yaw)
    {
        words(0x8010D004, {pitch, yaw, 0});
        const Vector3 turned = rotateByCarAngles(pitch, yaw, 0, {0, -200, -600});
        words(0x8010C020, {int32_t(std::lround(1000 + turned[0])), int32_t(std::lround(-50 + turned[1])),
                           int32_t(std::lround(2000 + turned[2]))});
    }

    void layOutRace()
    {
        word(0x80010000, 1);
        word(0x80104000, 1);
        word(0x80104004, 1);
        word(0x80106000, 3);
        for (int i = 0; i <= 1024; ++i)
            half(0x8010D100 + 2 * i, uint16_t(std::lround(std::atan(i / 1024.0) * 4096.0 / (2 * M_PI))));
        word(0x8010D000, firstCar);
        words(0x80100000, {int32_t(firstCar), int32_t(secondCar)});
        word(0x80100040, 2);

        // Two slots: the first car's pair and its second car (slot halfwords 0 and 3).
        words(0x80100100, {int32_t(modelDescription), int32_t(modelDescription + 0x100)});
        word(0x80100200, 0x00170201);
        word(0x80100204, 0x00050100);
        half(0x80100304, 3);
        for (uint32_t description : {modelDescription, modelDescription + 0x100}) {
            const int16_t front[3] = {100, 20, 150};
            ASSERT_TRUE(bus.copyIn(description, front, sizeof front));
            ASSERT_TRUE(bus.copyIn(description + 6, "\x01", 1));
            words(description + 0x10, {1, int32_t(vertices), int32_t(vertices + 0x40), int32_t(0x80140000u)});
        }
        // One part: a packet of two equal textured quadrilaterals.
        words(0x80140000, {0x00020003});
        for (uint32_t quad = 0; quad < 2; ++quad) {
            const uint32_t at = 0x80140004 + 32 * quad;
            const uint8_t uv[8] = {10, 20, 40, 20, 10, 50, 40, 50};
            ASSERT_TRUE(bus.copyIn(at + 20, uv, 2));
            half(at + 22, 0x1234);
            ASSERT_TRUE(bus.copyIn(at + 24, uv + 2, 2));
            half(at + 26, 0x0095);
            ASSERT_TRUE(bus.copyIn(at + 28, uv + 4, 4));
        }
        word(0x80140044, 0x00000009);
        for (uint32_t i = 0; i < 0x40; i += 4)
            word(vertices + i, 0x01000100 * (i + 1));

        // The first car, the camera's, chased; the second turned a quarter with its rear spun.
        words(firstCar + 0x10, {1000, -50, 2000});
        words(firstCar + 0x24, {85, 100, 0});
        words(firstCar + 0x80, {1000, -80, 2000});
        half(firstCar + 0x30, 3);
        half(firstCar + 0x68, 400);
        half(firstCar + 0x6A, 200);
        half(firstCar + 0xB0, 4);
        words(secondCar + 0x10, {3000, -50, 2400});
        words(secondCar + 0x24, {0, 1024, 0});
        words(secondCar + 0x80, {3000, -60, 2400});
        word(secondCar + 0x94, 0x1400);
        word(secondCar + 0x90, 120);
        half(secondCar + 0xA0, 3);
        half(secondCar + 0xB0, 5);

        // Lamps: the main view's records lie two on (the base), the mirror's copy 4 bytes in.
        word(0x80170000, 2);
        word(lampTable + 7 * 0x100 + 0xF0, 64);
        word(lampTable + 7 * 0x100 + 0x40, 300);
        word(lampTable + 5 * 0x100 + 4 + 0xF0, 128);

        words(0x80110000, {1, 1, 0, 1, 0});
        words(0x80105000, {10, 20, 30});
        chaseCamera(0, 0);
    }

    TitleWorld describe()
    {
        TitleWorld world;
        EXPECT_TRUE(module.describeWorld(bus, world));
        return world;
    }

    struct Write {
        uint32_t address;
        uint32_t value;
        bool halfword;
    };

    // A fresh module with the race's lines and these after them, over the race's memory
    // with these writes: the world is not drawn, for the reason given.
    void expectFailure(const std::vector<const char*>& lines, const std::vector<Write>& writes, const char* reason)
    {
        QuilloreModule fresh(folder.root().string());
        std::string error;
        for (const char* line : raceProfile)
            ASSERT_TRUE(fresh.readDirective(splitWords(line), error));
        for (const char* line : lines) {
            ASSERT_TRUE(fresh.readDirective(splitWords(line), error));
            ASSERT_EQ(error, "") << line;
        }
        Bus changed;
        changed.ram = bus.ram;
        for (const Write& w : writes)
            ASSERT_TRUE(changed.copyIn(w.address, &w.value, w.halfword ? 2 : 4));
        TitleWorld world;
        ASSERT_TRUE(fresh.describeWorld(changed, world));
        EXPECT_FALSE(world.drawn);
        EXPECT_EQ(world.reason, reason);
        EXPECT_TRUE(world.bodies.empty());
        EXPECT_EQ(world.camera.valid, 0);
    }
};

void expectRotation(const std::array<float, 9>& actual, const std::array<float, 9>& expected)
{
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "element " << i;
}

TEST_F(QuilloreWorldTest, AChaseOverSeveralStepsIsHeldEasedPosedPaintedAndLit)
{
    TitleWorld first = describe();
    ASSERT_TRUE(first.drawn) << first.reason;
    EXPECT_EQ(first.step, 1u);
    EXPECT_EQ(first.stageFolder, (folder.root() / "stages" / "harbour").string());
    EXPECT_EQ(first.metresPerUnit, 2.5);
    EXPECT_EQ(first.cutMove, 3.0);
    EXPECT_EQ(first.camera.valid, 1);
    EXPECT_EQ(first.camera.carRig, 1);
    EXPECT_EQ(first.camera.changes, 1u);
    EXPECT_EQ(first.camera.note, "the chase view's easing begun again from the game's this frame");
    expectRotation(first.camera.rotation, anglesToMatrix(0, 0, 0));
    EXPECT_NEAR(first.camera.eye[0], 500, 1e-6);
    EXPECT_NEAR(first.camera.eye[1], -125, 1e-6);
    EXPECT_NEAR(first.camera.eye[2], 1300, 1e-6);
    EXPECT_EQ(first.camera.lens, 256.0f);
    EXPECT_EQ(first.camera.centreX, 160.0f);
    EXPECT_EQ(first.camera.canvasHeight, 240u);
    EXPECT_EQ(first.fog.on, 1);
    EXPECT_EQ(first.fog.near, -5000);
    EXPECT_EQ(first.fog.far, 0x1400000);
    EXPECT_EQ(first.fog.lens, 256);
    EXPECT_EQ(first.fog.farColour, (std::array<int32_t, 3>{160, 320, 480}));

    // The game eases its words an eighth and a sixth of the way; the rebuild follows in
    // fractions of a unit.
    word(0x80104000, 2);
    chaseCamera(10, 16);
    const TitleWorld second = describe();
    ASSERT_TRUE(second.drawn) << second.reason;
    EXPECT_EQ(second.camera.note, "");
    EXPECT_EQ(second.camera.changes, 1u) << "the same camera";
    expectRotation(second.camera.rotation, anglesToMatrix(10.625, 100.0 / 6, 0));

    ASSERT_EQ(second.bodies.size(), 2u);
    const WorldBody& player = second.bodies[0];
    const WorldBody& other = second.bodies[1];
    EXPECT_EQ(player.label, "the player's car");
    EXPECT_EQ(player.cameraCar, 1);
    EXPECT_EQ(player.drawn, 1);
    EXPECT_EQ(other.label, "car 1");
    EXPECT_EQ(other.id, 1u);
    EXPECT_EQ(player.modelName, "141");
    EXPECT_EQ(other.modelName, "363:2p");
    std::vector<uint8_t> vertexBytes(0x40);
    ASSERT_TRUE(bus.copyOut(vertices, vertexBytes.data(), vertexBytes.size()));
    EXPECT_EQ(other.modelKey, fnv1a64(vertexBytes.data(), vertexBytes.size()));
    EXPECT_EQ(other.position, (std::array<double, 3>{1500, -25, 1200}));
    expectRotation(other.rotation, {0, 0, -1, 0, 1, 0, 1, 0, 0});

    ASSERT_EQ(other.nodes.size(), 4u);
    EXPECT_EQ(other.nodes[0].name, "body");
    EXPECT_NEAR(other.nodes[0].translation[1], -10, 1e-9);
    EXPECT_EQ(other.nodes[1].name, "rear");
    // Bit 12 of the spin turns the rear the other way: a quarter back about Y.
    EXPECT_NEAR(other.nodes[1].rotation[1], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(other.nodes[1].rotation[3], std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(other.nodes[2].name, "front_right");
    EXPECT_EQ(other.nodes[2].pivot, (std::array<double, 3>{400, 80, -600}));
    EXPECT_EQ(other.nodes[3].name, "front_left");
    EXPECT_EQ(other.nodes[3].pivot, (std::array<double, 3>{-400, 80, -600}));

    ASSERT_EQ(player.paint.size(), 1u);
    const PaintArea& area = player.paint[0];
    EXPECT_EQ(area.count, 2u);
    EXPECT_EQ(area.pageX, 320);
    EXPECT_EQ(area.pageY, 256);
    EXPECT_EQ(area.depth, 8);
    EXPECT_EQ(area.paletteX, 832);
    EXPECT_EQ(area.paletteY, 72);
    EXPECT_EQ(area.uMin, 10);
    EXPECT_EQ(area.vMax, 50);
    ASSERT_EQ(other.paint.size(), 1u);
    EXPECT_EQ(other.paint[0].paletteY, 73) << "the pair's second car takes the pair palette";

    const BodyControls mainLamps = {{"light_head", 0}, {"light_tail", 0.5f}, {"light_brake", 255 / 128.0f}};
    EXPECT_EQ(other.controls, mainLamps);
    EXPECT_EQ(player.light.present, 0) << "the profile names no course light";

    ASSERT_EQ(second.mirrorViews.size(), 1u);
    const TitleInset& mirror = second.mirrorViews[0];
    EXPECT_EQ(mirror.label, "the rear-view mirror");
    EXPECT_NEAR(mirror.rotation[0], 1, 1e-6f) << "the mirror image of half a turn";
    EXPECT_NEAR(mirror.rotation[4], std::cos(6 / angleUnitsPerRadian), 1e-6f) << "pitched by twice the body's";
    EXPECT_EQ(mirror.window[1], 16.0f);
    EXPECT_EQ(mirror.backingWindow[0], 198.0f);
    EXPECT_EQ(mirror.colour[2], 30);
    const BodyControls dark = {{"light_head", 0}, {"light_tail", 0}, {"light_brake", 0}};
    ASSERT_EQ(player.insetControls.size(), 1u);
    EXPECT_EQ(player.insetControls[0], dark) << "the first car of the list is never lit in the mirror";
    ASSERT_EQ(other.insetControls.size(), 1u);
    EXPECT_EQ(other.insetControls[0], (BodyControls{{"light_head", 0}, {"light_tail", 1}, {"light_brake", 0}}));

    // Within the step the world is held, but the mirror's lamps are lit again.
    word(lampTable + 5 * 0x100 + 4 + 0xF0, 32);
    word(lampTable + 7 * 0x100 + 0xF0, 0);
    chaseCamera(40, 40);
    const TitleWorld held = describe();
    EXPECT_EQ(held.camera.note, "");
    expectRotation(held.camera.rotation, second.camera.rotation);
    EXPECT_EQ(held.bodies[1].controls, mainLamps);
    EXPECT_EQ(held.bodies[1].insetControls[0][1].value, 0.25f);

    // A step back: the game started again, and the count of cameras with it.
    word(0x80104000, 1);
    half(firstCar + 0x20, 4);
    const TitleWorld again = describe();
    EXPECT_EQ(again.camera.changes, 1u);
}

TEST_F(QuilloreWorldTest, TheCarsOwnViewLeavesThePlayersCarUndrawn)
{
    half(firstCar + 0x20, 4);
    TitleWorld world = describe();
    ASSERT_TRUE(world.drawn) << world.reason;
    EXPECT_EQ(world.camera.changes, 1u);
    EXPECT_EQ(world.camera.note, "") << "the level car's own view is rebuilt";
    expectRotation(world.camera.rotation, anglesToMatrix(85 + 6, 100, 0));
    ASSERT_EQ(world.bodies.size(), 2u);
    EXPECT_EQ(world.bodies[0].label, "the player's car, from inside it");
    EXPECT_EQ(world.bodies[0].seenFromInside, 1);
    EXPECT_EQ(world.bodies[0].drawn, 0);
    EXPECT_TRUE(world.bodies[0].paint.empty());
    EXPECT_TRUE(world.bodies[0].insetControls.empty());

    // Back to the chase on the next step: a change of camera.
    word(0x80104000, 2);
    half(firstCar + 0x20, 0);
    world = describe();
    EXPECT_EQ(world.camera.changes, 2u);
}

TEST_F(QuilloreWorldTest, WithoutEveryLineTheWorldIsNotDescribed)
{
    QuilloreModule bare(folder.root().string());
    TitleWorld world;
    world.reason = "untouched";
    EXPECT_FALSE(bare.describeWorld(bus, world));
    EXPECT_EQ(world.reason, "untouched");
}

TEST_F(QuilloreWorldTest, EveryFailureHasItsReason)
{
    struct Case {
        const char* line;
        uint32_t address;
        uint32_t value;
        const char* reason;
    };
    const Case cases[] = {
        {"world_state tick=801FFFFE car_camera=80104004 lens=256,160,120 canvas=320,240", 0, 0,
         "the step count did not read"},
        {nullptr, 0x80010000, 2, "no stage folder is the course loaded now"},
        {"screens group=80112000 entry=80112002 world=1/2", 0x80112000, 0x00030001,
         "the game is on a screen the world is not drawn on (the `screens` line's `world`)"},
        {"world_state tick=80104000 car_camera=801FFFFE lens=256,160,120 canvas=320,240", 0, 0,
         "the camera's mode did not read"},
        {nullptr, 0x80104004, 2, "the camera is not the car's: a menu's"},
        {nullptr, 0x80104004, 0, "the camera is not the car's: a menu's"},
        {nullptr, 0x8010D000, 0x00120000, "no car record for the camera"},
        {nullptr, 0x80106000, 5, "the race is in none of the states the world is drawn in (the `race` line's `world`)"},
        {nullptr, 0x8010D900, 0x01FF0000, "the arctangent table did not read as the game's"},
        {"camera rot=8010C000 pos=801FFFFC pos_scale=2", 0, 0, "the chase view's words did not read"},
        {"cars list=80100000 count=801FFFFE slots=80100100 loader=80012340 pos=10 slot=A0 present=A4 model=10 "
         "bodies=0 select=80100200 paint=80100300",
         0, 0, "the car count did not read"},
        {nullptr, 0x80100004, 0x801FFF00, "a car's record did not read"},
        {nullptr, secondCar + 0xA0, 0x80, "a car's slot description did not read"},
        {nullptr, modelDescription + 0x118, vertices + 0x41, "a car's model did not read"},
        {"world_replay table=80111000 course_end=80111004 track=10 record=40 kind=20 section=24 lens=28", 0x80104004, 0,
         "the replay's camera table did not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<const char*> lines;
        if (c.line != nullptr)
            lines.push_back(c.line);
        std::vector<Write> writes;
        if (c.address != 0)
            writes.push_back({c.address, c.value, false});
        expectFailure(lines, writes, c.reason);
    }
}

// The screen, the fly-by and the intro: each needs lines and words of its own before its
// reason can be reached.
TEST_F(QuilloreWorldTest, TheScreenFlyByAndIntroFailWithTheirReasons)
{
    struct Case {
        std::vector<const char*> lines;
        std::vector<Write> writes;
        const char* reason;
    };
    // The screen 2/1, the race still, and the camera's eye words past the end of RAM.
    const std::vector<Write> screenTwoOne = {{0x80112000, 2, true}, {0x80112002, 1, true}, {0x80106000, 0, false}};
    const char* const screens = "screens group=80112000 entry=80112002 world=2/1";
    const char* const eyePastRam = "camera rot=8010C000 pos=801FFFFC pos_scale=2";
    std::vector<Write> flyby = screenTwoOne;
    flyby.insert(flyby.end(), {{0x8010E000, 3, false}, {0x8010E004, 300, false}});
    std::vector<Write> intro = screenTwoOne;
    intro.insert(intro.end(), {{0x80104004, 2, false}, {0x8010F000, 3, false}});
    const Case cases[] = {
        {{"screens group=1F000000 entry=80112002 world=2/1"}, {}, "the game's screen did not read"},
        {{screens, "world_flyby mode=8010E000 modes=3 lens=8010E004 shot=8010E008 screens=2/1", eyePastRam},
         flyby,
         "the fly-by camera's words did not read"},
        {{screens, "world_intro step=8010F000 from=1 steps=8 screens=2/1", eyePastRam},
         intro,
         "the intro camera's words did not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        expectFailure(c.lines, c.writes, c.reason);
    }
}

TEST_F(QuilloreWorldTest, AFailureOnAKnownStageStillListsTheCarsModels)
{
    word(0x80104004, 2);
    const TitleWorld world = describe();
    EXPECT_EQ(world.reason, "the camera is not the car's: a menu's");
    EXPECT_EQ(world.carModelNames, (std::vector<std::string>{"141", "363:2p"}));
    ASSERT_EQ(world.carModelKeys.size(), 2u);
    EXPECT_EQ(world.carModelKeys[0], world.carModelKeys[1]);

    word(0x80010000, 2);
    word(0x80104000, 2);
    EXPECT_TRUE(describe().carModelNames.empty()) << "no stage folder, no list";
}

TEST_F(QuilloreWorldTest, AbsentCarsAreSkippedAndTheCountIsCapped)
{
    word(0x80100040, 40);
    half(firstCar + 0xA4, 0xFFFF);
    const TitleWorld world = describe();
    ASSERT_TRUE(world.drawn) << world.reason;
    ASSERT_EQ(world.bodies.size(), 1u);
    EXPECT_EQ(world.bodies[0].label, "car 1");
}

TEST_F(QuilloreWorldTest, TheChaseEyeMayBeThreeUnitsOff)
{
    struct Case {
        int32_t offX;
        const char* note;
    };
    const Case cases[] = {
        {3, "the chase view's easing begun again from the game's this frame"},
        {-3, "the chase view's easing begun again from the game's this frame"},
        {4, "the eye is not the chase view's this frame"},
    };
    uint32_t step = 1;
    for (const Case& c : cases) {
        word(0x80104000, step++);
        word(0x8010C020, uint32_t(1000 + c.offX));
        EXPECT_EQ(describe().camera.note, c.note) << c.offX;
    }
    // Half a unit more of the chase eye puts 3 off at 3.5.
    readLine("camera_eyes chase=0.5,-200,-600 car=0,-50,10 crawl_below=-30000 chase_crawl=12 car_crawl=4");
    word(0x80104000, step++);
    word(0x8010C020, 1003);
    EXPECT_EQ(describe().camera.note, "the eye is not the chase view's this frame");
    word(0x80104000, step++);
    word(0x8010C020, 1002);
    EXPECT_EQ(describe().camera.note, "the chase view's easing begun again from the game's this frame");
}

TEST_F(QuilloreWorldTest, AnotherCameraIsTheGamesOwnWithItsReason)
{
    words(0x8010D004, {0, 0, 7});
    TitleWorld world = describe();
    ASSERT_TRUE(world.drawn);
    EXPECT_EQ(world.camera.note, "the game's roll word is not the chase view's: another camera this frame");
    expectRotation(world.camera.rotation, anglesToMatrix(0, 0, 7));

    // The car's own view with its body far from what its wheels say.
    word(0x80104000, 2);
    half(firstCar + 0x20, 4);
    half(firstCar + 0x30, 100);
    world = describe();
    EXPECT_EQ(world.camera.note, "the body's angles are far from the suspension's: not rebuilt");
    expectRotation(world.camera.rotation, anglesToMatrix(285, 100, 0));
}

TEST_F(QuilloreWorldTest, TheYawEasesThroughNought)
{
    words(firstCar + 0x24, {0, 10, 0});
    chaseCamera(0, 4090);
    EXPECT_EQ(describe().camera.note, "the chase view's easing begun again from the game's this frame");
    word(0x80104000, 2);
    chaseCamera(0, 4092);
    const TitleWorld world = describe();
    EXPECT_EQ(world.camera.note, "");
    expectRotation(world.camera.rotation, anglesToMatrix(0, 4090 + 16.0 / 6, 0));
}

TEST_F(QuilloreWorldTest, ReplayCamerasAreTheNearestOfTheTable)
{
    readLine("world_replay table=80111000 course_end=80111004 track=C0 record=40 kind=20 section=24 lens=28 zoom=2 "
             "distance=80111008");
    word(0x80104004, 0);
    word(0x80111000, 0x80150000);
    word(0x80111004, 1000);
    word(firstCar + 0xC0, 100);
    const auto record = [&](uint32_t n, uint16_t kind, uint16_t section, int32_t lens) {
        half(0x80150000 + 0x40 * n + 0x20, kind);
        half(0x80150000 + 0x40 * n + 0x24, section);
        word(0x80150000 + 0x40 * n + 0x28, uint32_t(lens));
    };
    record(0, 0, 950, 300);
    record(1, 0, 250, 500);
    record(2, 0, 300, 600);
    record(3, 0, 0xFFFF, 700);
    record(4, 0, 100, 800);
    TitleWorld world = describe();
    ASSERT_TRUE(world.drawn) << world.reason;
    EXPECT_EQ(world.camera.lens, 300.0f) << "150 away about the loop, as near as the later ones; the first wins";
    EXPECT_EQ(world.camera.carRig, 0);
    EXPECT_EQ(world.camera.changes, 1u);
    expectRotation(world.camera.rotation, anglesToMatrix(0, 0, 0));

    struct Case {
        uint16_t kind;
        int32_t lens;
        uint32_t distance;
        float expected;
    };
    const Case zooms[] = {{2, 500, 0x10000, 1024},
                          {0x12, 500, 0x100, 280},
                          {3, 500, 0x100, 500},
                          {2, 3000, 0x8000, 1024}};
    uint32_t step = 2;
    for (const Case& c : zooms) {
        record(0, c.kind, 950, c.lens);
        word(0x80111008, c.distance);
        word(0x80104000, step++);
        EXPECT_EQ(describe().camera.lens, c.expected) << c.kind << " " << c.distance;
    }

    record(0, 0, 950, 0);
    word(0x80104000, step++);
    EXPECT_EQ(describe().reason, "a replay's camera with no lens");
    record(0, 0, 0xFFFF, 300);
    word(0x80104000, step++);
    EXPECT_EQ(describe().reason, "the replay's camera table holds no camera");
    readLine("world_replay table=80111000 course_end=80111004 track=C0 record=40 kind=20 section=24 lens=28 zoom=2");
    record(0, 2, 950, 300);
    word(0x80104000, step++);
    EXPECT_EQ(describe().reason,
              "a replay's zooming camera, whose distance word the profile does not name or did not read");
}

TEST_F(QuilloreWorldTest, TheMirrorIsShownOnlyWhileTheGameShowsIt)
{
    struct Case {
        int32_t off, mode, slide, race;
        std::size_t views;
    };
    const Case cases[] = {
        {1, 1, 0, 3, 0}, {0, 0, 0, 3, 0}, {0, 1, 0, 1, 0}, {0, 1, -64, 3, 0}, {0, 1, -20, 3, 1}, {0, 1, 30, 3, 1},
    };
    uint32_t step = 1;
    readLine("race state=80106000 racing=3 world=1,3 lap=24 lap_ms=80106004 best_ms=80106008");
    for (const Case& c : cases) {
        words(0x80110008, {c.off, c.mode, c.slide});
        word(0x80106000, uint32_t(c.race));
        word(0x80104000, step++);
        const TitleWorld world = describe();
        ASSERT_TRUE(world.drawn) << world.reason;
        EXPECT_EQ(world.mirrorViews.size(), c.views) << c.off << " " << c.mode << " " << c.slide << " " << c.race;
    }
    words(0x80110008, {0, 1, -20});
    word(0x80104000, step++);
    const TitleInset view = describe().mirrorViews.at(0);
    EXPECT_EQ(view.window[1], 0.0f) << "clipped at the screen's top";
    EXPECT_EQ(view.window[3], 44.0f);
    EXPECT_EQ(view.backingWindow[1], -6.0f) << "the backing is not clipped";
}

TEST_F(QuilloreWorldTest, TheLinkRacesMirrorLeavesTheLampsDark)
{
    word(0x8011000C, 4);
    const TitleWorld world = describe();
    ASSERT_EQ(world.mirrorViews.size(), 1u);
    const BodyControls dark = {{"light_head", 0}, {"light_tail", 0}, {"light_brake", 0}};
    EXPECT_EQ(world.bodies.at(1).insetControls.at(0), dark);
    EXPECT_EQ(world.notes, (std::vector<std::string>{"the link race's rear-view mirror draws the car the link names, "
                                                     "not read: its lamps there dark"}));
}

TEST_F(QuilloreWorldTest, LampRecordsAndTheirLimits)
{
    readLine("world_lamps state=80180000 record=100 index=B0 index_base=80170000 tail=F0 brake=40 night=80170004 "
             "flare=48 ring=50 mirror=4");
    const uint32_t record = lampTable + 7 * 0x100;
    word(record + 0x48, 1024);
    word(record + 0x50, 1);
    word(record + 0x54, 2);
    half(record + 0x50 + 8 + 16, 2048);
    BodyControls lamps;
    ASSERT_TRUE(module.carLamps(bus, 5, 1, lamps, false));
    EXPECT_EQ(lamps, (BodyControls{{"light_head", 1},
                                   {"light_tail", 0.5f},
                                   {"light_brake", 255 / 128.0f},
                                   {"light_flare", 0.75f},
                                   {"light_head_cue", 0.5f}}));
    word(record + 0x54, 4);
    lamps.clear();
    ASSERT_TRUE(module.carLamps(bus, 5, 1, lamps, false)) << "a ring index of 4 gives no flare but lamps still";
    EXPECT_EQ(lamps.size(), 3u);
    lamps.clear();
    EXPECT_FALSE(module.carLamps(bus, 62, 1, lamps, false)) << "62 and the base 2 are past the table";
    EXPECT_TRUE(lamps.empty());
    EXPECT_TRUE(module.carLamps(bus, 63, 1, lamps, true)) << "the mirror's records take no base";
}

TEST_F(QuilloreWorldTest, FogNearIsNoughtWithoutItsDivisor)
{
    module.fog.nearH = 0;
    const TitleWorld world = describe();
    EXPECT_EQ(world.fog.on, 1);
    EXPECT_EQ(world.fog.near, 0);
}

TEST_F(QuilloreWorldTest, TheHostsCarCameraIsRebuiltFromTheGamesMatrix)
{
    const auto gameMatrix = [&](double pitch, double yaw) {
        const std::array<float, 9> m = anglesToMatrix(pitch, yaw, 0);
        for (int i = 0; i < 9; ++i)
            half(0x8010C000 + 2 * uint32_t(i), uint16_t(int16_t(std::lround(m[std::size_t(i)] * 4096))));
    };
    CameraRebuild out;
    EXPECT_TRUE(module.readCamera(bus, out, 0));
    EXPECT_EQ(out.reason, "the game's camera did not read") << "no matrix yet";
    gameMatrix(0, 0);
    EXPECT_TRUE(module.readCamera(bus, out, 0));
    EXPECT_EQ(out.rule, "the chase view");
    EXPECT_EQ(out.reason, "the chase view's easing begun again from the game's this frame");
    EXPECT_FALSE(out.rebuilt);
    chaseCamera(10, 16);
    gameMatrix(10, 16);
    EXPECT_TRUE(module.readCamera(bus, out, 0));
    EXPECT_TRUE(out.rebuilt) << out.reason;
    EXPECT_FLOAT_EQ(out.pitchOffset, 0.625f);
    const Vector3 eye = rotateByCarAngles(10.625, 100.0 / 6, 0, {0, -200, -600});
    EXPECT_NEAR(out.eye[0], (1000 + eye[0]) / 2, 1e-3);
    EXPECT_NEAR(out.eye[2], (2000 + eye[2]) / 2, 1e-3);
    word(0x8010D000, 0);
    EXPECT_TRUE(module.readCamera(bus, out, 0));
    EXPECT_EQ(out.reason, "no car record");

    QuilloreModule bare(folder.root().string());
    EXPECT_FALSE(bare.readCamera(bus, out, 0));
}

TEST_F(QuilloreWorldTest, TheFlyByWithItsFigures)
{
    readLine("screens group=80112000 entry=80112002 world=2/1");
    readLine("world_flyby mode=8010E000 modes=1,2,3 lens=8010E004 shot=8010E008 screens=2/1 figures=3");
    readLine("world_figure places=80103000 course=80103004 record=80 model=80103008 mode=8010300C,3 "
             "second=40,80103010 when=80103020,80103040,2");
    half(0x80112000, 2);
    half(0x80112002, 1);
    word(0x80106000, 0);
    words(0x8010E000, {3, 0, 0x105});
    TitleWorld world = describe();
    EXPECT_EQ(world.reason, "the fly-by has not begun (its lens is nought)");

    word(0x8010E004, 300);
    word(0x8010300C, 3);
    word(0x80103000, 0x80160000);
    word(0x80103004, 1);
    word(0x80103008, modelDescription + 0x10);
    word(0x80103010, modelDescription + 0x110);
    words(0x80160080, {100, 200, 300});
    half(0x80160090 + 2, 1024);
    words(0x801600C0, {500, 600, 700});
    half(0x80103040, 1);
    half(0x80103022, 2);
    word(0x80104000, 2);
    world = describe();
    ASSERT_TRUE(world.drawn) << world.reason;
    EXPECT_EQ(world.camera.carRig, 0);
    EXPECT_EQ(world.camera.lens, 300.0f);
    EXPECT_TRUE(world.mirrorViews.empty());
    ASSERT_EQ(world.bodies.size(), 4u);
    const WorldBody& girl = world.bodies[2];
    EXPECT_EQ(girl.label, "the grid girl");
    EXPECT_EQ(girl.id, 100u);
    EXPECT_EQ(girl.position, (std::array<double, 3>{50, 100, 150}));
    expectRotation(girl.rotation, {0, 0, -1, 0, 1, 0, 1, 0, 0});
    EXPECT_EQ(girl.modelKey, world.bodies[0].modelKey);
    EXPECT_EQ(girl.paint.size(), 1u);
    EXPECT_EQ(girl.light.present, 1);
    EXPECT_EQ(world.bodies[3].label, "the second figure");
    EXPECT_EQ(world.bodies[3].secondFigure, 1);
    EXPECT_EQ(world.bodies[3].position[0], 250);

    // The row of the table names no second figure; a new shot is a new camera.
    half(0x80103040, 0xFFFF);
    word(0x8010E008, 0x107);
    word(0x80104000, 3);
    world = describe();
    EXPECT_EQ(world.bodies.size(), 3u);
    EXPECT_EQ(world.camera.changes, 2u);
}

TEST_F(QuilloreWorldTest, TheCourseLightOnACarMixesItsZonesTwoLights)
{
    readLine("world_light zones=80109000 zone_table=4 zone_count=8 course_end=80109008 sections=8010900C "
             "levels=801C0000 level_row=801C0100 track=C4 across=C8 along=CA squares=80109018 op=7");
    readLine("sun lights=8010B004");
    word(0x80109000, 0x80190000);
    word(0x80190004, 0x80190100);
    half(0x80190008, 2);
    word(0x80109008, 1000);
    words(0x80190100, {(500 << 16) | 999, 0x10, 499, 0});
    word(0x8010900C, 0x801B0000);
    word(0x801B0000 + 4 * 600, (3 << 22) | (1 << 6));
    words(0x801C0000, {1024 << 16, (4096 << 16) | 2048});
    word(0x80109018, 2);
    word(0x8010B004, 0x801A0000);
    half(0x801A0002, 1);
    word(0x801A0004, 0x000010);
    half(0x801A0010, 4096);
    word(0x801A0004 + 44, 0x0000FF);

    uint8_t record[512] = {};
    int32_t t = 600;
    std::memcpy(record + 0xC4, &t, 4);
    CourseLightBlock block;
    uint16_t headSwitch = 9;
    module.carLight(bus, record, block, headSwitch);
    EXPECT_EQ(headSwitch, 1);
    EXPECT_EQ(block.present, 1);
    EXPECT_EQ(block.directions[0], 0.75f) << "a quarter of the way to the second light";
    EXPECT_EQ(block.colours[0], 1212 / 4096.0f);
    EXPECT_EQ(block.scale, 4.0f);
    EXPECT_EQ(block.op, 7);

    t = 1200;
    std::memcpy(record + 0xC4, &t, 4);
    headSwitch = 9;
    module.carLight(bus, record, block, headSwitch);
    EXPECT_EQ(headSwitch, 9) << "above the first zone: no zone";
    EXPECT_EQ(block.present, 0);
    EXPECT_EQ(block.scale, 1.0f);
}

TEST_F(QuilloreWorldTest, TheGroundBlockOfALevelCar)
{
    readLine("world_car place=10 body=80 pitch=24 yaw=28 roll=2C body_pitch=30 body_roll=34 steer=90 spin=94 "
             "rear_axis=6 pair_clut=40 heights=100 road=140 air=150 wheelbase=68 track=6A sprung_pitch=168 "
             "sprung_roll=16C nodes=body,rear,front_left,front_right");
    half(secondCar + 0x68, 400);
    half(secondCar + 0x6A, 200);
    for (uint32_t wheel = 0; wheel < 4; ++wheel)
        word(secondCar + 0x100 + 16 * wheel, uint32_t(-40));
    word(secondCar + 0x140, uint32_t(-20));
    half(secondCar + 0x154, 5);
    const TitleWorld world = describe();
    ASSERT_TRUE(world.drawn) << world.reason;
    const GroundBlock& ground = world.bodies.at(1).ground;
    EXPECT_EQ(ground.present, 1);
    expectRotation(ground.unsprung, {0, 0, -1, 0, 1, 0, 1, 0, 0});
    EXPECT_EQ(ground.lift, 15.0);
    EXPECT_EQ(ground.airborne, 1);
    EXPECT_EQ(ground.wheelNodes, (std::vector<std::string>{"front_left", "front_right", "rear"}));
    EXPECT_EQ(ground.nodes.size(), 4u);
}

TEST_F(QuilloreWorldTest, TheIntroWhileTheRaceIsStill)
{
    readLine("screens group=80112000 entry=80112002 world=2/1");
    readLine("world_intro step=8010F000 from=1 steps=8 screens=2/1");
    half(0x80112000, 2);
    half(0x80112002, 1);
    word(0x80104004, 2);
    word(0x8010F000, 3);
    word(0x80106000, 0);
    TitleWorld world = describe();
    ASSERT_TRUE(world.drawn) << world.reason;
    EXPECT_EQ(world.camera.lens, 256.0f);
    EXPECT_EQ(world.camera.carRig, 0);
    EXPECT_EQ(world.camera.note, "");
    EXPECT_TRUE(world.mirrorViews.empty());

    // Past its steps, the game's camera mode 2 is a menu's.
    word(0x8010F000, 8);
    word(0x80104000, 2);
    world = describe();
    EXPECT_EQ(world.reason, "the camera is not the car's: a menu's");
}

TEST_F(QuilloreWorldTest, AGlowingCarGlowsInTheMainViewAndTheMirror)
{
    readLine("world_effects trail=80102000 sprites=80102008,8010200C,80102010 frame=80102014 shift=80102018 "
             "car_halo=80102040 car_kind=44 car_modes=80102048,8010204C");
    readLine("world_lamps state=80180000 record=100 index=B0 index_base=80170000 tail=F0 brake=40 night=80170004 "
             "glow=6C mirror=4");
    ASSERT_TRUE(bus.copyIn(modelDescription + 0x100 + 0x44, "\x03", 1));
    word(0x80102018, 1);
    word(lampTable + 7 * 0x100 + 0x6C, 0x00FF00);
    word(lampTable + 5 * 0x100 + 4 + 0x6C, 0x0000FF);
    TitleWorld world = describe();
    ASSERT_TRUE(world.drawn) << world.reason;
    EXPECT_EQ(world.effectNotes,
              (std::vector<std::string>{"car 1: its glow (kind 3)", "car 1 in the mirror: its glow (kind 3)"}));
    ASSERT_EQ(world.glows.size(), 32u);
    EXPECT_EQ(world.glows[0].views, 1u);
    EXPECT_EQ(world.glows[0].note, 1u);
    EXPECT_EQ(world.glows[0].parent, 1u);
    EXPECT_EQ(world.glows[0].corners[0].colour[1], 0xFF);
    EXPECT_EQ(world.glows[16].views, 2u);
    EXPECT_EQ(world.glows[16].note, 2u);
    EXPECT_EQ(world.glows[16].corners[0].colour[0], 0xFF);

    struct Case {
        uint32_t modes;
        const char* kind;
    };
    const Case none[] = {{6, "\x03"}, {0, "\x01"}};
    uint32_t step = 2;
    for (const Case& c : none) {
        word(0x80102048, c.modes);
        ASSERT_TRUE(bus.copyIn(modelDescription + 0x100 + 0x44, c.kind, 1));
        word(0x80104000, step++);
        world = describe();
        EXPECT_TRUE(world.glows.empty()) << c.modes;
        EXPECT_TRUE(world.effectNotes.empty());
    }
}

TEST_F(QuilloreWorldTest, TheCourseObjectsComeAfterTheCars)
{
    readLine("world_objects count=80190000 records=80190004 states=80190008 table=8019000C "
             "frames=80190100,80190200 row=80190010");
    words(0x80190000, {1, int32_t(0x80191000), int32_t(0x80192000), int32_t(0x80193004)});
    // One model of one vertex whose packets end where its vertices begin.
    words(0x80193000, {1, int32_t(0x80194000), 1, int32_t(0x80193800)});
    words(0x80194000, {0x00020001, 3});
    words(0x80192000, {0, 0, 0, 1000, -50, 2000});
    word(0x80192000 + 36, 1);
    const TitleWorld world = describe();
    ASSERT_TRUE(world.drawn) << world.reason;
    ASSERT_EQ(world.bodies.size(), 3u);
    const WorldBody& object = world.bodies[2];
    EXPECT_EQ(object.id, 300u);
    EXPECT_EQ(object.label, "course object 0 (record 0)");
    EXPECT_EQ(object.course, 1);
    EXPECT_EQ(object.position, (std::array<double, 3>{500, -25, 1000}));
    EXPECT_EQ(world.bodies[0].course, 0);
}

} // namespace
} // namespace qv
