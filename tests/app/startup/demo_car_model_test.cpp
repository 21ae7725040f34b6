// The demo's car drawn as a model: the demo's profile names the model registry the build
// writes beside it, whose entries are keyed by the corners of the car, its start gantry and
// the gantry's timing board; the host's catalogue over it lends the Direct3D 11 renderer their
// packages, and with modern.objects modern a frame of the demo's race places the car's model
// where the car is, as the world's body the demo describes, and the model pass draws it over
// the console's picture through the executor, in place of the console's own car, with its
// exhaust's smoke; the gantry is drawn as its own model, with the board hung at its station.
// With the default (console) they are left to the console's own draws.
#include "app/settings/graphics_settings.h"
#include "app/startup/host_d3d11.h"
#include "app/startup/model_package_files.h"
#include "app/startup/registry_catalogue.h"
#include "app/startup/title_catalogue.h"
#include "app/startup/world_output_adapter.h"
#include "app/startup/world_packages.h"
#include "base/format_text.h"
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "core/demo_title.h"
#include "core/title_profile.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame_input.h"
#include "render/reports/objects_section.h"
#include "test_paths.h"
#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace qv {
namespace {

// The car as the race keeps it (struct Car of tests/guest/demo/demo.h): its place in 1/16
// units, its heading's cosine and sine of 1/4096 and its steering.
struct DemoCar {
    int32_t x = 0, z = 0, cosine = 0, sine = 0, steer = 0;

    // The way the car's body points on the ground, as the demo draws it: its heading turned
    // back by its lean into the steering (the race's loadCarView).
    std::array<double, 2> drawnForward() const
    {
        const int32_t s = -steer * 8, c = 4096 - (s * s >> 13);
        const double angle = std::atan2(double(sine), double(cosine)) - std::atan2(double(s), double(c));
        return {std::sin(angle), std::cos(angle)};
    }
};

DemoCar readCar(test::GuestConsole& console)
{
    DemoCar car;
    const uint32_t record = console.word(DemoTitle::carRecordWord);
    car.x = int32_t(console.word(record));
    car.z = int32_t(console.word(record + 4));
    car.cosine = int32_t(console.word(record + 8));
    car.sine = int32_t(console.word(record + 12));
    car.steer = int32_t(console.word(record + 20));
    return car;
}

// The pixels of the console's picture in which one channel (0 red, 1 green) stands out over
// the other two, and the first and last rows of its buffer they lie on (the demo draws into
// two buffers, at rows 0 and 256).
struct ColourPixels {
    uint32_t count = 0;
    int32_t top = -1, bottom = -1;
};

// The console's picture as the mirror holds it, a pixel of video memory at a time: the whole
// mirror, or the part of it from a pixel (left, top) on.
struct MirrorPicture {
    std::vector<uint8_t> bytes;
    uint32_t scale = 1, width = 0;
    uint32_t left = 0, top = 0;
    bool bgra = false;

