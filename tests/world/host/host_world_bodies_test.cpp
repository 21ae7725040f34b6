#include "world/host/host_world.h"

#include "console/system.h"
#include "core/title_module.h"
#include "platform/clock.h"
#include "platform/fake_clock.h"
#include "temp_folder.h"
#include "world/host/fake_world_output.h"
#include "world/render_settings/map_settings.h"
#include "world/stage/archive_cache.h"
#include "world/stage/folder_source.h"
#include "world/stage/package_folder.h"
#include "world/stage/stage_folders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>

namespace qv {
namespace {

class RegistryTitle final : public TitleModule {
public:
    bool describeWorld(const Bus&, TitleWorld& world) override
    {
        world = answer;
        return true;
    }
    std::string registryPath() const override { return registry; }

    TitleWorld answer;
    std::string registry = "models.txt";
};

// A package whose loading the test settles. A package that never loads waits its whole
// timeout on the installed clock; one given `loadsAfterNs` loads that long into a wait.
class FakePackage final : public WorldPackage {
public:
    explicit FakePackage(std::string name) : name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    int32_t state() const override { return state_; }
    int32_t wait(int64_t timeoutNs) override
    {
        if (loadsAfterNs >= 0 && loadsAfterNs <= timeoutNs) {
            plat::sleepNs(loadsAfterNs);
            state_ = 1;
        } else {
            plat::sleepNs(timeoutNs);
        }
        return state_;
    }
    std::string reason() const override { return "its model is broken"; }
    double unitsPerMetre() const override { return units; }
    Vector3 origin() const override { return originMetres; }
    float colourScale() const override { return 1.0f; }
    uint64_t modelIdentity() const override { return state_ > 0 ? 77 : 0; }
    const BodyMesh* bodyMesh() const override { return state_ > 0 ? &mesh : nullptr; }
    const PackageControls* controls() const override { return state_ > 0 ? &controlList : nullptr; }
    const std::vector<PackageLamp>& lamps() const override { return lampList; }
    const PackageFolder* folder() const override { return lampFolder.base.empty() ? nullptr : &lampFolder; }
    const std::vector<PackageStreakSet>& streakSets() const override { return streakList; }
    const std::vector<PackageFlareSet>& flareSets() const override { return flareList; }
    // Records the package handed to the renderer; a stand-in the renderer never reads through.
    std::shared_ptr<const ModelPackage> drawable() const override
    {
        handed->push_back(name_);
        return standIn();
    }
    std::shared_ptr<const ModelPackage> standIn() const
    {
        return {owner_, reinterpret_cast<const ModelPackage*>(owner_.get())};
    }
    std::vector<std::string>* handed = nullptr;
    // The paint is scripted: whether a livery is picked, and the texts of both choices.
    bool pickLivery(const BodyPaintAsk& ask, std::shared_ptr<const ModelPaint>& paint, std::string& status) override
    {
        asked = ask;
        paint.reset();
        status = pickStatus;
        return picks;
    }
    std::shared_ptr<const ModelPaint> updatePaint(const BodyPaintAsk&, std::string& status) override
    {
        ++updates;
        status = "palettes as packed";
        return nullptr;
    }
    bool prepareLivery(const std::string& livery, double) override
    {
        prepared->push_back(name_ + " " + livery);
        return true;
    }
    std::vector<std::string>* prepared = nullptr;
    bool picks = false;
    std::string pickStatus;
    BodyPaintAsk asked;
    int32_t updates = 0;

    int32_t state_ = 1;
    int64_t loadsAfterNs = -1;
    double units = 1.0;
    Vector3 originMetres = {};
    BodyMesh mesh;
    PackageControls controlList;
    std::vector<PackageLamp> lampList;
    PackageFolder lampFolder;
    std::vector<PackageStreakSet> streakList;
    std::vector<PackageFlareSet> flareList;

private:
    std::string name_;
    std::shared_ptr<std::byte> owner_ = std::make_shared<std::byte>();
};

class FakePackages final : public WorldPackages {
public:
    std::shared_ptr<WorldPackage> request(const std::string& name) override
    {
        requested.push_back(name);
        return packageNamed(name);
    }
    std::shared_ptr<WorldPackage> requestQueued(const std::string& name) override
    {
        queued.push_back(name);
        return packageNamed(name);
    }
    // Each package asked for that has loaded, once.
    std::vector<std::shared_ptr<const ModelPackage>> takeFinished() override
    {
        std::vector<std::shared_ptr<const ModelPackage>> out;
        for (const auto& [name, package] : packages)
            if (package->state_ > 0 && finished.insert(name).second)
                out.push_back(package->standIn());
        return out;
    }
    // The name of the package a stand-in stands for; empty for another.
    std::string nameOf(const ModelPackage* standIn)
    {
        for (const auto& [name, package] : packages)
            if (package->standIn().get() == standIn)
                return name;
        return {};
    }
    bool readRegistry(const std::string& path, WorldRegistry& out, std::string& reason) override
    {
        if (path != "models.txt") {
            reason = "no such file";
            return false;
        }
        out = registry;
        return true;
    }
    const std::vector<std::array<Vector3, 3>>* groundTriangles(const StageFrame::Scenery& scenery,
                                                               uint64_t& identity) override
    {
        identity = 5;
        return scenery.path == "ground" ? &ground : nullptr;
    }

    std::shared_ptr<FakePackage> packageNamed(const std::string& name)
    {
        std::shared_ptr<FakePackage>& package = packages[name];
        if (!package) {
            package = std::make_shared<FakePackage>(name);
            package->handed = &handed;
            package->prepared = &prepared;
        }
        return package;
    }

