#include "test_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "console/draw_cmd.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "core/car_models.h"
#include "core/demo_gate.h"
#include "core/demo_title.h"
#include "core/demo_title_registration.h"
#include "core/game_camera.h"
#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "core/title_frame_answers.h"
#include "core/title_memory.h"
#include "core/title_modules.h"
#include "core/title_object.h"
#include "core/title_profile.h"
#include "core/title_world.h"
#include "core/world_block.h"
#include "cpu/bus.h"

namespace qv {
namespace {

TEST(DemoTitleTest, RegistersOnceAndClaimsOnlyItsSerial)
{
    rec::Runtime runtime;
    TitleModules titles;
    registerDemoTitle(runtime, titles);
    const std::size_t registered = titles.titleModules().size();
    registerDemoTitle(runtime, titles);
    EXPECT_EQ(titles.titleModules().size(), registered);
    EXPECT_EQ(runtime.listPrograms(), DemoTitle::serial);
    TitleModule* module = titles.titleModuleFor("QVDM-00001");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::count(titles.titleModules().begin(), titles.titleModules().end(), module), 1);
    EXPECT_EQ(titles.discTitle("QVDM-00001"), "Quillore Demo (QVDM-00001)");
    for (const char* other : {"KVQD-58213", "QVDM-0000", "QVDM-000010", "qvdm-00001", ""})
        EXPECT_FALSE(module->claimsDisc(other)) << other;
    EXPECT_EQ(titleProfilePath(module, "QVDM-00001"), "title/QVDM-00001/QVDM-00001.profile");
}

TEST(DemoTitleTest, ProfileIsReadWithoutComplaint)
{
    DemoTitle module;
    TitleProfile profile;
    profile.titleModule = &module;
    std::string error;
    ASSERT_TRUE(profile.read(std::string(QV_SOURCE_DIR) + "/" + titleProfilePath(&module, DemoTitle::serial), &error))
        << error;
    EXPECT_EQ(profile.directives, 3u);
    EXPECT_EQ(profile.unrecognised, 0u);
    EXPECT_EQ(profile.malformed, 0u) << profile.firstMalformed;
    EXPECT_TRUE(profile.analogAsked);
    EXPECT_FALSE(profile.analogOn);
    EXPECT_TRUE(profile.describesWorld);
    EXPECT_EQ(module.registryPath(), "title/QVDM-00001/models/registry.txt");
}

// The objects line names the registry within the title's folder; a line without a path is
// taken as the demo's and reported, and leaves the registry named before.
TEST(DemoTitleTest, TheObjectsLineNamesTheModelRegistry)
{
    DemoTitle module;
    EXPECT_EQ(module.registryPath(), "");
    std::string error;
    ASSERT_TRUE(module.readDirective({"objects", "registry=cars/list.txt"}, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(module.registryPath(), "title/QVDM-00001/cars/list.txt");
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"objects"},
                                                                                     {"objects", "registry="},
                                                                                     {"objects", "list=a.txt"},
                                                                                     {"objects", "registry=a", "b"}}) {
        error.clear();
        ASSERT_TRUE(module.readDirective(bad, error)) << bad.size();
        EXPECT_EQ(error, "objects: registry=PATH");
    }
    EXPECT_EQ(module.registryPath(), "title/QVDM-00001/cars/list.txt");
    EXPECT_FALSE(module.readDirective({"cars", "list=1"}, error)) << "not the demo's";
}