    std::array<int, 3> at(uint32_t x, uint32_t y) const
    {
        const size_t i = (size_t((y - top) * scale + scale / 2) * width + (x - left) * scale + scale / 2) * 4;
        return {bytes[i + (bgra ? 2 : 0)], bytes[i + 1], bytes[i + (bgra ? 0 : 2)]};
    }
};

MirrorPicture readMirror(D3D11Renderer::Impl& impl)
{
    MirrorPicture picture;
    picture.bytes = test::readBackLevel0(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                         *D3D11HubProbe::planes(impl).made().mirror, 4);
    picture.scale = std::max(D3D11HubProbe::options(impl).internalScale, 1u);
    picture.width = D3D11HubProbe::planes(impl).made().mirror->desc().width;
    picture.bgra = D3D11HubProbe::planes(impl).made().mirror->desc().format == DXGI_FORMAT_B8G8R8A8_UNORM;
    return picture;
}

// The mirror's pixels of video memory x0..x1-1 by y0..y1-1 alone: at a large internal scale the
// whole mirror is many times what a look at one box needs to copy.
MirrorPicture readMirrorBox(D3D11Renderer::Impl& impl, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    MirrorPicture picture;
    picture.scale = std::max(D3D11HubProbe::options(impl).internalScale, 1u);
    picture.left = x0;
    picture.top = y0;
    picture.width = (x1 - x0) * picture.scale;
    picture.bgra = D3D11HubProbe::planes(impl).made().mirror->desc().format == DXGI_FORMAT_B8G8R8A8_UNORM;
    const uint32_t s = picture.scale;
    picture.bytes = test::readBackBox(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                      *D3D11HubProbe::planes(impl).made().mirror, 4,
                                      {x0 * s, y0 * s, 0, x1 * s, y1 * s, 1});
    return picture;
}

// The pixels of the buffer at rows top to top + 255 within a few steps of one of the colours
// (the console's 15-bit rounding).
uint32_t pixelsOfColours(const MirrorPicture& picture, uint32_t top, const std::vector<std::array<int, 3>>& colours)
{
    uint32_t count = 0;
    for (uint32_t y = top; y < top + 256 && y < 512; ++y)
        for (uint32_t x = 0; x < 1024; ++x) {
            const std::array<int, 3> rgb = picture.at(x, y);
            count += std::any_of(colours.begin(), colours.end(), [&](const std::array<int, 3>& c) {
                return std::abs(rgb[0] - c[0]) <= 8 && std::abs(rgb[1] - c[1]) <= 8 && std::abs(rgb[2] - c[2]) <= 8;
            });
        }
    return count;
}

ColourPixels pixelsOf(D3D11Renderer::Impl& impl, int channel)
{
    const MirrorPicture picture = readMirror(impl);
    ColourPixels found;
    for (uint32_t y = 0; y < 512; ++y)
        for (uint32_t x = 0; x < 1024; ++x) {
            const std::array<int, 3> rgb = picture.at(x, y);
            const int c = rgb[size_t(channel)], a = rgb[size_t(channel + 1) % 3], b = rgb[size_t(channel + 2) % 3];
            if (c > 40 && c > 2 * a && c > 2 * b) {
                ++found.count;
                const int32_t row = int32_t(y % 256);
                found.top = found.top < 0 ? row : std::min(found.top, row);
                found.bottom = std::max(found.bottom, row);
            }
        }
    return found;
}

// The demo's profile read for its title module; false, with the reason, when it cannot be read.
[[nodiscard]] bool readDemoProfile(DemoTitle& title, TitleProfile& profile, std::string& reason)
{
    profile.titleModule = &title;
    return profile.read(titleProfilePath(&title, DemoTitle::serial), &reason);
}

// The host's input for a frame of the console's, drawn from its GPU through the capture.
FrameInput consoleFrame(test::GuestConsole& console, const SceneCapture& capture, uint64_t frame)
{
    FrameInput input;
    input.frame = frame;
    input.gpu = &console.sys.gpu;
    input.capture = &capture;
    return input;
}

// The demo booted with the capture watching it, past its intro to the race's grid; false,
// with the reason, when it does not boot.
[[nodiscard]] bool bootToRace(DemoTitle& title, test::GuestConsole& console, SceneCapture& capture, std::string& reason)
{
    capture.title = &title;
    console.sys.attachCapture(capture);
    if (!console.boot(QV_DEMO_DISC, reason))
        return false;
    test::skipDemoIntro(console);
    return true;
}

// The options of the modern frames with the car drawn as its model, and the output size each
// setup of the targets asked them for.
class AskedOptions final : public RendererHost {
public:
    explicit AskedOptions(std::vector<uint32_t>& widths) : widths_(widths)
    {
        options_.depth = true;
        options_.objectsMode = LayerMode::modern;
    }
    RendererOptions readOptions(const TargetAsk& ask, std::string*) const override
    {
        widths_.push_back(ask.outputWidth);
        return options_;
    }
    bool wantsRayReconstruction() const override { return false; }
    DlssWish dlssWish() const override { return DlssWish::None; }
    int32_t reflexSetting(bool*) const override { return 0; }

private:
    RendererOptions options_;
    std::vector<uint32_t>& widths_;
};

// The demo's title with its profile read and the host's catalogue over its model registry,
// the car's package loaded.
struct DemoCarCatalogue {
    DemoTitle title;
    TitleProfile profile;
    HostWorldPackages packages{modelPackageServices()};
    std::unique_ptr<RegistryCatalogue> catalogue;
    const RegistryEntry* entry = nullptr;

    // False, with the reason, when the profile, the registry or the car's package fails.
    [[nodiscard]] bool load(std::string& reason)
    {
        if (!readDemoProfile(title, profile, reason))
            return false;
        catalogue = makeTitleCatalogue(title, packages);
        entry = catalogue->entryForName("car");
        if (!entry) {
            reason = "the registry has no car";
            return false;
        }
        return loaded(*entry, reason);
    }

    // Whether the entry's modern package loaded; false, with the reason, when it did not.
    [[nodiscard]] bool loaded(const RegistryEntry& named, std::string& reason)
    {
        const ModelPackages::Entry package = packages.requestPackage(named.modernPackage);
        if (package->wait(std::chrono::seconds(20)) != 1) {
            reason = named.name + ": " + package->error;
            return false;
        }
        return true;
    }
};

// The host's world over the demo's stage folders, read by the renderer and stepped once a
// refresh as the program's vblank steps it: a held run, each step waiting for the stage folder.
struct DemoHostWorld {
    StageFolders folders;
    HostWorld world;
    test::MapSettings settings;
    RendererWorldOutput output;

    DemoHostWorld(DemoCarCatalogue& demo, D3D11Renderer& renderer) : world{folders, &demo.packages}, output(&renderer)
    {
        settings.values = {{"modern.world", "modern"}, {"modern.hud", "modern"}, {"modern.objects", "modern"}};
        renderer.readWorldFrom(world);
    }