    WorldRegistry registry;
    std::map<std::string, std::shared_ptr<FakePackage>> packages;
    std::vector<std::string> requested;
    std::vector<std::string> queued;
    std::vector<std::string> handed;
    std::vector<std::string> prepared;
    std::vector<std::array<Vector3, 3>> ground;
    // The packages takeFinished has handed over.
    std::set<std::string> finished;
};

// Reads every scenery entry of a stage as a package of its own: a distinct address the
// renderer is handed and never reads through, named by its path.
class FakeScenery final : public SceneryReader {
public:
    bool readPackage(const std::string& path, std::shared_ptr<const ModelPackage>& package, std::vector<std::string>&,
                     std::string&) const override
    {
        const auto owner = std::make_shared<std::byte>();
        package = {owner, reinterpret_cast<const ModelPackage*>(owner.get())};
        const std::lock_guard<std::mutex> hold(lock);
        names[package.get()] = path;
        return true;
    }
    std::string nameOf(const ModelPackage* package) const
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto found = names.find(package);
        return found == names.end() ? "(unknown)" : found->second;
    }

private:
    mutable std::mutex lock;
    mutable std::map<const ModelPackage*, std::string> names;
};

struct BodiesFixture {
    test::TempFolder folder{"bodies"};
    FakeScenery scenery;
    StageFolders folders{&scenery};
    FakePackages packages;
    HostWorld world{folders, &packages};
    System machine;
    test::MapSettings settings;
    RegistryTitle title;
    test::FakeWorldOutput d3d11{"d3d11"};
    HostWorld::Host host;
    std::vector<std::string> events;

    BodiesFixture()
    {
        folder.write("stage.txt", "version 1\nscenery ground\n");
        settings.values = {{"modern.world", "modern"}, {"modern.hud", "modern"}};
        host.machine = &machine;
        host.title = &title;
        host.describesWorld = true;
        host.settings = &settings;
        host.output = &d3d11;
        host.recordEvent = [this](const std::string& text) { events.push_back(text); };
        packages.registry.axesStated = true;
        packages.registry.entries = {{"kart", 10, "karts/kart", ""},
                                     {"kart again", 10, "karts/other", ""},
                                     {"bare", 20, "", ""},
                                     {"tree", 30, folder.path("trees/oak"), folder.path("trees/oak_hd")}};
        TitleWorld& w = title.answer;
        w.drawn = true;
        w.stageFolder = folder.root().string();
        w.metresPerUnit = 1.0;
        w.camera.valid = 1;
        w.camera.lens = 256;
        w.camera.canvasWidth = 320;
        w.camera.canvasHeight = 240;
    }

    WorldBody& addBody(uint64_t id, uint64_t key, const std::string& label = "")
    {
        WorldBody body;
        body.id = id;
        body.modelKey = key;
        body.label = label;
        title.answer.bodies.push_back(body);
        return title.answer.bodies.back();
    }

    bool refresh(bool paced = false)
    {
        ++machine.frameCounter;
        ++title.answer.step;
        const std::function<double()> timeline = [this] { return double(machine.frameCounter + WorldHistory::maxGap); };
        world.refresh(host, paced ? timeline : nullptr, false);
        return world.worldDrawn();
    }
};

TEST(HostWorldBodiesTest, EveryRegistryAndPackageFailure)
{
    struct Case {
        const char* what;
        std::function<void(BodiesFixture&)> change;
        bool paced;
        const char* line;
    };
    const Case cases[] = {
        {"no registry path", [](BodiesFixture& f) { f.title.registry.clear(); }, false,
         "the title has no model registry"},
        {"no entry", [](BodiesFixture& f) { f.title.answer.bodies[0].modelKey = 99; }, false,
         "no registry entry has its key"},
        {"no axes", [](BodiesFixture& f) { f.packages.registry.axesStated = false; }, false,
         "the registry does not say how the title's object axes lie in a model's (`axes`)"},
        {"no package", [](BodiesFixture& f) { f.title.answer.bodies[0].modelKey = 20; }, false,
         "its registry entry names no package"},
        {"loading, not waiting", [](BodiesFixture& f) { f.packages.packageNamed("karts/kart")->state_ = 0; }, true,
         "its package is still loading"},
        {"failed", [](BodiesFixture& f) { f.packages.packageNamed("karts/kart")->state_ = -1; }, false,
         "its package did not load: its model is broken"},
        {"no units",
         [](BodiesFixture& f) {
             f.packages.packageNamed("karts/kart")->units = 0;
             f.title.answer.metresPerUnit = 0;
         },
         false, "neither its package nor the title says its units a metre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BodiesFixture f;
        f.addBody(42, 10, "Kart");
        if (c.paced) {
            ASSERT_TRUE(f.refresh()) << "the stage folder is read while waiting";
        }
        c.change(f);
        EXPECT_FALSE(f.refresh(c.paced));
        EXPECT_EQ(f.world.stepError(), std::string("body Kart: ") + c.line);
        ASSERT_EQ(f.world.bodyReports().size(), 1u);
        EXPECT_EQ(f.world.bodyReports()[0].registry, c.line);
    }

    // Optional scenery still loading is left out and the step goes on; a nameless body is
    // named by its id.
    BodiesFixture f;
    f.addBody(1, 10).course = 1;
    ASSERT_TRUE(f.refresh());
    f.packages.packageNamed("karts/kart")->state_ = 0;
    EXPECT_TRUE(f.refresh(true)) << f.world.stepError();
    EXPECT_EQ(f.world.bodyReports()[0].registry, "its package is still loading - left out, as optional scenery");
    EXPECT_EQ(f.world.loadingBodies(), 1u);
    f.title.answer.bodies[0].course = 0;
    EXPECT_FALSE(f.refresh(true));
    EXPECT_EQ(f.world.stepError(), "body 1: its package is still loading");
}

TEST(HostWorldBodiesTest, APackageThatDidNotLoadIsToldOnceWithTheRegistryThatNamedIt)
{
    BodiesFixture f;
    f.addBody(42, 10, "Kart");
    f.packages.packageNamed("karts/kart")->state_ = -1;
    testing::internal::CaptureStdout();
    for (int refresh = 0; refresh < 3; ++refresh)
        EXPECT_FALSE(f.refresh());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "[world] the model registry models.txt binds kart to the package karts/kart, which did not load\n");
}

TEST(HostWorldBodiesTest, AnotherTitleModuleHasItsRegistryReadAgain)
{
    BodiesFixture f;
    f.addBody(42, 10, "Kart");
    ASSERT_TRUE(f.refresh()) << f.world.stepError();
    // A title whose registry does not read leaves the world without entries.
    RegistryTitle other;
    other.answer = f.title.answer;
    other.registry = "elsewhere.txt";
    f.host.title = &other;
    EXPECT_FALSE(f.refresh());
    EXPECT_EQ(f.world.stepError(), "body Kart: no registry entry has its key");
    EXPECT_NE(f.world.command("", f.host)
                  .find("    model registry elsewhere.txt\n    registry: it does not read: no such file\n"),
              std::string::npos);
    // Back to the first title: its registry is read again.
    f.host.title = &f.title;
    EXPECT_TRUE(f.refresh()) << f.world.stepError();
    EXPECT_EQ(f.world.command("", f.host).find("    registry: "), std::string::npos);
}

TEST(HostWorldBodiesTest, AWaitingFrameWaitsTwentySecondsOnTheClock)
{
    plat::FakeClock clock;
    plat::ScopedClock installed(clock);
    BodiesFixture f;
    f.addBody(42, 10, "Kart");
    f.addBody(43, 30, "Oak");
    f.packages.packageNamed("karts/kart")->state_ = 0;
    f.packages.packageNamed(f.folder.path("trees/oak"))->state_ = 0;
    f.packages.packageNamed(f.folder.path("trees/oak"))->loadsAfterNs = 120'000'000;
    EXPECT_FALSE(f.refresh());
    EXPECT_EQ(f.world.stepError(), "body Kart: its package is still loading after 20 s");
    EXPECT_EQ(f.world.bodyReports()[1].registry, "") << "the oak loaded during its wait";
    EXPECT_EQ(clock.nowNs(), 20'120'000'000);
    EXPECT_EQ(f.world.packageWaits(), 2u);
    EXPECT_DOUBLE_EQ(f.world.waitMsTotal(), 20120.0);
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0], "the world waited for 2 body package(s) still loading when first drawn (20120 ms in all "
                           "over the run): karts/kart " +
                               f.folder.path("trees/oak"));

