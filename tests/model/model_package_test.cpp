#include "model/memory_package.h"
#include "model/model_package.h"
#include "model/model_packages.h"
#include "model/package_fixture.h"
#include "platform/clock.h"
#include "platform/fake_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

std::vector<uint8_t> indexPicture(uint8_t width, uint8_t height, std::vector<uint8_t> indices)
{
    std::vector<uint8_t> out = {'I', 'D', 'X', width, height};
    out.insert(out.end(), indices.begin(), indices.end());
    return out;
}

std::shared_ptr<test::MemoryPackage> fixturePackage()
{
    auto package = std::make_shared<test::MemoryPackage>("pk");
    package->files = test::packageFiles(test::pngHeader(2, 2), test::pngHeader(4, 4),
                                        indexPicture(2, 2, {1, 2, 3, 15}));
    return package;
}

// Services over in-memory packages by name; every other name is missing.
PackageServices memoryServices(std::map<std::string, std::shared_ptr<test::MemoryPackage>> packages)
{
    PackageServices services;
    services.resolve = [packages](const std::string& name, PackageResolution& out) {
        out = PackageResolution();
        auto found = packages.find(name);
        if (found == packages.end()) {
            out.missing = true;
            out.reason = "no folder " + name;
            return false;
        }
        out.source = found->second;
        return true;
    };
    services.decodePng = test::decodeIndices;
    return services;
}