    void refresh(test::GuestConsole& console, DemoCarCatalogue& demo)
    {
        HostWorld::Host host;
        host.machine = &console.sys;
        host.title = &demo.title;
        host.describesWorld = demo.profile.describesWorld;
        host.settings = &settings;
        host.output = &output;
        world.refresh(host, nullptr, true);
    }
};

// Whether a console draw is one of the car's faces: the race's red ones (its gantry's are grey
// and blue).
bool carFace(const DrawCmd& draw)
{
    const DrawVertex& v = draw.vertices[0];
    return draw.vertexCount > 0 && v.r > 2 * v.g && v.r > 2 * v.b;
}

// The box in video memory of the console's draws of the car that its model stands for; empty
// (x1 < x0) when none does.
std::array<int32_t, 4> standInBox(const ModelResolver& resolver, const std::vector<DrawCmd>& draws)
{
    std::array<int32_t, 4> box{1024, 512, -1, -1};
    for (size_t i = 0; i < std::min(resolver.drawnAsModel.size(), draws.size()); ++i)
        for (uint32_t v = 0; resolver.drawnAsModel[i] && carFace(draws[i]) && v < draws[i].vertexCount; ++v) {
            box[0] = std::min(box[0], draws[i].vertices[v].x);
            box[1] = std::min(box[1], draws[i].vertices[v].y);
            box[2] = std::max(box[2], draws[i].vertices[v].x);
            box[3] = std::max(box[3], draws[i].vertices[v].y);
        }
    return box;
}

// The car's model among the frame's models (the race draws the car as its first object, its
// gantry after it); none when the car has none.
const FrameModel* carModelOf(const ModelResolver& resolver)
{
    if (resolver.modelIndex.empty() || resolver.modelIndex[0] < 0 ||
        size_t(resolver.modelIndex[0]) >= resolver.models.size())
        return nullptr;
    return &resolver.models[size_t(resolver.modelIndex[0])];
}

class DemoCarModelTest : public D3D11RendererFixture {
protected:
    // A started renderer whose modern frames are drawn at an internal scale, with the depth
    // buffer and the title's objects as models through the demo's catalogue.
    std::unique_ptr<D3D11Renderer> modelRenderer(DemoCarCatalogue& demo, uint32_t scale,
                                                 std::unique_ptr<RendererHost> options = nullptr)
    {
        auto renderer = make({}, std::move(options));
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        D3D11HubProbe::options(impl).depth = true;
        D3D11HubProbe::options(impl).internalScale = scale;
        D3D11HubProbe::options(impl).objectsMode = LayerMode::modern;
        impl.setupTargets();
        EXPECT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
        renderer->lendCatalogue(demo.catalogue.get());
        return renderer;
    }
};

TEST_F(DemoCarModelTest, TheRacesCarIsPlacedAsItsModelWhereTheCarIsAndDrawn)
{
    DemoTitle title;
    TitleProfile profile;
    std::string reason;
    ASSERT_TRUE(readDemoProfile(title, profile, reason)) << reason;
    EXPECT_EQ(profile.malformed, 0u) << profile.firstMalformed;
    EXPECT_EQ(title.registryPath(), "title/QVDM-00001/models/registry.txt");
    HostWorldPackages packages(modelPackageServices());
    testing::internal::CaptureStdout();
    const std::unique_ptr<RegistryCatalogue> catalogue = makeTitleCatalogue(title, packages);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the registry reads without a note";
    ASSERT_TRUE(catalogue->hasRegistry());
    ASSERT_EQ(catalogue->entryCount(), 3u) << "the car, its gantry and the gantry's board";
    ASSERT_TRUE(catalogue->axesGiven());
    const RegistryEntry* entry = catalogue->entryForName("car");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(packages.requestPackage(entry->modernPackage)->wait(std::chrono::seconds(20)), 1)
        << packages.requestPackage(entry->modernPackage)->error;

    test::GuestConsole console;
    SceneCapture capture;
    ASSERT_TRUE(bootToRace(title, console, capture, reason)) << reason;

    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).depth = true;
    impl.setupTargets();
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
    renderer->lendCatalogue(catalogue.get());
    ASSERT_NE(D3D11HubProbe::scene(impl).objectModels, nullptr);
    const ModelResolver& resolver = D3D11HubProbe::scene(impl).objectModels->resolver;