    // The kart loads: nothing is waited for, and nothing new is reported.
    f.packages.packageNamed("karts/kart")->state_ = 1;
    EXPECT_TRUE(f.refresh()) << f.world.stepError();
    EXPECT_EQ(f.events.size(), 1u);
    EXPECT_EQ(clock.nowNs(), 20'120'000'000);
}

TEST(HostWorldBodiesTest, TwoShortWaitsMakeOneEvent)
{
    plat::FakeClock clock;
    plat::ScopedClock installed(clock);
    BodiesFixture f;
    const std::string oak = f.folder.path("trees/oak");
    f.addBody(42, 10, "Kart");
    f.addBody(43, 30, "Oak");
    for (const auto& [name, ns] : {std::pair{std::string("karts/kart"), 120'000'000}, std::pair{oak, 35'000'000}}) {
        f.packages.packageNamed(name)->state_ = 0;
        f.packages.packageNamed(name)->loadsAfterNs = ns;
    }
    EXPECT_TRUE(f.refresh()) << f.world.stepError();
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0], "the world waited for 2 body package(s) still loading when first drawn (155 ms in all over "
                           "the run): karts/kart " +
                               oak);
    EXPECT_TRUE(f.refresh());
    EXPECT_EQ(f.events.size(), 1u) << "no new wait, nothing written";
}

TEST(HostWorldBodiesTest, PackagesAreFetchedAhead)
{
    BodiesFixture f;
    f.addBody(1, 10);
    f.addBody(2, 10);
    f.title.answer.carModelKeys = {30, 10, 99};
    f.packages.packageNamed(f.folder.path("trees/oak"))->state_ = 0;
    EXPECT_TRUE(f.refresh()) << f.world.stepError();
    // The stage's own package queued once, the first entry of key 10 asked for once.
    EXPECT_EQ(f.packages.queued, (std::vector<std::string>{f.folder.path("trees/oak")}));
    EXPECT_EQ(std::count(f.packages.requested.begin(), f.packages.requested.end(), "karts/kart"), 3)
        << "once ahead, then by each body's step";
    EXPECT_EQ(std::count(f.packages.requested.begin(), f.packages.requested.end(), "karts/other"), 0);
    EXPECT_EQ(f.packages.handed, (std::vector<std::string>{"karts/kart"})) << "handed to the renderer";

    // The same keys again ask for nothing new; the oak, asked for twice, is handed over once
    // when it has loaded.
    f.packages.requested.clear();
    f.packages.packageNamed(f.folder.path("trees/oak"))->state_ = 1;
    EXPECT_TRUE(f.refresh());
    EXPECT_EQ(f.packages.requested, (std::vector<std::string>{"karts/kart", "karts/kart"}));
    EXPECT_EQ(f.packages.handed, (std::vector<std::string>{"karts/kart", f.folder.path("trees/oak")}));

    // The advanced objects switch asks for the stage's packages again, by their second name.
    f.settings.values["modern.objects"] = "Advanced";
    EXPECT_TRUE(f.refresh());
    EXPECT_EQ(f.packages.queued.back(), f.folder.path("trees/oak_hd"));
}

TEST(HostWorldBodiesTest, PackagesMadeReadyAreQueuedAndEveryLoadedPackageIsTakenOnce)
{
    BodiesFixture f;
    const std::string oak = f.folder.path("trees/oak");
    f.addBody(1, 10);
    f.packages.packageNamed(oak)->state_ = 0;
    const auto names = [&f](const std::vector<const ModelPackage*>& handed) {
        std::vector<std::string> out;
        for (const ModelPackage* package : handed)
            if (!f.packages.nameOf(package).empty()) // the stage's scenery aside
                out.push_back(f.packages.nameOf(package));
        return out;
    };
    using Names = std::vector<std::string>;
    struct Refresh {
        bool oakLoads;
        Names added;
        Names taken;
    };
    // The kart, fetched ahead and asked for by its body, is made ready and taken at once; the
    // oak only once it has loaded; neither is handed again.
    for (const Refresh& step :
         {Refresh{false, {"karts/kart"}, {"karts/kart"}}, Refresh{true, {"karts/kart", oak}, {"karts/kart", oak}},
          Refresh{true, {"karts/kart", oak}, {"karts/kart", oak}}}) {
        f.packages.packageNamed(oak)->state_ = step.oakLoads ? 1 : 0;
        ASSERT_TRUE(f.refresh()) << f.world.stepError();
        EXPECT_EQ(names(f.d3d11.added), step.added);
        EXPECT_EQ(names(f.d3d11.taken), step.taken);
    }
}

