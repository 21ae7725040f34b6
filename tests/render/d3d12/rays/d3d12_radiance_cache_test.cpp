#include "render/d3d12/rays/d3d12_radiance_cache.h"

#include "render/d3d12/rays/d3d12_check_reports.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

struct FakeCacheDevice final : RadianceCacheDevice {
    bool exists = false;
    std::string refusal;
    bool room = true;
    int clears = 0;

    bool buffersExist() const override { return exists; }
    bool makeBuffers(std::string& reason) override
    {
        reason = refusal;
        exists = refusal.empty();
        return exists;
    }
    void clearBuffers() override { ++clears; }
    bool viewTable(uint32_t& index, bool withCounts) override
    {
        index = 40;
        tableWithCounts = withCounts;
        return room;
    }
    bool countsExist() const override { return countsMade; }
    bool makeCounts(std::string& reason) override
    {
        reason = countsRefusal;
        countsMade = countsRefusal.empty();
        return countsMade;
    }
    void clearCounts() override { ++countClears; }
    uint64_t copyCounts() override
    {
        ++copies;
        return 9;
    }
    bool tableWithCounts = false;
    bool countsMade = false;
    std::string countsRefusal;
    int countClears = 0;
    int copies = 0;
};

RadianceCacheFrame pathFrame()
{
    RadianceCacheFrame frame;
    frame.pathTracer = true;
    frame.atomics64 = true;
    frame.programs = true;
    frame.camera = {10, 20, 30};
    return frame;
}