    // Steered left, so that the car has turned away from the axes it started along.
    console.sys.pad.buttons = 1 << 7 | 1 << 14;
    ColourPixels consoleCar;
    MirrorPicture consolePicture;
    uint32_t consoleTop = 0;
    double exhaustOpen = 0.0;
    for (uint64_t frame = 1; frame <= 40; ++frame) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        const FrameInput input = consoleFrame(console, capture, frame);
        // Console and modern frames alternate, then the last ten are modern, so the car's
        // smoke has frames to lay its puffs in.
        D3D11HubProbe::options(impl).objectsMode = frame % 2 && frame < 30 ? LayerMode::game : LayerMode::modern;
        impl.buildFrame(input);
        // The car first, then its gantry while the gantry is in view.
        ASSERT_GE(resolver.reports.size(), 1u) << "the car, frame " << frame;
        const ObjectReport& report = resolver.reports[0];
        EXPECT_EQ(report.id, 0u);
        // The car is the world's body 0: its object is drawn by the body's model.
        ASSERT_EQ(resolver.worldBodyTexts.size(), 1u) << "frame " << frame;
        if (D3D11HubProbe::options(impl).objectsMode == LayerMode::game) {
            EXPECT_EQ(report.reason, "a body the title draws itself (body 0)");
            EXPECT_EQ(resolver.worldBodyTexts[0], "modern.objects is console");
            EXPECT_TRUE(D3D11HubProbe::modelViews(impl).handed().placed.empty());
            if (frame == 29) {
                impl.drawFrame();
                EXPECT_EQ(pixelsOf(impl, 1).count, 0u) << "the console's red car alone";
                consoleCar = pixelsOf(impl, 0);
                consolePicture = readMirror(impl);
                consoleTop = console.sys.gpu.publishedDraws.back().areaY1;
            }
            continue;
        }
        ASSERT_EQ(report.reason, "") << "frame " << frame;
        ASSERT_TRUE(report.placed);
        EXPECT_EQ(report.entry, "car");
        // Its exhaust opens with its speed, as its registry entry binds the control: a quarter
        // open standing, wide open at 20 m/s (16 of its units a metre); its headlamps' control,
        // which no entry binds, at the package's rest.
        ASSERT_EQ(resolver.titleWorld.bodies.size(), 1u);
        const float* v = resolver.titleWorld.bodies[0].velocity;
        const double metresASecond = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]) / 16.0;
        const double exhaust = 0.25 + 0.75 * std::min(metresASecond / 20.0, 1.0);
        EXPECT_EQ(resolver.worldBodyTexts[0], strprintf("drawn from %s, its controls exhaust %.3f lamps 1.000",
                                                        entry->modernPackage.c_str(), exhaust))
            << "frame " << frame;
        exhaustOpen = exhaust;
        ASSERT_EQ(resolver.bodyModels.size(), 1u);
        const FrameModel* carModel = carModelOf(resolver);
        ASSERT_NE(carModel, nullptr) << "frame " << frame;
        EXPECT_EQ(carModel->entry, "car");
        // Where the car is in the world, in the demo's units, within the rounding of the
        // demo's fixed-point camera; its model's up is the world's up (the title's -y) and
        // its front the car's heading.
        const DemoCar car = readCar(console);
        const ModelPose& pose = carModel->pose;
        EXPECT_NEAR(pose.position[0], car.x / 16.0, 1e-9) << "frame " << frame;
        EXPECT_EQ(pose.position[1], 0.0) << "frame " << frame;
        EXPECT_NEAR(pose.position[2], car.z / 16.0, 1e-9) << "frame " << frame;
        EXPECT_FLOAT_EQ(pose.scale, 16.0f);
        EXPECT_NEAR(pose.rotation[4], -1.0f, 0.01f);
        const std::array<double, 2> forward = car.drawnForward();
        EXPECT_NEAR(pose.rotation[6], forward[0], 0.01) << "frame " << frame;
        EXPECT_NEAR(pose.rotation[7], 0.0, 0.01) << "frame " << frame;
        EXPECT_NEAR(pose.rotation[8], forward[1], 0.01) << "frame " << frame;
        ASSERT_EQ(D3D11HubProbe::modelViews(impl).handed().placed.size(), resolver.models.size());
    }
    EXPECT_LT(readCar(console).cosine, 4090) << "the car has turned";
    // The models are drawn through the race's camera, the world pass's own: no ground of the
    // engine's is drawn in this mode.
    EXPECT_STREQ(D3D11HubProbe::modelViews(impl).handed().camera.source, "the world pass's");
    // Its exhaust's smoke: the body's emitter lays puffs behind it while it drives.
    EXPECT_EQ(resolver.trailCount, 1u);
    EXPECT_FALSE(resolver.trailPuffs.empty()) << "the trail's puffs reach the frame's records";
    // The objects section reports the world block the demo wrote: its car in flight, drawn.
    const std::string section = describeSceneObjects(D3D11HubProbe::scene(impl));
    // And its gantry's station, whose board is drawn while the gantry is.
    EXPECT_NE(section.find(strprintf("    stores: 1 station, 1 body in flight; %d store%s and 1 body drawn\n",
                                     resolver.attachedCount, resolver.attachedCount == 1 ? "" : "s")),
              std::string::npos)
        << section;
    EXPECT_NE(section.find("      body 0 key " + strprintf("%016llX", static_cast<unsigned long long>(entry->key)) +
                           " from object -1: at "),
              std::string::npos)
        << section;
    EXPECT_NE(section.find("released, not lit, life "), std::string::npos) << section;
    EXPECT_NE(section.find("; drawn from " + entry->modernPackage + ", its controls exhaust "), std::string::npos)
        << section;
    EXPECT_NE(section.find("    smoke: 1 trail (1 laying), "), std::string::npos) << section;
    // The car's package has no pictures: its texture pass made none, and says so.
    EXPECT_NE(section.find("    package " + entry->modernPackage +
                           ": textures: 0 BC7, 0 BC5, 0 RGBA8 with their mips, 0.0 MB (0.0 MB as RGBA8); 0 from the "
                           "cache, 0 made; 0 roughness maps widened by their normal maps' variance\n"),
              std::string::npos)
        << section;
    // And it burns its package's flame (0.6 m at full exhaust, orange, as wide as the exhaust's
    // 0.1 m) at the smoke's exit, pointing back from the car along its heading.
    ASSERT_EQ(D3D11HubProbe::modelViews(impl).handed().flames.size(), 1u);
    const EffectFlame& flame = D3D11HubProbe::modelViews(impl).handed().flames[0];
    EXPECT_NEAR(flame.length, 0.6 * exhaustOpen * 16.0, 1e-3);
    EXPECT_NEAR(flame.radius, 0.1 * 16.0, 1e-4);
    EXPECT_NEAR(flame.colour[1], 0.45 * exhaustOpen, 1e-4);
    ASSERT_NE(carModelOf(resolver), nullptr);
    const ModelPose& carPose = carModelOf(resolver)->pose;
    EXPECT_NEAR(flame.axis[0], -carPose.rotation[6], 0.01);
    EXPECT_NEAR(flame.axis[2], -carPose.rotation[8], 0.01);

    // The last frame drawn: the model's green in the picture.
    impl.drawFrame();
    ASSERT_TRUE(D3D11HubProbe::modelPass(impl).worldStatus.drawn)
        << D3D11HubProbe::modelPass(impl).worldStatus.reason << " / " << D3D11HubProbe::modelViews(impl).line();
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).worldStatus.modelsDrawn, int32_t(resolver.models.size()));
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).flamesDrawn, 1u) << D3D11HubProbe::modelPass(impl).effectStatus;
    const ColourPixels model = pixelsOf(impl, 1);
    EXPECT_GT(model.count, 200u) << "the car's model in the picture";
    // On the console's car's rows, as the camera that follows the car sees it some frames later.
    ASSERT_GT(consoleCar.count, 200u);
    EXPECT_GE(model.top, consoleCar.top - 4) << "model rows " << model.top << ".." << model.bottom;
    EXPECT_LE(model.bottom, consoleCar.bottom + 4)
        << "console car rows " << consoleCar.top << ".." << consoleCar.bottom;
    // The console's own car is left out where the model stands for it: the draws the model
    // stands for are hidden, and none of their colours is left in the picture, though the
    // console's frame before showed them.
    const std::vector<uint8_t>& drawn = resolver.drawnAsModel;
    const std::vector<DrawCmd>& draws = console.sys.gpu.publishedDraws;
    std::vector<std::array<int, 3>> carColours;
    for (size_t i = 0; i < std::min(drawn.size(), draws.size()); ++i)
        if (drawn[i] && carFace(draws[i])) {
            const DrawVertex& v = draws[i].vertices[0];
            carColours.push_back({v.r, v.g, v.b});
        }
    ASSERT_GE(carColours.size(), 3u) << "the car's faces";
    EXPECT_GT(resolver.reports[0].linkedExactly + resolver.reports[0].linkedByCoordinates, 0u);
    EXPECT_GT(pixelsOfColours(consolePicture, consoleTop, carColours), 200u) << "the console's car in its frame";
    EXPECT_EQ(pixelsOfColours(readMirror(impl), draws.back().areaY1, carColours), 0u)
        << "the console's car under the model";

    renderer->lendCatalogue(nullptr);
    renderer->stop();
}