TEST(HostWorldBodiesTest, TheStagesSceneryIsHandedToTheRendererOnce)
{
    BodiesFixture f;
    f.folder.write("stage.txt", "version 1\nscenery ground\nscenery hills\n");
    // Waiting, the step reads the folder; the next refresh hands its scenery over.
    // The registry's packages in the folder are handed beside it.
    const auto handed = [&f] {
        std::vector<std::string> names;
        for (const ModelPackage* package : f.d3d11.added)
            if (f.packages.nameOf(package).empty())
                names.push_back(f.scenery.nameOf(package));
        return names;
    };
    ASSERT_TRUE(f.refresh()) << f.world.stepError();
    EXPECT_TRUE(handed().empty());
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(handed(), (std::vector<std::string>{"ground", "hills"}));
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(handed().size(), 2u) << "handed once";

    // Asking for the stage's packages again hands its scenery again.
    f.settings.values["modern.objects"] = "advanced";
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(handed(), (std::vector<std::string>{"ground", "hills", "ground", "hills"}));
}

TEST(HostWorldBodiesTest, PosesBetweenRefreshesDrawTheHeldFrameAgain)
{
    BodiesFixture f;
    f.addBody(1, 10).position = {0, 0, 0};
    EXPECT_FALSE(f.world.drawPose(0.5)) << "nothing stepped yet";
    ASSERT_TRUE(f.refresh());
    f.title.answer.bodies[0].position = {10, 0, 0};
    ASSERT_TRUE(f.refresh());
    EXPECT_TRUE(f.d3d11.poses.empty()) << "the refresh's own frame goes by the host";

    EXPECT_FALSE(f.world.drawPose(2.0)) << "where the refresh already drew";
    // The refresh drew the second step's landing; a pose moves on toward the next.
    ASSERT_TRUE(f.world.drawPose(2.5));
    ASSERT_EQ(f.d3d11.poses.size(), 1u);
    const test::FakeWorldOutput::Pose& pose = f.d3d11.poses[0];
    EXPECT_EQ(pose.refresh, 2u);
    EXPECT_EQ(pose.stage, &f.world.stage());
    EXPECT_GE(f.world.lastPoseMs(), 0.0);
    EXPECT_FALSE(f.world.drawPose(2.5)) << "the same place again";
    EXPECT_TRUE(f.world.drawPose(2.75));
    ASSERT_EQ(f.d3d11.poses.size(), 2u);
    EXPECT_GT(f.d3d11.poses[1].worldClock, f.d3d11.poses[0].worldClock) << "each handed as stepped to its time";

    // The poses go to the output of the last refresh that stepped.
    test::FakeWorldOutput other{"other"};
    f.host.output = &other;
    ASSERT_TRUE(f.refresh());
    ASSERT_TRUE(f.world.drawPose(3.5));
    ASSERT_EQ(other.poses.size(), 1u);
    EXPECT_EQ(other.poses[0].refresh, 3u);
    EXPECT_EQ(f.d3d11.poses.size(), 2u);

    // A refresh that did not step draws no poses until one does.
    f.title.answer.stageFolder = f.folder.path("gone");
    EXPECT_FALSE(f.refresh());
    EXPECT_FALSE(f.world.drawPose(4.5));
    EXPECT_EQ(f.world.lastPoseMs(), 0.0);
    EXPECT_EQ(other.poses.size(), 1u);
}

TEST(HostWorldBodiesTest, LiveriesAreReadAheadOnceEach)
{
    BodiesFixture f;
    const std::string oak = f.folder.path("trees/oak");
    f.addBody(1, 10).modelName = "red";
    f.addBody(2, 10).modelName = "red";
    f.addBody(3, 10); // names none
    f.title.answer.carModelKeys = {30, 10, 20};
    f.title.answer.carModelNames = {"autumn", "blue", "green"}; // key 20 names no package
    f.packages.packageNamed(oak)->state_ = 0;
    ASSERT_TRUE(f.refresh()) << f.world.stepError();
    EXPECT_EQ(f.packages.prepared, (std::vector<std::string>{"karts/kart red", "karts/kart blue"}))
        << "the oak is still loading";
    f.packages.packageNamed(oak)->state_ = 1;
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.packages.prepared.size(), 3u);
    EXPECT_EQ(f.packages.prepared.back(), oak + " autumn");
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.packages.prepared.size(), 3u) << "each tried once";

    // A failed package is tried once and not prepared; with liveries off none is prepared.
    f.packages.packageNamed("karts/kart")->state_ = -1;
    f.title.answer.bodies = {};
    f.title.answer.carModelNames = {"autumn", "silver", "green"};
    f.refresh();
    f.packages.packageNamed("karts/kart")->state_ = 1;
    f.refresh();
    f.settings.values["debug.liveries"] = "off";
    f.title.answer.carModelNames = {"winter", "silver", "green"};
    f.refresh();
    EXPECT_EQ(f.packages.prepared.size(), 3u);
}

