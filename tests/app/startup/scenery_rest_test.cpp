// The host's own readers under the world: a stage folder whose scenery is a glTF ground read
// as a model package, and a title body of a package from the model registry that rests on
// the drawn ground, stepped by the host world and handed to the renderer in force.
#include "app/startup/model_package_files.h"
#include "app/startup/scenery_packages.h"
#include "app/startup/world_output_adapter.h"
#include "app/startup/world_packages.h"
#include "console/system.h"
#include "fake_renderer.h"
#include "temp_folder.h"
#include "world/host/host_world.h"
#include "world/host/scripted_title.h"
#include "world/render_settings/map_settings.h"
#include "world/stage/stage_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace qv {
namespace {

// A glTF of one mesh of triangles (positions only), each node of the list drawing it at its
// translation.
std::string gltfOf(const std::vector<float>& positions, const std::vector<std::pair<std::string, Vector3>>& nodes)
{
    std::string list, roots;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Vector3& at = nodes[i].second;
        list += std::string(i == 0 ? "" : ",") + R"({"mesh":0,"name":")" + nodes[i].first + R"(","translation":[)" +
                std::to_string(at[0]) + "," + std::to_string(at[1]) + "," + std::to_string(at[2]) + "]}";
        roots += std::string(i == 0 ? "" : ",") + std::to_string(i);
    }
    const std::string bytes = std::to_string(positions.size() * 4);
    const std::string count = std::to_string(positions.size() / 3);
    return R"({"asset":{"version":"2.0"},"buffers":[{"uri":"mesh.bin","byteLength":)" + bytes +
           R"(}],"bufferViews":[{"buffer":0,"byteLength":)" + bytes +
           R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" + count +
           R"(,"type":"VEC3"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[)" + list +
           R"(],"scenes":[{"nodes":[)" + roots + R"(]}],"scene":0})";
}

void writePackage(const test::TempFolder& folder, const std::string& name, const std::vector<float>& positions,
                  const std::vector<std::pair<std::string, Vector3>>& nodes)
{
    std::string bytes(positions.size() * 4, '\0');
    std::memcpy(bytes.data(), positions.data(), bytes.size());
    folder.write(name + "/mesh.bin", bytes);
    folder.write(name + "/" + name + ".gltf", gltfOf(positions, nodes));
}

// Keeps what it is handed to upload, by either hand-off: the packages made ready since the
// last refresh, and those that finished loading.
class UploadingRenderer final : public test::FakeRenderer {
public:
    using FakeRenderer::FakeRenderer;
    void addModels(const ModelPackageList& packages) override
    {
        FakeRenderer::addModels(packages);
        added.insert(added.end(), packages.begin(), packages.end());
        taken.insert(taken.end(), packages.begin(), packages.end());
    }
    void takeModels(const ModelPackageList& packages) override
    {
        FakeRenderer::takeModels(packages);
        taken.insert(taken.end(), packages.begin(), packages.end());
    }
    ModelPackageList added; // by addModels alone
    ModelPackageList taken;
};

// The host world over the host's own package and stage readers, the title answering with
// its registry, and a renderer that keeps what it is handed to upload.
struct WorldRig {
    WorldRig(const std::string& registry, const PackageServices& services)
        : packages(services), world(folders, &packages)
    {
        settings.values = {{"modern.world", "modern"}, {"modern.hud", "modern"}};
        title.registry = registry;
        host.machine = &machine;
        host.title = &title;
        host.describesWorld = true;
        host.settings = &settings;
        host.output = &output;
    }

    SceneryPackages scenery{modelPackageServices()};
    StageFolders folders{&scenery};
    HostWorldPackages packages;
    HostWorld world;
    System machine;
    test::MapSettings settings;
    test::ScriptedTitle title;
    UploadingRenderer renderer{"d3d12", std::make_shared<test::CallLog>(), {"stage"}};
    RendererWorldOutput output{&renderer};
    HostWorld::Host host;
};