// The race's console frames in the modern world: the host world steps each refresh, and the
// renderer that reads it sizes its targets for the output while the world draws, and takes
// the lamps of the world's stage (the stage folder's lamps along the course) as the lights of
// the car's model, with the world's units for their distances (a lamp's colour is its
// irradiance at a metre; the title gives no measure, the car's package 16 units a metre).
// The course's lamps stand some 20 m from the car's start, and the floodlight by the start
// line beyond the course's outer edge, on the car's right, brightens the car's right side in
// the picture, where the same frame drawn without the world has no lamp.
TEST_F(DemoCarModelTest, TheHostWorldsLampsLightTheCarsModelInTheConsolesFrames)
{
    DemoCarCatalogue demo;
    std::string reason;
    ASSERT_TRUE(demo.load(reason)) << reason;
    DemoTitle& title = demo.title;
    std::vector<uint32_t> askedWidths;
    const std::unique_ptr<D3D11Renderer> renderer = modelRenderer(demo, 1, std::make_unique<AskedOptions>(askedWidths));
    D3D11Renderer::Impl& impl = renderer->impl();
    DemoHostWorld host(demo, *renderer);
    const HostWorld& world = host.world;

    test::GuestConsole console;
    SceneCapture capture;
    ASSERT_TRUE(bootToRace(title, console, capture, reason)) << reason;
    console.sys.pad.buttons = 1 << 14;
    FrameInput input;
    for (uint64_t frame = 1; frame <= 24; ++frame) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        host.refresh(console, demo);
        input = consoleFrame(console, capture, frame);
        impl.takeFrame(input);
    }
    ASSERT_TRUE(world.worldDrawn()) << world.status() << world.stepError();
    // The wide picture's targets are counted for the output once the world draws.
    ASSERT_GT(askedWidths.size(), 2u);
    EXPECT_EQ(askedWidths.front(), 0u) << "before the renderer has its frames";
    EXPECT_GT(D3D11HubProbe::chain(impl).buffer().width, 0u);
    EXPECT_EQ(askedWidths.back(), D3D11HubProbe::chain(impl).buffer().width);
    const std::vector<StageLight>& lamps = world.stage().lights;
    ASSERT_EQ(lamps.size(), 9u) << "the stage folder's lamps along the course and by its start";
    std::vector<PointLight>& lights = D3D11HubProbe::modelViews(impl).handed().lighting.pointLights;
    ASSERT_EQ(lights.size(), lamps.size());
    for (size_t i = 0; i < lamps.size(); ++i) {
        EXPECT_EQ(lights[i].position,
                  (std::array<double, 3>{lamps[i].position[0], lamps[i].position[1], lamps[i].position[2]}));
        EXPECT_EQ(lights[i].range, lamps[i].reach);
        EXPECT_EQ(lights[i].colour, (std::array<float, 3>{lamps[i].colour[0], lamps[i].colour[1], lamps[i].colour[2]}));
    }
    EXPECT_EQ(impl.worldMetresPerUnit(), 1.0 / 16.0);
    impl.drawFrame();
    EXPECT_NE(D3D11HubProbe::modelPass(impl).lightingText.find("; 9 point lights (the 9 nearest the eye drawn)"),
              std::string::npos)
        << D3D11HubProbe::modelPass(impl).lightingText;
    // The car has set off within the floodlight's reach, which stands to its right (+x).
    const ModelResolver& resolver = D3D11HubProbe::scene(impl).objectModels->resolver;
    ASSERT_EQ(D3D11HubProbe::modelPass(impl).worldStatus.modelsDrawn, int32_t(resolver.models.size()))
        << D3D11HubProbe::modelViews(impl).line();
    ASSERT_NE(carModelOf(resolver), nullptr);
    const ModelPose& pose = carModelOf(resolver)->pose;
    const StageLight& flood = lamps.back();
    const double away[3] = {flood.position[0] - pose.position[0], flood.position[1] - pose.position[1],
                            flood.position[2] - pose.position[2]};
    EXPECT_GT(away[0], 0.0);
    EXPECT_LT(std::hypot(away[0], away[1], away[2]), double(flood.reach)) << away[0] << " " << away[2];
    const MirrorPicture lit = readMirror(impl);

    // The same frame without the world: no lamp lights the model.
    D3D11HubProbe::hostWorld(impl) = nullptr;
    impl.buildFrame(input);
    EXPECT_TRUE(D3D11HubProbe::modelViews(impl).handed().lighting.pointLights.empty());
    impl.drawFrame();
    ASSERT_EQ(D3D11HubProbe::modelPass(impl).worldStatus.modelsDrawn, int32_t(resolver.models.size()))
        << D3D11HubProbe::modelViews(impl).line();
    const MirrorPicture dark = readMirror(impl);

    // The model's pixels (its green) in the box of the console's car, and how much brighter
    // the lamp makes them on each half.
    const auto [x0, y0, x1, y1] = standInBox(resolver, console.sys.gpu.publishedDraws);
    ASSERT_GT(x1, x0);
    ASSERT_GT(y1, y0);
    const int32_t middle = (x0 + x1) / 2;
    std::array<double, 2> gain{}; // left half, right half
    std::array<uint32_t, 2> pixels{};
    for (int32_t y = std::max(y0, 0); y < std::min(y1, 512); ++y)
        for (int32_t x = std::max(x0, 0); x < std::min(x1, 1024); ++x) {
            const std::array<int, 3> a = lit.at(uint32_t(x), uint32_t(y)), b = dark.at(uint32_t(x), uint32_t(y));
            if (!(b[1] > b[0] + 20 && b[1] > b[2] + 20))
                continue;
            const size_t side = x < middle ? 0 : 1;
            gain[side] += double(a[0] + a[1] + a[2] - b[0] - b[1] - b[2]);
            ++pixels[side];
        }
    ASSERT_GT(pixels[0], 20u);
    ASSERT_GT(pixels[1], 20u);
    const double left = gain[0] / pixels[0], right = gain[1] / pixels[1];
    // Some 9 m off, the car's right half is a tenth nearer the lamp than its left: lit by the
    // inverse square, it brightens half as much again.
    EXPECT_GT(left, 10.0) << "the lamp lights the whole car, a pixel's three channels";
    EXPECT_GT(right, 20.0) << "the right side's brightening, a pixel's three channels";
    EXPECT_GT(right, 1.3 * left) << "left " << left << ", right " << right;

    renderer->lendCatalogue(nullptr);
    renderer->stop();
}