TEST(HostWorldBodiesTest, ABodyPlacedAsItsModel)
{
    BodiesFixture f;
    // The title's axis 1 lies along the model's axis 2, reversed.
    f.packages.registry.axes.axis[1] = 2;
    f.packages.registry.axes.axis[2] = 1;
    f.packages.registry.axes.sign[1] = -1.0f;
    FakePackage& kart = *f.packages.packageNamed("karts/kart");
    kart.units = 0; // the title's 0.5 m a unit give 2 units a metre
    kart.originMetres = {0, 0, 1};
    f.title.answer.metresPerUnit = 0.5;
    WorldBody& body = f.addBody(0x1234567890, 10);
    body.position = {10, 20, 30};
    body.rotation = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    ASSERT_TRUE(f.refresh()) << f.world.stepError();
    ASSERT_EQ(f.world.bodyModels().size(), 1u);
    const ResolvedModel& model = f.world.bodyModels()[0].model;
    EXPECT_EQ(model.scale, 2.0f);
    // Model row 0 the body's row 0, row 2 minus its row 1, row 1 its row 2.
    const float rows[9] = {0, 0, 1, -1, 0, 0, 0, -1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(model.orientation[i], rows[i]) << i;
    // The package's origin, 1 m along the model's z, lands on the body: P + 2·Rᵀ·(0, 0, 1).
    EXPECT_EQ(model.position[0], 10);
    EXPECT_EQ(model.position[1], 22);
    EXPECT_EQ(model.position[2], 30);
    const uint64_t hash = 11 * 0x9E3779B97F4A7C15ull;
    EXPECT_EQ(model.identity, 0x34567890ull | (hash >> 40) << 32 | 1ull << 56);
    EXPECT_EQ(f.world.bodyReports()[0].name, "kart") << "named by its entry";
    EXPECT_EQ(f.world.bodyModels()[0].lightIndex, -1);

    // Controls the package does not have are left out and noted.
    kart.controlList.controls = {{"brake", 0.0f}};
    f.title.answer.bodies[0].controls = {{"brake", 1.0f}, {"horn", 1.0f}, {"wipers", 0.5f}};
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.world.bodyReports()[0].registry, "2 of its controls name none of its package's (left out)");

    // Its own light goes with it.
    f.title.answer.bodies[0].light.present = 1;
    f.title.answer.bodies[0].light.back = {0.25f, 0.5f, 0.75f};
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.world.bodyModels()[0].lightIndex, -2);
    EXPECT_EQ(f.world.bodyModels()[0].light.back[2], 0.75f);

    // A shadow only once its package has loaded; it comes before the body's own model.
    f.title.answer.bodies[0].contactShadow = 1;
    kart.mesh.nodes.push_back({"hull", {{-1, 0, -2}, {1, 0.5, 2}}});
    FakePackage& shadow = *f.packages.packageNamed("assets/contact_shadow");
    shadow.state_ = 0;
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.world.bodyModels().size(), 1u);
    shadow.state_ = 1;
    shadow.mesh.nodes = {{"x0 z0", {}}, {"x9 z0", {}}};
    ASSERT_TRUE(f.refresh());
    ASSERT_EQ(f.world.bodyModels().size(), 2u);
    const BodyModel& under = f.world.bodyModels()[0];
    EXPECT_TRUE(under.shadow);
    EXPECT_EQ(under.name, "contact shadow");
    EXPECT_EQ(under.model.position[1], f.world.bodyModels()[1].model.position[1]);
    const uint64_t shadowHash = ((10 ^ 0x53484144574F57ull) + 1) * 0x9E3779B97F4A7C15ull;
    EXPECT_EQ(under.model.identity, 0x34567890ull | (shadowHash >> 40) << 32 | 1ull << 56);
    EXPECT_EQ(under.lightIndex, -2) << "drawn in the body's own light";
    EXPECT_EQ(under.light.back[2], 0.75f);
    ASSERT_EQ(under.nodeMatrices.size(), 32u);
    EXPECT_FLOAT_EQ(under.nodeMatrices[13], 0.02f) << "2 cm over the model's lowest point";
    EXPECT_EQ(under.nodeMatrices[16], 0.0f);
    EXPECT_EQ(f.world.contactShadows(), 1u);

    // Seen from inside, it is not drawn and the step goes on.
    f.title.answer.bodies[0].seenFromInside = 1;
    ASSERT_TRUE(f.refresh());
    EXPECT_TRUE(f.world.bodyModels().empty());
    EXPECT_EQ(f.world.bodyReports()[0].paint, "not drawn: the view is from inside it");
}