TEST(RadianceCacheTest, EveryReasonInItsOrder)
{
    struct Case {
        const char* name;
        std::function<void(RadianceCacheSettings&, RadianceCacheFrame&, FakeCacheDevice&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"no user", [](auto&, auto& f, auto&) { f.pathTracer = false; }, "no light at each pixel this frame"},
        {"off", [](auto& s, auto&, auto&) { s.on = false; }, "debug.rt_cache off"},
        {"atomics", [](auto&, auto& f, auto&) { f.atomics64 = false; },
         "the device cannot do 64-bit atomics on what the heap names"},
        {"lists by register, added to in 32-bit words",
         [](auto&, auto& f, auto&) {
             f.atomics64 = false;
             f.heap = false;
         },
         ""},
        {"programs", [](auto&, auto& f, auto&) { f.programs = false; }, "its programs were not made"},
        {"buffers", [](auto&, auto&, auto& d) { d.refusal = "out of memory"; }, "its buffers: out of memory"},
        {"heap", [](auto&, auto&, auto& d) { d.room = false; }, "no room for its views in the frame's heap"},
        {"on", [](auto&, auto&, auto&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadianceCacheSettings settings;
        RadianceCacheFrame frame = pathFrame();
        FakeCacheDevice device;
        c.change(settings, frame, device);
        D3D12RadianceCache cache;
        ModelFrame block;
        block.mfSharc1 = {9, 9, 9, 9};
        cache.prepare(settings, frame, device, block);
        EXPECT_EQ(cache.reason(), c.reason);
        EXPECT_EQ(cache.on(), std::string(c.reason).empty());
        EXPECT_EQ(block.mfSharc0[3], cache.on() ? 2097152.0f : 0.0f);
        if (!cache.on()) {
            EXPECT_EQ(block.mfSharc1, (Float4{}));
        }
    }
}

TEST(RadianceCacheTest, ConstantsFromTheCameraAndTheSettings)
{
    RadianceCacheSettings settings;
    settings.leastRay = 1.0f;
    settings.fill = 2;
    settings.view = 1;
    settings.beyondFirst = false;
    FakeCacheDevice device;
    D3D12RadianceCache cache;
    ModelFrame block;
    block.mfDepth[2] = 0.5f;
    RadianceCacheFrame frame = pathFrame();
    cache.prepare(settings, frame, device, block);
    EXPECT_EQ(block.mfSharc0, (Float4{40, 41, 42, 2097152}));
    EXPECT_EQ(block.mfSharc1, (Float4{5, 10, 15, 25}));
    EXPECT_EQ(block.mfSharc2, (Float4{5, 10, 15, 32})); // nothing remembered: this frame's
    EXPECT_EQ(block.mfSharc3, (Float4{64, 1000000, 0, 0}));
    EXPECT_EQ(block.mfCache, (Float4{1.7320508f, 8, 10, 0}));
    frame.camera = {12, 20, 30};
    cache.prepare(settings, frame, device, block);
    EXPECT_EQ(block.mfSharc1[0], 6.0f);
    EXPECT_EQ(block.mfSharc2[0], 5.0f); // the last prepare's
}

TEST(RadianceCacheTest, ItIsEmptiedOnlyWhenFilledAndSaysWhy)
{
    RadianceCacheSettings settings;
    FakeCacheDevice device;
    D3D12RadianceCache cache;
    ModelFrame block;
    RadianceCacheFrame frame = pathFrame();
    cache.prepare(settings, frame, device, block);
    cache.askReset();
    cache.prepare(settings, frame, device, block);
    EXPECT_EQ(device.clears, 0) << "never filled: nothing to empty";
    EXPECT_EQ(cache.resets(), 0u);

    cache.countUpdate(1);
    cache.askReset();
    cache.prepare(settings, frame, device, block);
    EXPECT_EQ(cache.lastReset(), "asked (renderer info cache reset)");
    EXPECT_EQ(device.clears, 1);

    cache.countUpdate(2);
    frame.matte = true;
    cache.prepare(settings, frame, device, block);
    EXPECT_EQ(cache.lastReset(),
              "what fills it changed (the path tracer on or off, its fill, a study's switch or the grid's scale)");
    EXPECT_EQ(cache.updatesSinceReset(), 0u);

    cache.countUpdate(3);
    frame.frameNumber = 67;
    cache.prepare(settings, frame, device, block);
    EXPECT_EQ(cache.resets(), 2u); // 64 frames after the last update: still alive
    frame.frameNumber = 68;
    cache.prepare(settings, frame, device, block);
    EXPECT_EQ(cache.lastReset(), "nothing filled it for longer than an entry lives");
    EXPECT_EQ(cache.resets(), 3u);
    EXPECT_EQ(device.clears, 3);
}

TEST(RadianceCacheTest, TheCountsAreMadeWhenAskedAndCopiedAtTheNextPrepare)
{
    D3D12RadianceCache cache;
    FakeCacheDevice device;
    ModelFrame block;
    const RadianceCacheSettings settings;
    RadianceCacheFrame light = pathFrame();
    light.pathTracer = false;
    light.lightEachPixel = true;

    // Only while the path tracer is on: asked with the light at each pixel alone, nothing.
    cache.askCounts();
    cache.prepare(settings, light, device, block);
    EXPECT_FALSE(device.tableWithCounts);
    EXPECT_EQ(device.countClears, 0);

    cache.askCounts();
    cache.prepare(settings, pathFrame(), device, block);
    EXPECT_TRUE(device.tableWithCounts);
    EXPECT_EQ(device.countClears, 1);
    EXPECT_EQ(block.mfCache[3], 43.0f) << "the counts' view after the three";
    EXPECT_EQ(device.copies, 0);
    EXPECT_FALSE(cache.countsReadable(100));

    // The next prepare copies them; the report reads them once the copy's fence passed.
    cache.prepare(settings, pathFrame(), device, block);
    EXPECT_EQ(device.copies, 1);
    EXPECT_FALSE(device.tableWithCounts);
    EXPECT_EQ(block.mfCache[3], 0.0f);
    EXPECT_FALSE(cache.countsReadable(8));
    EXPECT_TRUE(cache.countsReadable(9));
    cache.prepare(settings, pathFrame(), device, block);
    EXPECT_EQ(device.copies, 1) << "copied once an ask";

    // Buffers refused: only the text is kept, the cache still serves.
    FakeCacheDevice refusing;
    refusing.countsRefusal = "out of memory";
    D3D12RadianceCache other;
    other.askCounts();
    other.prepare(settings, pathFrame(), refusing, block);
    EXPECT_TRUE(other.on());
    EXPECT_EQ(other.countsFailure(), "    its counts: their buffers could not be made (out of memory)\n");
    EXPECT_FALSE(refusing.tableWithCounts);
}

TEST(RadianceCacheTest, ItsReportFollowsTheCountsAsked)
{
    const std::string head = "  the radiance cache (docs/PT_MODE.md 32): ";
    D3D12RadianceCache cache;
    EXPECT_EQ(radianceCacheReport(cache, ""), head + "none this frame: not asked\n    its counts: never asked "
                                                     "(renderer info cache asks; the path tracer's frames alone are "
                                                     "counted)\n");

    RadianceCacheSettings settings;
    FakeCacheDevice device;
    ModelFrame block;
    const RadianceCacheFrame frame = pathFrame();
    cache.prepare(settings, frame, device, block);
    cache.countUpdate(1);
    cache.askReset();
    cache.prepare(settings, frame, device, block);
    cache.countUpdate(2);
    cache.askCounts();
    cache.askCounts(); // asking twice before a path-traced frame still reads as asked
    const std::string on = head + "SHaRC 1.6.5, 2097152 entries, its cells the distance from the eye over 25; filled "
                                  "1 frames since it was last emptied, emptied 1 time (the last: asked (renderer info "
                                  "cache reset))\n";
    EXPECT_EQ(radianceCacheReport(cache, ""),
              on + "    its counts: asked - the next frame the path draws counts them; ask again after it\n");
    cache.prepare(settings, frame, device, block);
    ASSERT_TRUE(cache.on());
    EXPECT_EQ(radianceCacheReport(cache, "").substr(on.size()),
              "    its counts: counted, that frame not done yet - ask again\n");
}

} // namespace
} // namespace qv