// The race in the modern mode as the program runs it: the modern preset's settings read by
// the backend, the stage folders and the host's world stepping each refresh, and each console
// frame taken and presented. The depth the frame resolved is read at the car's model through
// `renderer info depth X Y`, in whichever of the demo's two buffers the frame was drawn (the
// one off display while it draws), some 15 m before the camera that follows the car.
TEST_F(DemoCarModelTest, TheDepthTopicReadsTheCarsModelInEitherBuffer)
{
    DemoCarCatalogue demo;
    std::string reason;
    ASSERT_TRUE(demo.load(reason)) << reason;
    GraphicsSettings settings;
    // The title names its stage folder within the program's own, as the program runs it.
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(QV_DEMO_TITLE).parent_path().parent_path());
    const std::unique_ptr<D3D11Renderer> renderer = test::modernD3D11(settings, &demo.title, shaders, factory);
    start(*renderer);
    renderer->lendCatalogue(demo.catalogue.get());
    D3D11Renderer::Impl& impl = renderer->impl();
    DemoHostWorld host(demo, *renderer);
    renderer->readStagesFrom(host.folders);
    renderer->setModernWorld(true);

    test::GuestConsole console;
    SceneCapture capture;
    ASSERT_TRUE(bootToRace(demo.title, console, capture, reason)) << reason;
    const ModelResolver& resolver = D3D11HubProbe::scene(impl).objectModels->resolver;
    console.sys.pad.buttons = 1 << 14;
    std::array<uint32_t, 2> read{};
    for (uint64_t frame = 1; frame <= 40; ++frame) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        host.refresh(console, demo);
        FrameInput input = consoleFrame(console, capture, frame);
        input.offscreen = true;
        input.hostUiWidth = 640;
        input.hostUiHeight = 480;
        renderer->takeFrame(input);
        renderer->present(PresentAsk{});
        const auto [x0, y0, x1, y1] = standInBox(resolver, console.sys.gpu.publishedDraws);
        if (frame <= 10 || x1 <= x0 || y1 <= y0)
            continue;
        const int32_t x = (x0 + x1) / 2, y = (y0 + y1) / 2;
        const std::string answer = renderer->info(strprintf("depth %d %d", x, y));
        float depth = 0, viewZ = 0, metres = 0;
        const size_t at = answer.find("): ");
        const int taken = at == std::string::npos
                              ? 0
                              : std::sscanf(answer.c_str() + at, "): %f; view z %f units; distance %*f units = %f m",
                                            &depth, &viewZ, &metres);
        if (taken != 3) {
            ADD_FAILURE() << "frame " << frame << " at " << x << "," << y << ": " << answer;
            break;
        }
        EXPECT_GT(depth, 0.0f);
        EXPECT_NEAR(metres, 15.0f, 5.0f) << answer;
        EXPECT_NEAR(metres, viewZ / 16.0f, 2.0f) << answer;
        ++read[y0 >= 256 ? 1 : 0];
    }
    EXPECT_GT(read[0], 5u) << "frames drawn into the buffer at row 0";
    EXPECT_GT(read[1], 5u) << "frames drawn into the buffer at row 256";

    renderer->lendCatalogue(nullptr);
    renderer->stop();
    std::filesystem::current_path(kept);
}