TEST(HostWorldBodiesTest, ThePaintLineOfEachChoice)
{
    struct Case {
        const char* what;
        bool picks;
        const char* pickStatus;
        bool texels;
        const char* livery;
        const char* line;
        int32_t updates;
    };
    const char* own = "its package's own colours (the title says nothing of its texels)";
    const Case cases[] = {
        {"a livery worn", true, "red picked by its palettes", true, "", "red picked by its palettes", 0},
        {"nothing sampled", false, "", false, "", own, 0},
        {"nothing sampled, no livery fits", false, "no livery holds them; ", false, "",
         "no livery holds them; its package's own colours (the title says nothing of its texels)", 0},
        {"named, none to wear", false, "", true, "blue",
         "the title names blue, its package has no liveries yet; palettes as packed", 1},
        {"being read", false, "the livery red being read; meanwhile: ", true, "red",
         "the livery red being read; meanwhile: palettes as packed", 1},
        {"sampled, no livery", false, "", true, "", "palettes as packed", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BodiesFixture f;
        FakePackage& kart = *f.packages.packageNamed("karts/kart");
        kart.picks = c.picks;
        kart.pickStatus = c.pickStatus;
        WorldBody& body = f.addBody(9, 10);
        body.modelName = c.livery;
        if (c.texels)
            body.paint = {PaintArea{64, 256, 16, 480, 4, 0, 0, 31, 31, 2}};
        ASSERT_TRUE(f.refresh()) << f.world.stepError();
        EXPECT_EQ(f.world.bodyReports()[0].paint, c.line);
        EXPECT_EQ(kart.updates, c.updates);
    }

    // The choice is asked with the body, its frame's video memory, and the world's settings.
    BodiesFixture f;
    FakePackage& kart = *f.packages.packageNamed("karts/kart");
    f.addBody(9, 10).modelName = "red";
    f.settings.values["debug.liveries"] = "off";
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(kart.asked.bodyId, 9u);
    EXPECT_EQ(kart.asked.modelKey, 10u);
    EXPECT_EQ(kart.asked.livery, "red");
    EXPECT_FALSE(kart.asked.liveries);
    EXPECT_TRUE(kart.asked.wait);
    EXPECT_EQ(kart.asked.vramWords, size_t(Vram::pixelCount));
    EXPECT_NE(kart.asked.vram, nullptr);
    EXPECT_DOUBLE_EQ(kart.asked.clock, f.world.stage().worldClock);
}

TEST(HostWorldBodiesTest, AnInsetSeesABodyByItsOwnControls)
{
    BodiesFixture f;
    FakePackage& kart = *f.packages.packageNamed("karts/kart");
    kart.controlList.controls = {{"brake", 0.0f}};
    kart.controlList.materials = {"lens"};
    kart.controlList.drives = {{"lens", "emissive_strength", "brake", {0, 1}, {1, 4}}};
    TitleInset mirror;
    mirror.lens[0] = 200;
    mirror.window[2] = mirror.window[3] = 50;
    f.title.answer.mirrorViews = {mirror};
    f.addBody(1, 10).controls = {{"brake", 0.0f}};
    f.title.answer.bodies[0].insetControls = {{{"brake", 1.0f}}};
    f.addBody(2, 10).controls = {{"brake", 1.0f}};
    f.title.answer.bodies[1].insetControls = {{{"brake", 1.0f}}};
    ASSERT_TRUE(f.refresh()) << f.world.stepError();
    ASSERT_EQ(f.world.stage().insets.size(), 1u);
    const std::vector<InsetModel>& own = f.world.stage().insets[0].ownModels;
    ASSERT_EQ(own.size(), 1u) << "the second body looks the same in the mirror";
    EXPECT_EQ(own[0].model, 0u);
    EXPECT_EQ(own[0].materialMultipliers, (std::vector<float>{4, 1, 1, 1}));
    EXPECT_EQ(f.world.bodyModels()[0].materialMultipliers, (std::vector<float>{1, 1, 1, 1}));
}

TEST(HostWorldBodiesTest, ABodyMarkedToRestRestsOnTheStagesGround)
{
    BodiesFixture f;
    // A plane at elevation 0 under the whole stage, and four wheels on a box model.
    const auto at = [](double x, double z) { return Vector3{x, 0, z}; };
    f.packages.ground = {{at(-50, -50), at(50, -50), at(50, 50)}, {at(-50, -50), at(50, 50), at(-50, 50)}};
    FakePackage& kart = *f.packages.packageNamed("karts/kart");
    for (const char* name : {"fl", "fr", "rl", "rr"}) {
        const double x = name[1] == 'l' ? -1 : 1, z = name[0] == 'f' ? 2 : -2;
        kart.mesh.nodes.push_back({name, {{x, 0.3, z}}});
    }
    WorldBody& body = f.addBody(7, 10, "Kart");
    body.position = {0, -0.25, 0}; // its wheels 5 cm into the ground
    body.ground.present = 1;
    body.ground.wheelNodes = {"fl", "fr", "rl", "rr"};
    body.cameraCar = 1;
    body.nodes = {{"fl", {0, 0, 0, 1}, {}, {}}, {"spoiler", {0, 0, 0, 1}, {}, {}}};
    f.title.answer.camera.carRig = 1;
    ASSERT_TRUE(f.refresh()) << f.world.stepError();
    EXPECT_EQ(f.world.bodyReports()[0].registry, "1 of its parts name no node of its model (drawn at rest)");
    EXPECT_EQ(f.world.bodyModels()[0].nodeMatrices.size(), 4u * 16u) << "still drawn, its nodes posed";
    const std::string& ground = f.world.bodyReports()[0].ground;
    EXPECT_EQ(ground.substr(0, 72), "rests on the drawn ground: contacts fl fr rl rr; gaps cm, as placed -5.0");
    EXPECT_NEAR(f.world.bodyModels()[0].model.position[1], -0.3, 1e-6);
    EXPECT_EQ(f.world.bodyRest().counts().rested, 1u);
    const std::string report = f.world.longReport();
    const std::string line = "    bodies on the drawn ground (world/bodies, debug.body_ground on, spring 3.0 Hz; 2 "
                             "triangles): 1 rested, 0 measured and not rested, 0 as the title placed them; ";
    EXPECT_NE(report.find(line), std::string::npos) << report;
    EXPECT_NE(report.find(" at worst (the ground's index made once a folder)\n"), std::string::npos);
    EXPECT_EQ(report.find("kept as the title placed them"), std::string::npos);
    EXPECT_TRUE(report.ends_with("    model registry models.txt\n")) << report;

    // Not marked to rest: never moved.
    f.title.answer.bodies[0].ground.present = 0;
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.world.bodyReports()[0].ground, "");
    EXPECT_EQ(f.world.bodyModels()[0].model.position[1], -0.25);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// A kart with two lamps on its nose node, turned a quarter about the world's y, 2 units a metre.
struct LampsFixture : BodiesFixture {
    ArchiveCache archives;
    FakePackage& kart = *packages.packageNamed("karts/kart");

    LampsFixture()
    {
        folder.write("environment.txt", "version 2\nluminance_unit_cdm2 100\nradiance_exposure 10\n");
        folder.write("karts/kart/lamps/head.txt", "h -10 0 10\nv 5 1 2 3\nv -5 4 8 4\n");
        kart.lampFolder.base = folder.path("karts/kart");
        EXPECT_TRUE(resolveFolderSource(kart.lampFolder.source, kart.lampFolder.base, ".model", archives));
        kart.units = 2.0;
        BodyMesh::Node nose{"nose", {}};
        nose.local[12] = 1.0; // 1 m forward along the model's x
        kart.mesh.nodes = {{"hull", {}}, nose};
        PackageLamp head;
        head.name = "head_left";
        head.node = "nose";
        head.table = "lamps/head.txt";
        head.control = "light_head";
        head.at = {0.0f, 0.5f, 0.0f};
        head.axis = {1.0f, 0.0f, 0.0f};
        head.up = {0.0f, 1.0f, 0.0f};
        head.width = 0.2f;
        head.height = 0.1f;
        head.colour = {1.0f, 0.5f, 0.25f};
        head.reach = 30.0f;
        head.values = {0.0f, 1.0f};
        head.candelas = {0.0f, 2000.0f};
        PackageLamp right = head;
        right.name = "head_right";
        kart.lampList = {head, right};
        kart.controlList.controls = {{"light_head", 0.0f}};
        settings.values["modern.objects"] = "advanced";
        WorldBody& player = addBody(1, 10, "player");
        player.cameraCar = 1;
        player.position = {100, 0, 50};
        // The body's x turned onto the world's -z.
        player.rotation = {0, 0, -1, 0, 1, 0, 1, 0, 0};
        player.controls = {{"light_head", 0.5f}};
        addBody(2, 10, "rival").controls = {{"light_head", 1.0f}};
    }
};

TEST(HostWorldLampsTest, TheFocusBodysLampsLightTheStageThroughTheirTable)
{
    LampsFixture f;
    ASSERT_TRUE(f.refresh()) << f.world.stepError();
    const StageFrame& stage = f.world.stage();
    ASSERT_EQ(stage.lights.size(), 2u) << "the player's two lamps only";
    ASSERT_EQ(stage.lampTables.size(), 1u) << "one file, one table";
    const StageLight& light = stage.lights[0];
    // The nose 1 m forward (2 units) and the lamp 0.5 m up, with the body's x along -z.
    EXPECT_DOUBLE_EQ(light.position[0], 100.0);
    EXPECT_DOUBLE_EQ(light.position[1], 1.0);
    EXPECT_DOUBLE_EQ(light.position[2], 48.0);
    EXPECT_FLOAT_EQ(light.facing[2], -1.0f);
    // Half way up the curve: 1000 cd, times the colour and exposure over pi times the unit.
    EXPECT_FLOAT_EQ(light.colour[0], 1000.0f * 10.0f / (3.1415927f * 100.0f));
    EXPECT_FLOAT_EQ(light.colour[1], 0.5f * 1000.0f * 10.0f / (3.1415927f * 100.0f));
    EXPECT_FLOAT_EQ(light.reach, 60.0f);
    EXPECT_FLOAT_EQ(light.radius, std::sqrt(0.02f / 3.1415927f));
    EXPECT_FLOAT_EQ(light.glowV, 0.05f);
    EXPECT_EQ(light.table, 0);
    EXPECT_EQ(stage.lights[1].table, 0);
    EXPECT_EQ(light.beamCode, 1.0f);
    // right = axis x up, so (axis x right) . up is -1 for a lamp the right way up.
    EXPECT_EQ(light.tableUpSign, -1.0f);

    const std::string listing = f.world.command("lamps", f.host);
    EXPECT_EQ(listing.rfind("lamp body 1 head_left at 100.000 1.000 48.000 axis 0.00000 0.00000 -1.00000 right "
                            "1.00000 0.00000 0.00000 up 0.00000 1.00000 0.00000 size 0.2000 0.1000 cd 1000.00 colour "
                            "1.0000 0.5000 0.2500 reach 30.0 table " +
                                f.folder.path("karts/kart") + "/lamps/head.txt\n",
                            0),
              0u)
        << listing;
    const std::string report = f.world.command("", f.host);
    EXPECT_NE(report.find("    lamps as lights: the player's (renderer.body_lamps player); 2 lit on 1 bodies through 1 "
                          "measured tables\n"),
              std::string::npos)
        << report;
    EXPECT_NE(f.world.command("lamp", f.host).find("lamps as lights"), std::string::npos) << "\"lamp\" is the report";

    // From the cockpit the player's car is not drawn, and its headlights still light the way.
    f.title.answer.bodies[0].seenFromInside = 1;
    ASSERT_TRUE(f.refresh()) << f.world.stepError();
    EXPECT_EQ(f.world.bodyModels().size(), 1u) << "the rival only";
    EXPECT_EQ(f.world.stage().lights.size(), 2u) << "the player's two lamps";
    f.title.answer.bodies[0].seenFromInside = 0;

    f.settings.values["renderer.body_lamps"] = "all";
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.world.stage().lights.size(), 4u);
    EXPECT_EQ(f.world.stage().lampTables.size(), 1u);
    f.settings.values["renderer.body_lamps"] = "off";
    ASSERT_TRUE(f.refresh());
    EXPECT_TRUE(f.world.stage().lights.empty());
    EXPECT_NE(f.world.command("", f.host).find("lamps as lights: none - renderer.body_lamps off; 0 lit"),
              std::string::npos);
    f.settings.values["renderer.body_lamps"] = "all";
    f.settings.values["modern.objects"] = "modern";
    ASSERT_TRUE(f.refresh());
    EXPECT_TRUE(f.world.stage().lights.empty());
    EXPECT_NE(f.world.command("", f.host)
                  .find("lamps as lights: none - the modern style's frames take none; 0 lit on "
                        "0 bodies through 0 measured tables\n"),
              std::string::npos);
}