TEST(SceneryRestTest, ABodyRestsOnTheStagesGltfGroundAndTheRendererTakesItOnce)
{
    test::TempFolder folder{"scenery rest"};
    // The ground: a square 100 units a side, 0.4 units below the world's zero (y down).
    const float h = 0.4f;
    writePackage(folder, "ground", {-50, h, -50, 50, h, -50, 50, h, 50, -50, h, -50, 50, h, 50, -50, h, 50},
                 {{"ground", {0, 0, 0}}});
    folder.write("stage.txt", "version 1\nscenery ground\n");
    // The kart: a small triangle 0.3 units below its origin at each of its four wheels.
    folder.write("kart/aircraft.txt", "version 1\nname Kart\ngltf kart.gltf\n");
    writePackage(folder, "kart", {-0.1f, 0.3f, 0, 0.1f, 0.3f, 0, 0, 0.3f, 0.1f},
                 {{"fl", {-1, 0, 2}}, {"fr", {1, 0, 2}}, {"rl", {-1, 0, -2}}, {"rr", {1, 0, -2}}});
    const std::string registry = folder.write("models.txt", "axes +x +y +z\nmodel kart key=a\npackage modern kart\n");

    WorldRig rig{registry, modelPackageServices()};
    HostWorld& world = rig.world;
    UploadingRenderer& renderer = rig.renderer;

    TitleWorld answer = test::cameraWorld(folder.root().string(), 1);
    answer.metresPerUnit = 1;
    WorldBody& body = answer.bodies.emplace_back();
    body.id = 7;
    body.modelKey = 10;
    body.label = "Kart";
    body.position = {0, -0.25, 0};
    body.ground.present = 1;
    body.ground.wheelNodes = {"fl", "fr", "rl", "rr"};
    for (uint64_t frame = 1; frame <= 2; ++frame) {
        answer.step = frame;
        rig.title.answer = answer;
        rig.machine.frameCounter = frame;
        world.refresh(rig.host, nullptr, false);
        ASSERT_TRUE(world.worldDrawn()) << frame << ": " << world.stepError();
    }

    ASSERT_EQ(world.stage().scenery.size(), 1u);
    const std::shared_ptr<const ModelPackage>& ground = world.stage().scenery[0].package;
    ASSERT_NE(ground, nullptr) << world.stage().scenery[0].why;
    ASSERT_EQ(world.bodyModels().size(), 1u);
    // Its wheels' lowest points, 0.3 below its origin, on the ground's triangle at 0.4.
    EXPECT_NEAR(world.bodyModels()[0].model.position[1], h - 0.3, 1e-6);
    ASSERT_EQ(world.bodyReports().size(), 1u);
    EXPECT_EQ(world.bodyReports()[0].ground.rfind("rests on the drawn ground: contacts fl fr rl rr", 0), 0u)
        << world.bodyReports()[0].ground;
    // Rested at both refreshes, on the ground's two triangles.
    EXPECT_NE(world.longReport().find("(world/bodies, debug.body_ground on, spring 3.0 Hz; 2 triangles): 2 "
                                      "rested, 0 measured and not rested"),
              std::string::npos)
        << world.longReport();
    EXPECT_EQ(std::count(renderer.taken.begin(), renderer.taken.end(), ground), 1)
        << "the scenery's package is uploaded once";
}

// Five bodies of five packages, and the bodies' contact shadow: the world asks for them all
// at once, and they load on no more than two loaders, each package handed to the renderer
// once.
TEST(SceneryRestTest, FiveBodiesOfFivePackagesLoadOnTwoLoaders)
{
    test::TempFolder folder{"five bodies"};
    folder.write("stage.txt", "version 1\n");
    std::string models = "axes +x +y +z\n";
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "car" + std::to_string(i);
        folder.write(name + "/aircraft.txt", "version 1\nname " + name + "\ngltf " + name + ".gltf\n");
        writePackage(folder, name, {-0.1f, 0.3f, 0, 0.1f, 0.3f, 0, 0, 0.3f, 0.1f}, {{"shell", {0, 0, 0}}});
        models += "model " + name + " key=" + std::to_string(i) + "\npackage modern " + name + "\n";
    }
    const std::string registry = folder.write("models.txt", models);

    // Every read waits at the gate until it opens, counting the reads under way at once.
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int running = 0, most = 0, reads = 0;
    PackageServices services = modelPackageServices();
    services.resolve = [&, resolve = services.resolve](const std::string& name, PackageResolution& out) {
        {
            std::unique_lock held(lock);
            most = std::max(most, ++running);
            ++reads;
            changed.notify_all();
            changed.wait(held, [&] { return open; });
            --running;
        }
        return resolve(name, out);
    };

    WorldRig rig{registry, services};
    HostWorld& world = rig.world;

    TitleWorld answer = test::cameraWorld(folder.root().string(), 1);
    answer.metresPerUnit = 1;
    for (uint64_t i = 1; i <= 5; ++i) {
        WorldBody& body = answer.bodies.emplace_back();
        body.id = i;
        body.modelKey = i;
        body.label = "car" + std::to_string(i);
        body.position = {double(i) * 4, 0, 0};
    }
    // The first refresh has a timeline, so it does not wait for the packages; the next two
    // wait for them, and the last hands the renderer those that finished meanwhile.
    const std::function<double()> timeline = [] { return 0.0; };
    auto refresh = [&](uint64_t frame, const std::function<double()>& clock) {
        answer.step = frame;
        rig.title.answer = answer;
        rig.machine.frameCounter = frame;
        world.refresh(rig.host, clock, false);
    };
    refresh(1, timeline);
    {
        std::unique_lock held(lock);
        changed.wait(held, [&] { return reads >= 2; });
        // A third loader, were there one, would be reading by now.
        EXPECT_FALSE(changed.wait_for(held, std::chrono::milliseconds(200), [&] { return reads > 2; }))
            << "two loaders reading, the other packages queued";
        open = true;
        changed.notify_all();
    }
    refresh(2, nullptr);
    refresh(3, nullptr);
    ASSERT_EQ(world.bodyModels().size(), 5u) << world.stepError();
    std::lock_guard held(lock);
    EXPECT_EQ(most, 2) << "never more than two reads at once";
    // Each package is made ready once, though the world asks for it both as one the stage's
    // folder holds and as a body's; and it is taken once as finished.
    const ModelPackageList& added = rig.renderer.added;
    const ModelPackageList& taken = rig.renderer.taken;
    for (const BodyModel& body : world.bodyModels()) {
        const std::shared_ptr<const ModelPackage> drawable = body.package->drawable();
        EXPECT_EQ(std::count(added.begin(), added.end(), drawable), 1) << body.name;
        EXPECT_EQ(std::count(taken.begin(), taken.end(), drawable), 2) << body.name;
    }
}

} // namespace
} // namespace qv