// The race's start gantry, a title object drawn as its own model over the start line, carries
// the timing board at the station under its beam: the demo's world names the station, busy
// while the race hangs the board there; the gantry's registry entry names its node and the
// board's entry, and the board is hung there drawn from its package, after the frame's other
// models, with a station's identity (kind 3) of the gantry's and the gantry's draw slot. In the
// picture the board's yellow stands where the console drew its own blue board, which the
// gantry's model stands in for.
TEST_F(DemoCarModelTest, TheGantryHangsTheTimingBoardAtItsStationDrawnFromItsPackage)
{
    DemoCarCatalogue demo;
    std::string reason;
    ASSERT_TRUE(demo.load(reason)) << reason;
    ASSERT_EQ(demo.catalogue->entryCount(), 3u) << "the car, the gantry and the board";
    const RegistryEntry* gantry = demo.catalogue->entryForName("gantry");
    const RegistryEntry* board = demo.catalogue->entryForName("board");
    ASSERT_NE(gantry, nullptr);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(gantry->stations.size(), 1u);
    EXPECT_EQ(gantry->stations[0].number, 0u);
    EXPECT_EQ(gantry->stations[0].node, "Board");
    EXPECT_EQ(gantry->stations[0].entry, "board");
    ASSERT_TRUE(demo.loaded(*gantry, reason)) << reason;
    ASSERT_TRUE(demo.loaded(*board, reason)) << reason;
    const std::unique_ptr<D3D11Renderer> renderer = modelRenderer(demo, 1);
    D3D11Renderer::Impl& impl = renderer->impl();

    test::GuestConsole console;
    SceneCapture capture;
    ASSERT_TRUE(bootToRace(demo.title, console, capture, reason)) << reason;
    const ModelResolver& resolver = D3D11HubProbe::scene(impl).objectModels->resolver;
    // The gantry's middle, as the race keeps it: on the start line, in the course's middle.
    const uint32_t record = console.word(DemoTitle::gantryRecordWord);
    ASSERT_NE(record, 0u);
    const double gantryX = double(int32_t(console.word(record))), gantryZ = double(int32_t(console.word(record + 4)));
    EXPECT_EQ(gantryX, 700.0);
    EXPECT_EQ(gantryZ, 0.0);

    // The car stands on the grid under the gantry: a console frame, then modern ones.
    const auto yellowPixels = [](const MirrorPicture& picture) {
        uint32_t count = 0;
        for (uint32_t y = 0; y < 512; ++y)
            for (uint32_t x = 0; x < 1024; ++x) {
                const std::array<int, 3> rgb = picture.at(x, y);
                count += rgb[0] > 100 && rgb[1] > 80 && rgb[2] * 2 < rgb[1];
            }
        return count;
    };
    for (uint64_t frame = 1; frame <= 6; ++frame) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        D3D11HubProbe::options(impl).objectsMode = frame == 1 ? LayerMode::game : LayerMode::modern;
        impl.buildFrame(consoleFrame(console, capture, frame));
        if (frame == 1) {
            impl.drawFrame();
            EXPECT_EQ(yellowPixels(readMirror(impl)), 0u) << "the console's board is blue";
            ASSERT_EQ(resolver.attachmentTexts.size(), 1u);
            EXPECT_EQ(resolver.attachmentTexts[0], "its object is not drawn as a model");
        }
    }

    // The car's object and the gantry's, in the order the race draws them.
    ASSERT_EQ(resolver.reports.size(), 2u);
    const ObjectReport& report = resolver.reports[1];
    EXPECT_EQ(report.id, 1u);
    EXPECT_EQ(report.entry, "gantry");
    EXPECT_EQ(report.reason, "");
    ASSERT_TRUE(report.placed);
    EXPECT_GT(report.linkedExactly + report.linkedByCoordinates, 0u) << "the console's gantry is left out";
    // The gantry's own model first, then the car's body, then the board at the station; within
    // the rounding of the demo's fixed-point camera.
    ASSERT_EQ(resolver.models.size(), 3u);
    const FrameModel& carrier = resolver.models[0];
    EXPECT_EQ(carrier.entry, "gantry");
    EXPECT_NEAR(carrier.pose.position[0], gantryX, 1.0);
    EXPECT_NEAR(carrier.pose.position[1], 0.0, 1.0);
    EXPECT_NEAR(carrier.pose.position[2], gantryZ, 1.0);
    EXPECT_EQ(resolver.models[1].entry, "car");

    ASSERT_EQ(resolver.titleWorld.stations.size(), 1u);
    const StoreStation& station = resolver.titleWorld.stations[0];
    EXPECT_EQ(station.carrier, 1);
    EXPECT_EQ(station.number, 0u);
    EXPECT_EQ(station.busy, 1u);
    ASSERT_EQ(resolver.attachmentTexts.size(), 1u);
    EXPECT_EQ(resolver.attachmentTexts[0], "drawn from " + board->modernPackage);
    EXPECT_EQ(resolver.attachedCount, 1);
    const FrameModel& hung = resolver.models[2];
    EXPECT_EQ(hung.entry, "board");
    EXPECT_EQ(hung.package, board->modernPackage);
    EXPECT_EQ(hung.identity, 3ull << 56 | (carrier.identity >> 32 & 0xFF) << 48 | (carrier.identity & 0xFFFFFFFFull));
    EXPECT_EQ(hung.instanceOf, 0) << "it shares its carrier's instance";
    EXPECT_EQ(hung.drawSlot, carrier.drawSlot);
    EXPECT_NE(hung.drawSlot, 0xFFFFFFFFu);
    // Under the beam's middle, where the console draws the board's middle: 124 units up.
    EXPECT_NEAR(hung.pose.position[0], gantryX, 1.0);
    EXPECT_NEAR(hung.pose.position[1], -124.0, 1.0);
    EXPECT_NEAR(hung.pose.position[2], gantryZ, 1.0);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(hung.pose.rotation[i], carrier.pose.rotation[i], 1e-5) << i;
    const std::string section = describeSceneObjects(D3D11HubProbe::scene(impl));
    EXPECT_NE(section.find("    stores: 1 station, 1 body in flight; 1 store and 1 body drawn\n"), std::string::npos)
        << section;
    EXPECT_NE(section.find("      object 1 station 0 loaded: board, drawn from " + board->modernPackage + "\n"),
              std::string::npos)
        << section;

    impl.drawFrame();
    ASSERT_TRUE(D3D11HubProbe::modelPass(impl).worldStatus.drawn)
        << D3D11HubProbe::modelPass(impl).worldStatus.reason << " / " << D3D11HubProbe::modelViews(impl).line();
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).worldStatus.modelsDrawn, 3) << D3D11HubProbe::modelViews(impl).line();
    EXPECT_GT(yellowPixels(readMirror(impl)), 100u) << "the board's model in the picture";

    renderer->lendCatalogue(nullptr);
    renderer->stop();
}