TEST(ModelPackageTest, ReadsThePackage)
{
    ModelPackage package;
    std::string reason;
    ASSERT_TRUE(readModelPackage("pk", package, &reason, true, memoryServices({{"pk", fixturePackage()}}))) << reason;
    EXPECT_TRUE(package.found);
    EXPECT_TRUE(package.hasDescription);
    EXPECT_EQ(package.description.name, "Test plane");
    const std::vector<std::string> notes = {
        "livery bad: pk/bad.png: not a PNG",
        "the decal layer: the model has no material 'Decals' - the layer is drawn from the livery sheets alone "
        "(UV1, untransformed)",
    };
    EXPECT_EQ(package.notes, notes);
    const std::vector<std::string> problems = {
        "livery bad: pk/bad.png: not a PNG",
        "part Rudder: the model has no node of that name",
        "model: node Fin: extras.emitters is not 14 numbers each; left out",
    };
    EXPECT_EQ(package.problems, problems);

    const ModelAsset& model = *package.asset;
    EXPECT_EQ(model.name, "pk/plane.gltf");
    EXPECT_NE(model.serial, 0u);
    EXPECT_TRUE(model.decalFromSheets);
    ASSERT_EQ(model.liverySheets.size(), 1u);
    EXPECT_EQ(model.liverySheets[0].path, "pk/red.png");
    EXPECT_EQ(model.liverySheets[0].width, 4u);

    // Golden geometry: the two plain pieces share one draw, the morphed one draws alone.
    EXPECT_EQ(model.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(model.groups.size(), 2u);
    const auto& plain = model.groups[0];
    EXPECT_EQ(std::make_tuple(plain.firstIndex, plain.indexCount, plain.material, plain.level, plain.mirrored,
                              plain.alonePiece, plain.pieceCount),
              std::make_tuple(0u, 6u, 0, -1, false, -1, 2));
    const auto& alone = model.groups[1];
    EXPECT_EQ(std::make_tuple(alone.firstIndex, alone.indexCount, alone.material, alone.level, alone.mirrored,
                              alone.alonePiece, alone.pieceCount),
              std::make_tuple(6u, 3u, 0, -1, true, 2, 1));
    ASSERT_EQ(model.vertices.size(), 9u);
    const ModelAsset::Vertex& v7 = model.vertices[7];
    EXPECT_EQ(std::vector<float>(v7.position, v7.position + 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(v7.normal, 0u);       // +z
    EXPECT_EQ(v7.tangent, 0x7FFFu); // no tangents: +x
    EXPECT_EQ(v7.uv0[0], 1.0f);
    EXPECT_EQ(v7.local, 1u);
    EXPECT_EQ(v7.node, 2u);
    EXPECT_EQ(v7.colour[3], 255);
    ASSERT_EQ(model.morphDeltas.size(), 36u);
    EXPECT_EQ(std::vector<float>(model.morphDeltas.begin(), model.morphDeltas.begin() + 4),
              (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(model.pieces[2].targetCount, 1);
    EXPECT_EQ(model.morphWeightBase, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(model.morphWeightCount, 1u);
    EXPECT_EQ(std::vector<float>(model.boundsMin, model.boundsMin + 3), (std::vector<float>{-1, 0, 0}));
    EXPECT_EQ(std::vector<float>(model.boundsMax, model.boundsMax + 3), (std::vector<float>{3, 1, 0}));
    EXPECT_EQ(model.trianglesPerLevel[7], 3u);
    EXPECT_EQ(model.groupsPerLevel[0], 2u);
    EXPECT_EQ(model.levelCount, 1);
    EXPECT_TRUE(model.gltf.meshes[0].primitives[0].positions.empty());

    ASSERT_EQ(model.materials.size(), 1u);
    const auto& paint = model.materials[0];
    EXPECT_EQ(paint.slotImage[0], 0);
    EXPECT_TRUE(paint.slotNearest[0]);
    EXPECT_EQ(paint.slotSampler[0], 3);
    ASSERT_TRUE(paint.palette.valid);
    EXPECT_EQ(paint.palette.clutY, 480);
    EXPECT_EQ(paint.palette.indices, (std::vector<uint8_t>{1, 2, 3, 15}));
}

TEST(ModelPackageTest, RefusedPackages)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes; // files replaced ("" removes)
        bool descriptionRequired;
        const char* reason;
    };
    const Case cases[] = {
        {"nowhere", {}, true, "no aircraft.txt in nowhere (no folder nowhere)"},
        {"pk", {{"aircraft.txt", ""}}, true, "no aircraft.txt in pk"},
        {"pk", {{"aircraft.txt", ""}, {"plane.gltf", ""}}, false, "pk: neither an aircraft.txt nor a glTF in it"},
        {"pk", {{"aircraft.txt", "version 2\n"}}, true, "aircraft.txt version 2; this reader reads 1"},
        {"pk", {{"plane.gltf", "{"}}, true, "pk/plane.gltf: JSON: a member name was expected at line 1, column 2"},
        {"pk", {{"mesh.bin", ""}}, true, "pk/plane.gltf: buffer 0: cannot read pk/mesh.bin"},
        {"pk",
         {{"plane.gltf", ""}},
         true,
         "cannot read plane.gltf (the model its aircraft.txt names, not in the package)"},
        {"nowhere/model.txt", {}, false, "no folder nowhere/model.txt"},
        {"nowhere/model.GLB", {}, false, "cannot read nowhere/model.GLB: no folder nowhere"},
    };
    for (const Case& c : cases) {
        auto package = fixturePackage();
        for (const auto& [name, text] : c.changes)
            if (text.empty())
                package->files.erase(name);
            else
                package->put(name, text);
        ModelPackage read;
        std::string reason;
        EXPECT_FALSE(readModelPackage(c.name, read, &reason, c.descriptionRequired, memoryServices({{"pk", package}})))
            << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_FALSE(read.asset);
    }
}

TEST(ModelPackageTest, WithoutDescriptionTakesTheFirstTopModel)
{
    auto package = fixturePackage();
    package->files.erase("aircraft.txt");
    package->files["a.gltf"] = package->files["plane.gltf"];
    package->files["B.gltf"] = package->files["plane.gltf"];
    package->put("sub/0.gltf", "{");
    ModelPackage read;
    std::string reason;
    ASSERT_TRUE(readModelPackage("pk", read, &reason, false, memoryServices({{"pk", package}}))) << reason;
    EXPECT_EQ(read.asset->name, "pk/B.gltf");
    EXPECT_FALSE(read.hasDescription);
    EXPECT_EQ(read.problems,
              (std::vector<std::string>{"model: node Fin: extras.emitters is not 14 numbers each; left out"}));

    // A model file's path reads from its folder.
    ASSERT_TRUE(readModelPackage("pk/a.gltf", read, &reason, false, memoryServices({{"pk", package}}))) << reason;
    EXPECT_FALSE(read.found);
    EXPECT_EQ(read.asset->name, "pk/a.gltf");
}

// Waits for an entry to leave state 0.
int32_t settled(const ModelPackages::Entry& entry)
{
    return entry->wait(std::chrono::seconds(20));
}

TEST(ModelPackagesTest, EachPackageLoadsOnce)
{
    std::atomic<int> resolves{0};
    PackageServices services = memoryServices({{"pk", fixturePackage()}});
    const ResolvePackage inner = services.resolve;
    services.resolve = [&](const std::string& name, PackageResolution& out) {
        ++resolves;
        return inner(name, out);
    };
    ModelPackages packages(services);
    ModelPackages::Entry a, b;
    testing::internal::CaptureStdout();
    std::thread first([&] { a = packages.request("pk"); });
    std::thread second([&] { b = packages.request("pk"); });
    first.join();
    second.join();
    ASSERT_EQ(a, b);
    EXPECT_EQ(settled(a), 1);
    EXPECT_EQ(packages.enqueue("pk"), a);
    EXPECT_EQ(packages.fetchedAhead(), 0u);
    EXPECT_EQ(resolves.load(), 1);
    EXPECT_EQ(a->problems.size(), 3u);
    EXPECT_TRUE(a->hasDescription);

    ModelPackages::Entry missing = packages.request("nowhere");
    EXPECT_EQ(settled(missing), -1);
    EXPECT_EQ(missing->error, "no aircraft.txt in nowhere (no folder nowhere)");
    EXPECT_EQ(packages.request("nowhere"), missing);
    EXPECT_EQ(missing->state.load(), -1);
    EXPECT_EQ(packages.ready(), std::vector<ModelPackages::Entry>{a}) << "the failed package is not ready";
    // Each load tells the log once what did not fit, or why it failed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[models] the package pk: " + a->problems.front() +
                  " (3 problems in all)\n[models] the package nowhere did not load: no aircraft.txt in nowhere (no "
                  "folder nowhere)\n");
}

// However a package is asked for, at most two loaders read at once; a package asked for
// now goes before those fetched ahead; loaders that have ended give way to new ones (and
// the registry joins them: a thread left unjoined would end the test).
TEST(ModelPackagesTest, AtMostTwoLoadersForEveryWayOfAsking)
{
    // "one" and "two" hold the two loaders until their gates open, one at a time, so that
    // the loader freed first shows which package goes next.
    std::mutex gateOne, gateTwo;
    std::unique_lock heldOne(gateOne), heldTwo(gateTwo);
    std::atomic<int> reading{0};
    std::mutex orderLock;
    std::vector<std::string> order;
    int running = 0, most = 0; // reads under way at once, and the most seen
    PackageServices services = memoryServices({});
    services.resolve = [&](const std::string& name, PackageResolution& out) {
        {
            std::lock_guard note(orderLock);
            order.push_back(name);
            most = std::max(most, ++running);
        }
        ++reading;
        if (name == "one")
            std::lock_guard pass(gateOne);
        else if (name == "two")
            std::lock_guard pass(gateTwo);
        {
            std::lock_guard note(orderLock);
            --running;
        }
        out.missing = true;
        out.reason = "no folder " + name;
        return false;
    };
    ModelPackages packages(services);
    const auto one = packages.request("one");
    const auto two = packages.request("two");
    const auto ahead = packages.enqueue("ahead");
    const auto three = packages.request("three");
    while (reading.load() < 2)
        std::this_thread::yield();
    EXPECT_FALSE(three->started.load());
    EXPECT_FALSE(ahead->started.load());
    {
        std::lock_guard note(orderLock);
        EXPECT_EQ(running, 2) << "both loaders reading";
    }
    heldOne.unlock();
    EXPECT_EQ(settled(three), -1);
    {
        std::lock_guard note(orderLock);
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(order[2], "three") << "asked for now, before the one fetched ahead";
    }
    heldTwo.unlock();
    for (const auto& entry : {one, two, three, ahead})
        EXPECT_EQ(settled(entry), -1) << entry->name;
    {
        std::lock_guard note(orderLock);
        ASSERT_EQ(order.size(), 4u);
        EXPECT_EQ(order[3], "ahead");
    }
    // The queue ran dry and both loaders end; the next loaders take their place.
    while (reading.load() < 4)
        std::this_thread::yield();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(settled(packages.request("later" + std::to_string(i))), -1);
    std::lock_guard note(orderLock);
    EXPECT_EQ(most, 2) << "never more than two reads at once";
}

TEST(ModelPackagesTest, AThirdQueuedPackageWaitsForAWorker)
{
    std::mutex gate;
    std::unique_lock held(gate);
    std::atomic<int> waiting{0};
    PackageServices services = memoryServices({});
    services.resolve = [&](const std::string& name, PackageResolution& out) {
        ++waiting;
        std::lock_guard pass(gate);
        out.missing = true;
        out.reason = "no folder " + name;
        return false;
    };
    ModelPackages packages(services);
    auto one = packages.enqueue("one");
    auto two = packages.enqueue("two");
    auto three = packages.enqueue("three");
    while (waiting.load() < 2)
        std::this_thread::yield();
    EXPECT_FALSE(three->started.load());
    EXPECT_EQ(packages.fetchedAhead(), 3u);
    held.unlock();
    EXPECT_EQ(settled(three), -1);
    EXPECT_EQ(three->error, "no aircraft.txt in three (no folder three)");
    EXPECT_EQ(settled(one), -1);
    EXPECT_EQ(settled(two), -1);
}

TEST(ModelPackagesTest, TheRegistryJoinsItsWorkersWhenItGoes)
{
    std::atomic<bool> release{false};
    std::atomic<int> waiting{0};
    PackageServices services = memoryServices({});
    services.resolve = [&](const std::string& name, PackageResolution& out) {
        ++waiting;
        while (!release.load())
            std::this_thread::yield();
        out.missing = true;
        out.reason = "no folder " + name;
        return false;
    };
    auto packages = std::make_unique<ModelPackages>(services);
    const std::vector<ModelPackages::Entry> entries = {packages->enqueue("one"), packages->enqueue("two"),
                                                       packages->enqueue("three")};
    while (waiting.load() < 2)
        std::this_thread::yield();
    // The two workers are held in their loads while the registry goes.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    packages.reset();
    opener.join();
    EXPECT_EQ(entries[0]->state.load(), -1);
    EXPECT_EQ(entries[1]->state.load(), -1);
    // Whatever a worker started had settled by the time the registry was gone.
    for (const ModelPackages::Entry& entry : entries)
        EXPECT_TRUE(!entry->started.load() || entry->state.load() != 0) << entry->name;
}

TEST(ModelPackagesTest, AWaitCountsOnTheInstalledClock)
{
    plat::FakeClock clock;
    plat::ScopedClock installed(clock);
    std::mutex gate;
    std::unique_lock held(gate);
    PackageServices services = memoryServices({});
    services.resolve = [&](const std::string& name, PackageResolution& out) {
        std::lock_guard pass(gate);
        out.missing = true;
        out.reason = "no folder " + name;
        return false;
    };
    ModelPackages packages(services);
    const ModelPackages::Entry slow = packages.request("slow");
    std::atomic<bool> waited{false};
    // Virtual time moves a second at a time until the wait has ended.
    std::thread ticker([&] {
        while (!waited.load()) {
            clock.advance(1'000'000'000);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int64_t start = plat::monotonicNs();
    EXPECT_EQ(slow->wait(std::chrono::seconds(20)), 0) << "still loading after its 20 s";
    const int64_t waitedNs = plat::monotonicNs() - start;
    waited = true;
    ticker.join();
    EXPECT_GE(waitedNs, 20'000'000'000);
    held.unlock();
    EXPECT_EQ(slow->wait(std::chrono::seconds(20)), -1) << "a settled package answers at once";
}

} // namespace
} // namespace qv