TEST(HostWorldLampsTest, LampsLeftDarkSayWhy)
{
    struct Row {
        const char* what;
        std::function<void(LampsFixture&)> change;
        size_t lights;
        std::string reason;
    };
    const Row rows[] = {
        {"no unit of light", [](LampsFixture& w) { w.folder.write("environment.txt", "version 2\n"); }, 0,
         "; the stage names no unit of light (luminance_unit_cdm2)"},
        {"no such node", [](LampsFixture& w) { w.kart.lampList[0].node = "tail"; }, 1,
         "; lamp head_left names no node of its model"},
        {"a table not there", [](LampsFixture& w) { w.kart.lampList[1].table = "lamps/none.txt"; }, 1,
         "; lamp head_right: "},
        // Below the curve's first point the lamp is dark and nothing is said.
        {"dark",
         [](LampsFixture& w) {
             w.title.answer.bodies[0].controls = {{"light_head", -1.0f}};
         },
         0, ""},
        // A control the body does not name drives the curve at the package's rest value.
        {"at rest",
         [](LampsFixture& w) {
             w.title.answer.bodies[0].controls.clear();
             w.kart.controlList.controls = {{"light_head", 1.0f}};
         },
         2, ""},
    };
    for (const Row& row : rows) {
        LampsFixture w;
        row.change(w);
        ASSERT_TRUE(w.refresh()) << row.what << ": " << w.world.stepError();
        EXPECT_EQ(w.world.stage().lights.size(), row.lights) << row.what;
        const std::string report = w.world.command("", w.host);
        const size_t line = report.find("    lamps as lights: ");
        ASSERT_NE(line, std::string::npos) << row.what;
        const std::string text = report.substr(line, report.find('\n', line) - line);
        if (row.reason.empty())
            EXPECT_EQ(text.find("; lamp"), std::string::npos) << row.what << ": " << text;
        else
            EXPECT_NE(text.find(row.reason), std::string::npos) << row.what << ": " << text;
    }
}