// The race's camera, as the demo records it for the frame: its rotation's rows as the GTE ran
// them, 4096 to one, whatever their length (the race's heading drifts in length as it turns,
// and its course is projected through those very rows), and its eye; none before the race or
// while the rotation is still empty.
TEST(DemoTitleTest, TheRacesCameraIsTheOneTheDemoDrawsWith)
{
    Bus bus;
    DemoTitle title;
    WorldCameraAnswer none;
    EXPECT_FALSE(title.gameCamera(bus, none)) << "no race yet";
    const uint32_t pointers[2] = {0x80088000, 0x8008800C + 24};
    ASSERT_TRUE(bus.copyIn(DemoTitle::cameraRotationWord, pointers, sizeof pointers));
    EXPECT_FALSE(title.gameCamera(bus, none)) << "the rotation not made yet";
    // Turned by a quarter about y with a heading 2% long, then pitched down.
    const int32_t rotation[9] = {0, 0, -4178, -869, 4006, 0, 4086, 852, 0};
    const int32_t eye[3] = {700, -110, -260};
    ASSERT_TRUE(bus.copyIn(pointers[0], rotation, sizeof rotation));
    ASSERT_TRUE(bus.copyIn(pointers[1], eye, sizeof eye));
    WorldCameraAnswer camera;
    ASSERT_TRUE(title.gameCamera(bus, camera));
    EXPECT_TRUE(camera.hasRotation && camera.hasPosition && camera.fromGame);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(camera.rotation[i], float(rotation[i]) / 4096.0f) << i;
    EXPECT_EQ(std::vector<float>(camera.position, camera.position + 3), (std::vector<float>{700, -110, -260}));
    // A row of zeros is no camera.
    const int32_t empty[3] = {};
    ASSERT_TRUE(bus.copyIn(pointers[0] + 12, empty, sizeof empty));
    EXPECT_FALSE(title.gameCamera(bus, none));
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// The car's model as the race keeps it (scene.c's carCorners).
constexpr int16_t corners[8][3] = {{-20, -24, -35}, {20, -24, -35}, {-20, 0, -35}, {20, 0, -35},
                                   {-20, -24, 35},  {20, -24, 35},  {-20, 0, 35},  {20, 0, 35}};

// The race's car is the transform that begins with the first corner of the car's model,
// keyed by the model's bytes and placed where the transform puts it; before the race, or
// for any other transform, there is no object.
TEST(DemoTitleTest, TheRacesCarIsTheObjectOfItsModelsFirstCorner)
{
    Bus bus;
    DemoTitle title;
    ASSERT_TRUE(bus.copyIn(0x80090000, corners, sizeof corners));
    CapturedTransform transform;
    std::copy(std::begin(corners[0]), std::end(corners[0]), transform.firstVertex);
    transform.translation[1] = 23;
    transform.translation[2] = 234;
    transform.rotation[0] = 4096;
    transform.rotation[4] = 2048;
    CarModelAnswer before;
    title.carModel(bus, transform, before);
    EXPECT_EQ(before.kind, 0) << "no race yet";

    const uint32_t pointers[2] = {0x80088000, 0x80090000};
    ASSERT_TRUE(bus.copyIn(DemoTitle::carRecordWord, pointers, sizeof pointers));
    CarModelAnswer car;
    title.carModel(bus, transform, car);
    EXPECT_EQ(car.kind, 1);
    EXPECT_EQ(car.object.id, 0u);
    EXPECT_EQ(car.object.modelKey, fnv1a64(reinterpret_cast<const uint8_t*>(corners), sizeof corners));
    ASSERT_TRUE(car.object.hasViewPosition && car.object.hasViewRotation);
    EXPECT_EQ(std::vector<float>(car.object.viewPosition, car.object.viewPosition + 3),
              (std::vector<float>{0, 23, 234}));
    EXPECT_EQ(car.object.viewRotation[0], 1.0f);
    EXPECT_EQ(car.object.viewRotation[4], 0.5f);

    EXPECT_EQ(car.object.body, 1) << "the world's body 0 stands for it";

    transform.firstVertex[2] = 35;
    CarModelAnswer other;
    title.carModel(bus, transform, other);
    EXPECT_EQ(other.kind, 0) << "a transform of the course";
}

// The race's world block holds the car as body 0: at its place in 1/16 units, its axes the
// title's turned by its heading and its lean into the steering, its velocity along its
// heading, and how far round the ring it is; before the race there is none.
TEST(DemoTitleTest, TheRacesWorldBlockHoldsItsCarAsABody)
{
    Bus bus;
    DemoTitle title;
    WorldBlock none;
    EXPECT_FALSE(title.worldBlock(bus, none)) << "no race yet";
    ASSERT_TRUE(bus.copyIn(0x80090000, corners, sizeof corners));
    // At x 0, z 700 (a quarter round the ring), heading along -x (sine -4096), at 512/256
    // units a frame, steered by 0.
    const int32_t record[6] = {0, 700 * 16, 0, -4096, 512, 0};
    ASSERT_TRUE(bus.copyIn(0x80088000, record, sizeof record));
    const uint32_t pointers[2] = {0x80088000, 0x80090000};
    ASSERT_TRUE(bus.copyIn(DemoTitle::carRecordWord, pointers, sizeof pointers));
    WorldBlock world;
    ASSERT_TRUE(title.worldBlock(bus, world));
    EXPECT_TRUE(world.present);
    EXPECT_FALSE(world.off);
    EXPECT_TRUE(world.stations.empty());
    ASSERT_EQ(world.bodies.size(), 1u);
    const StoreBody& body = world.bodies[0];
    EXPECT_EQ(body.number, 0);
    EXPECT_EQ(body.owner, -1);
    EXPECT_EQ(body.key, fnv1a64(reinterpret_cast<const uint8_t*>(corners), sizeof corners));
    EXPECT_EQ(std::vector<double>(body.position, body.position + 3), (std::vector<double>{0, 0, 700}));
    const float axes[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0}; // right +z, down, front -x
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(body.rotation[i], axes[i], 1e-6f) << i;
    EXPECT_NEAR(body.share, 0.25f, 1e-6f);
    EXPECT_EQ(std::vector<float>(body.velocity, body.velocity + 3), (std::vector<float>{-120, 0, 0}));
    EXPECT_EQ(body.flags, 0u);

    // Steered: its front turns back by the lean the race draws it with.
    const int32_t steered[6] = {0, 700 * 16, 4096, 0, 0, 64};
    ASSERT_TRUE(bus.copyIn(0x80088000, steered, sizeof steered));
    WorldBlock turned;
    ASSERT_TRUE(title.worldBlock(bus, turned));
    const int32_t lean = -64 * 8, c = 4096 - (lean * lean >> 13);
    const double angle = -std::atan2(double(lean), double(c));
    EXPECT_NEAR(turned.bodies.at(0).rotation[6], std::sin(angle), 1e-6);
    EXPECT_NEAR(turned.bodies.at(0).rotation[8], std::cos(angle), 1e-6);
    EXPECT_EQ(turned.bodies.at(0).velocity[2], 0.0f) << "at rest";
}

// The race names its stage folder and the ground under its course; the title before the race
// names neither.
TEST(DemoTitleTest, TheRaceNamesItsStageAndItsGround)
{
    Bus bus;
    DemoTitle title;
    std::string folder;
    GroundAnswer ground;
    EXPECT_FALSE(title.worldStage(bus, folder)) << "no race yet";
    EXPECT_FALSE(title.groundFor(bus, ground));
    ASSERT_TRUE(bus.copyIn(0x80090000, corners, sizeof corners));
    const int32_t record[6] = {0, 700 * 16, 0, -4096, 512, 0};
    ASSERT_TRUE(bus.copyIn(0x80088000, record, sizeof record));
    const uint32_t car[2] = {0x80088000, 0x80090000};
    ASSERT_TRUE(bus.copyIn(DemoTitle::carRecordWord, car, sizeof car));
    ASSERT_TRUE(title.worldStage(bus, folder));
    EXPECT_EQ(folder, "title/QVDM-00001/stage");
    ASSERT_TRUE(title.groundFor(bus, ground));
    EXPECT_EQ(ground.folder, "title/QVDM-00001/stage/ground");
    EXPECT_EQ(ground.name, "demo_course") << "the name the stage folder gives it";
}

// The race's map is the folder's but for the one cell its gate names, which takes the gate's
// kind in its low nine bits and keeps the folder's others; a gate not yet made, or naming a
// cell beyond the map, leaves the folder's map as it is.
TEST(DemoTitleTest, TheRacesMapIsTheFoldersWithItsGatesCellInTheGatesKind)
{
    const std::vector<uint16_t> folder = {1, 1, 0x0201, 4};
    struct Case {
        const char* what;
        uint32_t pointer, cell, kind;
        std::vector<uint16_t> map;
    };
    const Case cases[] = {
        {"no gate yet", 0, 2, 13, folder},
        {"the gate's cell in its kind", 0x80088200, 1, 13, {1, 13, 0x0201, 4}},
        {"the folder's high bits kept", 0x80088200, 2, 13, {1, 1, 0x020D, 4}},
        {"only nine bits of the kind", 0x80088200, 0, 0x20D, {13, 1, 0x0201, 4}},
        {"a cell beyond the map", 0x80088200, 4, 13, folder},
        {"a pointer out of memory", 0x1F000000, 1, 13, folder},
    };
    for (const Case& c : cases) {
        Bus bus;
        const uint32_t gate[2] = {c.cell, c.kind};
        ASSERT_TRUE(bus.copyIn(0x80088200, gate, sizeof gate));
        ASSERT_TRUE(bus.copyIn(DemoTitle::gateWord, &c.pointer, sizeof c.pointer));
        EXPECT_EQ(demoRaceMap(bus, folder), c.map) << c.what;
    }
}

// The race's haze and fog band from the fog it loads the GTE with: along the course the fade
// stays below one whole and its band ends at nine tenths of its far level; in the mist it
// reaches one whole, where its band ends. A record that makes no fade gives neither.
TEST(DemoTitleTest, TheRacesFogBandEndsAtNineTenthsOfItsFarLevelOrWhereItIsWhole)
{
    struct Case {
        const char* what;
        int32_t start, far;
        bool answers;
        float bandStart, bandEnd;
    };
    const Case cases[] = {
        {"the course's fade, half way far off", 600, 1 << 23, true, 600.0f, 6000.0f},
        {"the mist's, whole at three times its start", 300, 3 << 23, true, 300.0f, 900.0f},
        {"no far factor", 600, 0, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Bus bus;
        const int32_t fog[6] = {0x10 << 4, 0x0C << 4, 0x20 << 4, c.start, c.far, 256};
        const uint32_t at = 0x80088300;
        ASSERT_TRUE(bus.copyIn(at, fog, sizeof fog));
        ASSERT_TRUE(bus.copyIn(DemoTitle::fogWord, &at, sizeof at));
        DemoTitle title;
        uint8_t rgb[3] = {};
        ASSERT_EQ(title.hazeColour(bus, rgb[0], rgb[1], rgb[2]), c.answers) << c.what;
        TitleFogBand band;
        ASSERT_EQ(title.fogBand(band), c.answers) << c.what;
        if (!c.answers)
            continue;
        EXPECT_EQ(rgb[0] << 16 | rgb[1] << 8 | rgb[2], 0x100C20) << c.what;
        EXPECT_EQ(band.start, c.bandStart) << c.what;
        EXPECT_EQ(band.end, c.bandEnd) << c.what;
    }
}

// The race's world for the host's world: the camera the demo draws the frame with, at the
// GTE's projection distance over the race's 320 by 240 picture, the car as its one body where
// the world block has it, the race's frame count as the game's step and the demo's stage
// folder; nothing before the race, or while its camera is not made.
TEST(DemoTitleTest, TheRacesWorldIsItsCameraAndItsCarOnItsStage)
{
    Bus bus;
    DemoTitle title;
    TitleWorld none;
    EXPECT_FALSE(title.describeWorld(bus, none)) << "no race yet";
    ASSERT_TRUE(bus.copyIn(0x80090000, corners, sizeof corners));
    const int32_t record[6] = {0, 700 * 16, 0, -4096, 512, 0};
    ASSERT_TRUE(bus.copyIn(0x80088000, record, sizeof record));
    const uint32_t car[2] = {0x80088000, 0x80090000};
    ASSERT_TRUE(bus.copyIn(DemoTitle::carRecordWord, car, sizeof car));
    EXPECT_FALSE(title.describeWorld(bus, none)) << "no camera yet";

    const uint32_t camera[2] = {0x80088100, 0x80088100 + 36};
    ASSERT_TRUE(bus.copyIn(DemoTitle::cameraRotationWord, camera, sizeof camera));
    const int32_t rotation[9] = {0, 0, -4096, -852, 4006, 0, 4006, 852, 0};
    const int32_t eye[3] = {260, -110, 700};
    ASSERT_TRUE(bus.copyIn(camera[0], rotation, sizeof rotation));
    ASSERT_TRUE(bus.copyIn(camera[1], eye, sizeof eye));
    const uint32_t frames = 42;
    ASSERT_TRUE(bus.copyIn(DemoTitle::stateAddress, &frames, sizeof frames));
    TitleWorld world;
    ASSERT_TRUE(title.describeWorld(bus, world));
    EXPECT_TRUE(world.drawn);
    EXPECT_EQ(world.reason, "");
    EXPECT_EQ(world.step, 42u);
    EXPECT_EQ(world.stageFolder, "title/QVDM-00001/stage");
    EXPECT_DOUBLE_EQ(world.metresPerUnit, 1.0 / 16.0);
    const WorldCamera& view = world.camera;
    EXPECT_EQ(view.valid, 1);
    WorldCameraAnswer drawn;
    ASSERT_TRUE(title.gameCamera(bus, drawn));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(view.rotation[size_t(i)], drawn.rotation[i]) << i;
    EXPECT_EQ(view.eye, (std::array<double, 3>{260, -110, 700}));
    EXPECT_EQ(view.lens, 256.0f);
    EXPECT_EQ(view.centreX, 160.0f);
    EXPECT_EQ(view.centreY, 120.0f);
    EXPECT_EQ(view.canvasWidth, 320u);
    EXPECT_EQ(view.canvasHeight, 240u);
    ASSERT_EQ(world.bodies.size(), 1u);
    const WorldBody& body = world.bodies[0];
    WorldBlock block;
    ASSERT_TRUE(title.worldBlock(bus, block));
    EXPECT_EQ(body.id, 0u);
    EXPECT_EQ(body.modelKey, block.bodies.at(0).key);
    EXPECT_EQ(body.drawn, 1);
    EXPECT_EQ(body.position, (std::array<double, 3>{0, 0, 700}));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(body.rotation[size_t(i)], block.bodies[0].rotation[i]) << i;
    // It rests on the drawn ground by its model's three wheels; with no springs its unsprung
    // frame is its own, and on the flat course it is never lifted or off the road.
    const GroundBlock& ground = body.ground;
    EXPECT_EQ(ground.present, 1);
    EXPECT_EQ(ground.wheelNodes, (std::vector<std::string>{"WheelFrontLeft", "WheelFrontRight", "WheelRear"}));
    EXPECT_EQ(ground.unsprung, body.rotation);
    EXPECT_EQ(ground.up, (std::array<double, 3>{0, 1, 0})) << "the world's y is down";
    EXPECT_TRUE(ground.nodes.empty());
    EXPECT_EQ(ground.lift, 0.0);
    EXPECT_EQ(ground.airborne, 0);

    // The map of its ground for the ground's followers: the one its course was laid out on,
    // word for word the ground folder's; its ground is drawn once, so no repeats.
    std::ifstream file("title/QVDM-00001/stage/ground/map.u16", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 2u * 96 * 96) << "the demo's ground: 96 by 96 cells";
    ASSERT_EQ(world.groundMap.size(), 96u * 96);
    EXPECT_EQ(std::memcmp(world.groundMap.data(), bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(world.groundRepeats.empty());
}

TEST(DemoTitleTest, ItsLiftIsRegistered)
{
    rec::Runtime runtime;
    TitleModules titles;
    registerDemoTitle(runtime, titles);
    const rec::LiftedProgram* program = runtime.findProgram(DemoTitle::serial);
    ASSERT_NE(program, nullptr) << runtime.listPrograms();
    EXPECT_STREQ(program->name, DemoTitle::serial);
    ASSERT_EQ(program->executableCount, 1u);
    EXPECT_STREQ(program->executables[0].fileName, "QVDM_000.01");
    EXPECT_EQ(program->executables[0].boot, 1);
    std::vector<std::string> seedFiles(program->seedFiles, program->seedFiles + program->seedFileCount);
    std::sort(seedFiles.begin(), seedFiles.end());
    EXPECT_EQ(seedFiles,
              (std::vector<std::string>{"tests/guest/demo/indirect_targets.txt", "tests/guest/demo/seeds.txt"}));
}

// In the far view the car is the transform that begins with the first corner of its farther
// record: the same model's object, drawn from a farther record, with the places of the paint
// of the model's own faces as the record lists them; a record naming too many places gives none.
TEST(DemoTitleTest, TheFarViewsCarIsDrawnFromItsFartherRecord)
{
    Bus bus;
    DemoTitle title;
    const int16_t fartherCorners[6][3] = {{-20, -24, 35}, {20, -24, 35}, {-20, -24, -35},
                                          {20, -24, -35}, {-20, 0, -35}, {20, 0, -35}};
    ASSERT_TRUE(bus.copyIn(0x80090000, corners, sizeof corners));
    ASSERT_TRUE(bus.copyIn(0x80090100, fartherCorners, sizeof fartherCorners));
    // Corners, their count, two places: page 768,0, palette 0,0, 15 bits, texels 4,32 to
    // 7,35, one face; and texels 0,32 to 3,35.
    const uint8_t record[12 + 32] = {0x00, 0x01, 0x09, 0x80, 6, 0,  0,  0,  2,  0,  0,  0, 0x00, 0x03, 0,
                                     0,    0,    0,    0,    0, 15, 4,  32, 7,  35, 0,  1, 0,    0x00, 0x03,
                                     0,    0,    0,    0,    0, 0,  15, 0,  32, 3,  35, 0, 1,    0};
    ASSERT_TRUE(bus.copyIn(0x80090200, record, sizeof record));
    const uint32_t pointers[2] = {0x80088000, 0x80090000};
    ASSERT_TRUE(bus.copyIn(DemoTitle::carRecordWord, pointers, sizeof pointers));
    CapturedTransform transform;
    std::copy(std::begin(fartherCorners[0]), std::end(fartherCorners[0]), transform.firstVertex);
    transform.translation[2] = 554;

    CarModelAnswer without;
    title.carModel(bus, transform, without);
    EXPECT_EQ(without.kind, 0) << "no farther record published";

    const uint32_t farther = 0x80090200;
    ASSERT_TRUE(bus.copyIn(DemoTitle::carFartherWord, &farther, 4));
    CarModelAnswer car;
    title.carModel(bus, transform, car);
    ASSERT_EQ(car.kind, 1);
    EXPECT_EQ(car.object.fromFartherRecord, 1);
    EXPECT_EQ(car.object.modelKey, fnv1a64(reinterpret_cast<const uint8_t*>(corners), sizeof corners))
        << "keyed by the model's own record";
    EXPECT_EQ(car.object.viewPosition[2], 554.0f);
    std::vector<TextureSample> places;
    ASSERT_TRUE(title.carParts(bus, transform, car, places));
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].page, 768u);
    EXPECT_EQ(places[0].depth, 15);
    EXPECT_EQ(std::vector<int>(places[0].box, places[0].box + 4), (std::vector<int>{4, 32, 7, 35}));
    EXPECT_EQ(places[0].count, 1);
    EXPECT_EQ(places[1].box[0], 0);

    // The nearer record's car has no places, and a record naming more than 16 none either.
    std::copy(std::begin(corners[0]), std::end(corners[0]), transform.firstVertex);
    CarModelAnswer nearer;
    title.carModel(bus, transform, nearer);
    ASSERT_EQ(nearer.kind, 1);
    EXPECT_EQ(nearer.object.fromFartherRecord, 0);
    EXPECT_FALSE(title.carParts(bus, transform, nearer, places));
    EXPECT_TRUE(places.empty());
    const uint32_t tooMany = 17;
    ASSERT_TRUE(bus.copyIn(farther + 8, &tooMany, 4));
    EXPECT_FALSE(title.carParts(bus, transform, car, places));
    EXPECT_TRUE(places.empty());
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// One of the sun's squares as the race sends it: a textured quad added over the sky, its
// texels the sun's sprite in the walls' 15-bit page.
DrawCmd demoSunSquare()
{
    DrawCmd command;
    command.kind = DrawCmd::quad;
    command.vertexCount = 4;
    command.blend = 2;
    command.depth = 3;
    command.pageX = 768;
    command.pageY = 0;
    const uint16_t u[4] = {16, 31, 16, 31}, v[4] = {32, 32, 47, 47};
    for (int i = 0; i < 4; ++i) {
        command.vertices[i].u = u[i];
        command.vertices[i].v = v[i];
        command.vertices[i].x = int16_t(250 + 12 * (i & 1));
        command.vertices[i].y = int16_t(20 + 12 * (i >> 1));
    }
    return command;
}

TEST(DemoTitleTest, OnlyTheSunsSquaresAreClassedAsItsSunsBody)
{
    struct Case {
        const char* name;
        void (*change)(DrawCmd&);
        int part;
    };
    const Case cases[] = {
        {"the sun's square", [](DrawCmd&) {}, 1},
        {"opaque", [](DrawCmd& c) { c.blend = 0; }, 0},
        {"averaged, not added", [](DrawCmd& c) { c.blend = 1; }, 0},
        {"through a palette", [](DrawCmd& c) { c.depth = 1; }, 0},
        {"another page", [](DrawCmd& c) { c.pageX = 832; }, 0},
        {"a triangle",
         [](DrawCmd& c) {
             c.kind = DrawCmd::triangle;
             c.vertexCount = 3;
         },
         0},
        {"the car's paint beside it",
         [](DrawCmd& c) {
             for (int i = 0; i < 4; ++i) {
                 c.vertices[i].u = uint16_t(11 * (i & 1));
                 c.vertices[i].v = uint16_t(32 + 3 * (i >> 1));
             }
         },
         0},
        {"one texel past the sprite",
         [](DrawCmd& c) {
             c.vertices[1].u = 32;
             c.vertices[3].u = 32;
         },
         0},
        {"one row past the sprite",
         [](DrawCmd& c) {
             c.vertices[2].v = 48;
             c.vertices[3].v = 48;
         },
         0},
    };
    DemoTitle title;
    for (const Case& c : cases) {
        DrawCmd command = demoSunSquare();
        c.change(command);
        EXPECT_EQ(title.partOfDraw(command), c.part) << c.name;
        EXPECT_EQ(title.sunKindOf(command), c.part) << c.name << ": the sun's body is its first kind";
    }
}

// The demo's state as its race holds it (struct DemoState of tests/guest/demo/demo.h).
struct DemoRace {
    void word(uint32_t index, uint32_t value) { putLe32(ram.data() + 0x100000 + 4 * index, value); }

    bool replaced(HudRead& read, bool engineDrawsWorld = true, const std::vector<DrawCmd>& draws = {})
    {
        read.engineDrawsWorld = engineDrawsWorld;
        return title.hudReplaced(TitleMemory{ram.data(), scratchpad.data()}, draws, nullptr, read);
    }

    DemoTitle title;
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x200000, 0);
    std::vector<uint8_t> scratchpad = std::vector<uint8_t>(0x400, 0);
};

TEST(DemoHudTest, TheRacesLapTimesAndSpeedAreItsState)
{
    DemoRace race;
    HudRead read;
    EXPECT_FALSE(race.replaced(read));
    EXPECT_EQ(read.reason, "no race: the demo shows no HUD before it");

    race.word(17, 0x80088000); // the car's record: the race is on
    race.word(11, 2);          // two laps done
    race.word(12, 3723);       // the last in 62.05 s
    race.word(13, 3600);       // the best in a minute
    race.word(14, 1280);       // 5 units a frame, shown as 20
    race.word(27, 125);        // 2.08 s into the third
    EXPECT_FALSE(race.replaced(read, false));
    EXPECT_EQ(read.reason, "the race's own HUD on the race's frames; the engine's is for the frames it draws");

    read = HudRead{};
    ASSERT_TRUE(race.replaced(read)) << read.reason;
    EXPECT_TRUE(race.title.ownsHudRecord(read.state.data(), read.state.size()));
    HudState state;
    ASSERT_TRUE(readHudState(read.state.data(), read.state.size(), state));
    EXPECT_EQ(state.lap, 3);
    EXPECT_EQ(state.lapTimes[0], 2083);
    EXPECT_EQ(state.lapTimes[1], 62050);
    EXPECT_EQ(state.bestTime, 60000);
    EXPECT_EQ(state.speed, 20);
    EXPECT_EQ(race.title.hudReadName(read),
              "lap 3, its time 0:02.08; the last lap 1:02.05, the best 1:00.00; speed 20 of 128\n");

    // Before the first lap is done there is no last or best lap.
    race.word(11, 0);
    race.word(12, 0);
    race.word(13, 0);
    ASSERT_TRUE(race.replaced(read));
    EXPECT_EQ(race.title.hudReadName(read),
              "lap 1, its time 0:02.08; the last lap -:--.--, the best -:--.--; speed 20 of 128\n");
    const std::vector<uint8_t> other(200, 0);
    EXPECT_FALSE(race.title.ownsHudRecord(other.data(), other.size()));
    EXPECT_EQ(race.title.hudStateName(other.data(), other.size()), "not a state of this title's HUD\n");
}

// The race's words, printed in its font, are the draws it marks as its own HUD, which the
// frame leaves out while the recreated HUD draws them; nothing is marked when it reads none.
TEST(DemoHudTest, TheRacesWordsInItsFontAreMarkedAsItsHud)
{
    const auto textured = [](uint8_t kind, uint8_t depth, uint16_t pageX, uint16_t clutX, uint16_t clutY) {
        DrawCmd command;
        command.kind = kind;
        command.depth = depth;
        command.pageX = pageX;
        command.clutX = clutX;
        command.clutY = clutY;
        return command;
    };
    struct Case {
        const char* name;
        DrawCmd command;
        uint8_t mark;
    };
    const Case cases[] = {
        {"a letter of the race's words", textured(DrawCmd::quad, 1, 704, 640, 32), 1},
        {"a wall of the course", textured(DrawCmd::quad, 1, 768, 0, 480), 0},
        {"the font's page through another palette", textured(DrawCmd::quad, 1, 704, 640, 33), 0},
        {"the font's page as 8-bit texels", textured(DrawCmd::quad, 2, 704, 640, 32), 0},
        {"an untextured quad", textured(DrawCmd::quad, 0, 704, 640, 32), 0},
        {"the font's upload", textured(DrawCmd::vramWrite, 1, 704, 640, 32), 0},
    };
    std::vector<DrawCmd> draws;
    for (const Case& c : cases)
        draws.push_back(c.command);
    DemoRace race;
    race.word(17, 0x80088000);
    HudRead read;
    ASSERT_TRUE(race.replaced(read, true, draws)) << read.reason;
    ASSERT_EQ(read.marks.size(), draws.size());
    for (size_t i = 0; i < draws.size(); ++i)
        EXPECT_EQ(read.marks[i], cases[i].mark) << cases[i].name;

    HudRead before;
    race.word(17, 0);
    EXPECT_FALSE(race.replaced(before, true, draws));
    EXPECT_TRUE(before.marks.empty()) << "no race, nothing marked";
}

// The box the canvas's filled contours take between two shape indices.
struct ReadoutBox {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// The HUD drawn from a state: its readouts where the race prints its words (the lap at 8,8,
// the time at 200,8, the best lap under it, the speed at the bottom left), 16 units tall but
// for the best lap's 8, each segment outlined. Nothing is drawn from a record that is not the
// HUD's.
TEST(DemoHudTest, TheReadoutsStandWhereTheRacePrintsItsWords)
{
    DemoRace race;
    race.word(17, 0x80088000);
    race.word(11, 2);
    race.word(13, 3600);
    race.word(27, 125);
    const auto draw = [&race](uint32_t speed, HudCanvas& canvas) {
        race.word(14, speed);
        HudRead read;
        EXPECT_TRUE(race.replaced(read));
        HudDraw draw;
        draw.state = read.state.data();
        draw.stateSize = read.state.size();
        return race.title.hudNumbers(draw, canvas);
    };
    HudCanvas moving(320.0f, 1.0f, 0.0f, 0.0f, 4.0f);
    ASSERT_TRUE(draw(1280, moving));
    // "LAP 3", "0:02.08", "BEST", "1:00.00" and "020": 19, 33, 19, 29 and 17 segments and
    // points, each outlined, under each readout's shadow and its fill.
    const auto outlines = std::count_if(moving.shapes().begin(), moving.shapes().end(),
                                        [](const HudShape& s) { return s.kind == HudShape::strokedPath && s.closed; });
    EXPECT_EQ(outlines, 19 + 33 + 19 + 29 + 17);
    EXPECT_EQ(moving.shapes().size(), size_t(outlines) + 2 * 5);
    // The lit segments glow, their outlines and shadows not.
    for (const HudShape& shape : moving.shapes())
        EXPECT_EQ(shape.style.glow, shape.kind == HudShape::filledContours && shape.style.red == 0xFF ? 1 : 0);

    // Each readout's box, from the points of its filled contours.
    std::vector<ReadoutBox> boxes;
    for (const HudShape& shape : moving.shapes()) {
        if (shape.kind != HudShape::filledContours)
            continue;
        ReadoutBox box;
        for (uint32_t i = 0; i < shape.pointCount; ++i) {
            const HudPoint& p = moving.points()[shape.firstPoint + i];
            box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
        }
        if (boxes.empty() || box.x0 != boxes.back().x0 || box.y0 != boxes.back().y0)
            boxes.push_back(box);
    }
    const auto near = [](const ReadoutBox& box, float x, float y, float height) {
        return std::abs(box.x0 - x) < 1.5f && std::abs(box.y0 - y) < 1.5f && std::abs(box.y1 - y - height) < 1.5f;
    };
    const auto found = [&](float x, float y, float height) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const ReadoutBox& b) { return near(b, x, y, height); });
    };
    EXPECT_TRUE(found(8.0f, 8.0f, 16.0f)) << "LAP 3";
    EXPECT_TRUE(found(200.0f, 8.0f, 16.0f)) << "the lap's time";
    EXPECT_TRUE(found(200.0f, 28.0f, 8.0f)) << "BEST";
    EXPECT_TRUE(found(8.0f, 216.0f, 16.0f)) << "the speed";
    for (const HudPoint& p : moving.points()) {
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 320.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 240.0f);
    }

    HudCanvas none(320.0f, 1.0f, 0.0f, 0.0f, 4.0f);
    const std::vector<uint8_t> other(200, 0);
    HudDraw notOurs;
    notOurs.state = other.data();
    notOurs.stateSize = other.size();
    EXPECT_FALSE(race.title.hudNumbers(notOurs, none));
    EXPECT_TRUE(none.shapes().empty());
}

} // namespace
} // namespace qv