// The race driven from the start (cross held; Start would pause it) in modern frames taken as
// the host gives them, at an internal scale: in every picture from the car's start, driving and
// then stopped against the wall of the first bend, the box the console's own car would cover
// (from the draws its model stands for) holds the model's green on most of its pixels, in
// whichever of the demo's two buffers the frame was drawn. At internal scale 1 and at the scale
// the host picks for its default window (1280x960), a renderer for each taking the same frames
// of one drive: the drive is most of what either costs.
TEST_F(DemoCarModelTest, TheCarsModelCoversTheCarsScreenBoxInEveryPictureAtEitherScale)
{
    DemoCarCatalogue demo;
    std::string reason;
    ASSERT_TRUE(demo.load(reason)) << reason;
    DemoTitle& title = demo.title;

    // What one scale's renderer showed of the drive.
    struct Scaled {
        uint32_t scale = 1;
        std::unique_ptr<D3D11Renderer> renderer;
        uint32_t checked = 0, stopped = 0;
        bool started = false;
        std::array<uint32_t, 2> buffers{};
    };
    std::array<Scaled, 2> scaled;
    scaled[0].scale = 1;
    scaled[1].scale = 4;
    for (Scaled& one : scaled)
        one.renderer = modelRenderer(demo, one.scale);

    test::GuestConsole console;
    SceneCapture capture;
    ASSERT_TRUE(bootToRace(title, console, capture, reason)) << reason;

    console.sys.pad.buttons = 1 << 14;
    DemoCar last = readCar(console);
    for (uint64_t frame = 1; frame <= 90; ++frame) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        const FrameInput input = consoleFrame(console, capture, frame);
        // The drive starts with the first picture of the moving car the model stands for; the
        // car, driven straight on, then stops against the wall of the first bend, its body
        // reaching into the wall, which the console draws it over, and so is the model.
        const DemoCar car = readCar(console);
        const bool moved = car.x != last.x || car.z != last.z;
        last = car;
        for (Scaled& one : scaled) {
            SCOPED_TRACE("internal scale " + std::to_string(one.scale));
            D3D11Renderer::Impl& impl = one.renderer->impl();
            impl.takeFrame(input);
            impl.drawFrame();
            // The console car's box in video memory, from the draws its model stands for.
            const auto [x0, y0, x1, y1] = standInBox(D3D11HubProbe::scene(impl).objectModels->resolver,
                                                     console.sys.gpu.publishedDraws);
            one.stopped += one.started && !moved;
            one.started = one.started || (x1 > x0 && moved);
            if (!one.started)
                continue;
            ASSERT_GT(x1, x0) << "the car's draws, frame " << frame;
            ASSERT_GT(y1, y0) << "the car's draws, frame " << frame;
            ++one.buffers[y0 >= 256 ? 1 : 0];
            // Only the box is looked at, so only the box is read back.
            const int32_t left = std::max(x0, 0), top = std::max(y0, 0), right = std::min(x1, 1024),
                          bottom = std::min(y1, 512);
            ASSERT_TRUE(left < right && top < bottom) << "the car's draws in video memory, frame " << frame;
            const MirrorPicture picture = readMirrorBox(impl, uint32_t(left), uint32_t(top), uint32_t(right),
                                                        uint32_t(bottom));
            uint32_t green = 0, all = 0;
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x) {
                    const std::array<int, 3> rgb = picture.at(uint32_t(x), uint32_t(y));
                    // The model's green, lit or in shade: green well over red and blue.
                    green += rgb[1] > rgb[0] + 20 && rgb[1] > rgb[2] + 20;
                    ++all;
                }
            EXPECT_GT(green * 2, all) << "frame " << frame << ": " << green << " of " << all << " pixels of the box "
                                      << x0 << "," << y0 << ".." << x1 << "," << y1 << " green; "
                                      << D3D11HubProbe::modelViews(impl).line();
            ++one.checked;
        }
    }
    for (Scaled& one : scaled) {
        SCOPED_TRACE("internal scale " + std::to_string(one.scale));
        EXPECT_GT(one.checked, 80u) << "pictures with the car driving";
        EXPECT_GT(one.stopped, 20u) << "pictures with the car stopped against the wall";
        EXPECT_GT(one.buffers[0], 10u) << "pictures drawn into the buffer at row 0";
        EXPECT_GT(one.buffers[1], 10u) << "pictures drawn into the buffer at row 256";
        one.renderer->lendCatalogue(nullptr);
        one.renderer->stop();
    }
}

} // namespace
} // namespace qv