TEST(HostWorldLampsTest, TheCurveBetweenItsPoints)
{
    PackageLamp lamp;
    EXPECT_EQ(lampCandelas(lamp, 3.0f), 0.0f) << "no curve";
    lamp.values = {2.0f};
    lamp.candelas = {40.0f};
    for (float v : {-5.0f, 2.0f, 9.0f})
        EXPECT_EQ(lampCandelas(lamp, v), 40.0f) << "one point everywhere";
    lamp.values = {0.0f, 1.0f, 3.0f};
    lamp.candelas = {10.0f, 20.0f, 0.0f};
    EXPECT_EQ(lampCandelas(lamp, -1.0f), 10.0f);
    EXPECT_EQ(lampCandelas(lamp, 0.5f), 15.0f);
    EXPECT_EQ(lampCandelas(lamp, 2.0f), 10.0f);
    EXPECT_EQ(lampCandelas(lamp, 4.0f), 0.0f);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// A body 10 units ahead of a camera looking down +z, with a streak set and a flare on its
// only node, both driven by "light_tail".
struct StreakFixture : BodiesFixture {
    FakePackage& kart = *packages.packageNamed("karts/kart");

    StreakFixture()
    {
        kart.mesh.nodes = {{"hull", {}}};
        PackageStreakSet set;
        set.node = 0;
        set.control = "light_tail";
        set.colour = {1.0f, 0.0f, 0.0f};
        set.steps = 4;
        PackageStreakSet::Record record;
        record.fins = {{{0.0f, 0.1f, 0.0f}, {0.1f, 0.0f, 0.0f}, {0.1f, 0.1f, 0.0f}}};
        set.records = {record};
        kart.streakList = {set};
        PackageFlareSet flare;
        flare.node = 0;
        flare.control = "light_tail";
        flare.colour = {1.0f, 0.5f, 0.0f};
        flare.rim = {-0.1f, -0.1f, 0.1f, -0.1f, 0.1f, 0.1f};
        flare.points = {{0.0f, 0.0f, 0.0f}};
        kart.flareList = {flare};
        WorldBody& body = addBody(5, 10, "lit");
        body.position = {0, 0, 10};
        body.controls = {{"light_tail", 1.0f}};
    }
};

TEST(HostWorldStreaksTest, ABodysStreaksGrowOverItsStepsAndItsFlareFansOutAroundItsPoint)
{
    StreakFixture f;
    // The step drawn is the one before the newest: four refreshes draw three steps.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(f.refresh()) << f.world.stepError();
    const std::string listing = f.world.command("streaks", f.host);
    EXPECT_EQ(listing.substr(0, listing.find('\n')), "streaks: 6 quads, 1 bodies kept; flares: 2 triangles") << listing;
    // The flare around the body's point, 10 ahead: H x scale / depth = 25.6 pixels a metre.
    EXPECT_NE(listing.find("  body 5 flare set 0 point 0 triangle 0: 0.0,0.0 -2.6,-2.6 2.6,-2.6  rgb "
                           "FF7F00/000000/000000\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find(" rgb FF0000/FF0000/BF0000/BF0000\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" rgb BF0000/BF0000/8F0000/8F0000\n"), std::string::npos) << listing;
    const StageFrame& stage = f.world.stage();
    ASSERT_EQ(stage.streakQuads.size(), 8u);
    // The flare's first rim corner back in the world: 0.1 across and 0.1 down at depth 10.
    const StreakWorldQuad& fan = stage.streakQuads[0];
    EXPECT_NEAR(fan.corners[1][0], -0.1, 1e-6);
    EXPECT_NEAR(fan.corners[1][1], -0.1, 1e-6);
    EXPECT_NEAR(fan.corners[1][2], 10.0, 1e-6);
    EXPECT_EQ(fan.bytes[0][1], 127);
    EXPECT_FLOAT_EQ(fan.colours[0][1], 127.0f / 255.0f);
    EXPECT_NE(f.world.command("", f.host)
                  .find("    streaks and flares: 8 quads of its bodies' lamps, 0 in its insets "
                        "(`world streaks` lists them)\n"),
              std::string::npos);

    // Dark, the flare shows nothing; a body that leaves the world loses its history (each
    // seen a refresh later, when the step is drawn).
    f.title.answer.bodies[0].controls = {{"light_tail", 0.0f}};
    ASSERT_TRUE(f.refresh());
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.world.command("streaks", f.host).rfind("streaks: 0 quads, 1 bodies kept; flares: 0 triangles\n", 0),
              0u);
    f.title.answer.bodies.clear();
    ASSERT_TRUE(f.refresh());
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.world.command("streaks", f.host), "streaks: 0 quads, 0 bodies kept; flares: 0 triangles\n");
    EXPECT_EQ(f.world.command("", f.host).find("streaks and flares"), std::string::npos);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(HostWorldStreaksTest, AnInsetSeesTheLampsByTheValuesTheTitleGivesIt)
{
    StreakFixture f;
    TitleInset mirror;
    mirror.lens[0] = 200;
    mirror.window[2] = mirror.window[3] = 50;
    f.title.answer.mirrorViews = {mirror};
    f.title.answer.bodies[0].insetControls = {{{"light_tail", 0.0f}}};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(f.refresh()) << f.world.stepError();
    const std::string listing = f.world.command("streaks", f.host);
    EXPECT_EQ(listing.rfind("streaks: 0 quads, 1 bodies kept; flares: 2 triangles\n", 0), 0u) << listing;
    EXPECT_NE(listing.find("inset 0: streaks: 0 quads, 1 bodies kept; flares: 0 triangles\n"), std::string::npos)
        << listing;
    EXPECT_TRUE(f.world.stage().insets[0].streakQuads.empty());
}

} // namespace
} // namespace qv
