#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/gte_capture_hooks.h"
#include "cpu/store_capture_hooks.h"
#include "cpu_fixture.h"
#include "mips_words.h"

using namespace mips;

namespace {

// A capture that keeps RAM word tags and every writer the CPU names, and the GTE's tags.
class FakeCapture final : public qv::StoreCaptureHooks, public qv::GteCaptureHooks {
public:
    static uint32_t index(uint32_t address) { return (address & 0x1FFFFF) >> 2; }

    uint32_t* wordTags() override { return tags.data(); }
    uint32_t* wordWriters() override { return writers.data(); }
    uint32_t wordTag(uint32_t address) const override { return tags[index(address)]; }
    void setWordTag(uint32_t address, uint32_t tag) override { tags[index(address)] = tag; }
    void recordStorePc(uint32_t address, uint32_t pc) override { stores.push_back({address, pc}); }

    uint32_t gteTag(uint32_t reg) const override { return registerTags[reg]; }
    void setGteTag(uint32_t reg, uint32_t tag) override { registerTags[reg] = tag; }
    void transformChanged(uint32_t, uint32_t, uint32_t) override {}
    void noteVertex(const qv::Gte&, int) override {}
    void noteDepthCue(const qv::Gte&, int64_t, int64_t, int64_t) override {}
    void noteLightSetup(const qv::Gte&, uint8_t, uint8_t) override {}
    void colourPushed() override {}

    struct Store {
        uint32_t address;
        uint32_t pc;
        bool operator==(const Store&) const = default;
    };
    std::vector<uint32_t> tags = std::vector<uint32_t>(qv::Bus::mapWords, 0);
    std::vector<uint32_t> writers = std::vector<uint32_t>(qv::Bus::mapWords, 0);
    std::vector<Store> stores;
    uint32_t registerTags[32] = {};
};

constexpr uint32_t lwc2(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(50, rs, rt, offset);
}
constexpr uint32_t swc2(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return i(58, rs, rt, offset);
}

class CpuCaptureTest : public CpuFixture {
protected:
    FakeCapture capture;
};

TEST_F(CpuCaptureTest, TagsFollowLoadsStoresAndTheGteFifos)
{
    bus.attachCapture(&capture);
    cpu.gte.capture = &capture;
    EXPECT_EQ(bus.wordTagMap, capture.tags.data());
    EXPECT_EQ(bus.writerMap, capture.writers.data());
    capture.tags[FakeCapture::index(dataBase)] = 0x55;
    capture.tags[FakeCapture::index(dataBase + 8)] = 9;
    capture.registerTags[13] = 0x77;
    program({lw(1, 8, 0), nop, sw(1, 8, 4), sh(1, 8, 8), mtc2(1, 14), mfc2(2, 14), nop, sw(2, 8, 12), lwc2(12, 8, 0),
             swc2(13, 8, 16)});
    run(10);

    const std::vector<FakeCapture::Store> stores = {{dataBase + 4, codeBase + 8},
                                                    {dataBase + 8, codeBase + 12},
                                                    {dataBase + 12, codeBase + 28},
                                                    {dataBase + 16, codeBase + 36}};
    EXPECT_EQ(capture.stores, stores);
    EXPECT_EQ(capture.wordTag(dataBase + 4), 0x55u) << "a word store passes on its register's tag";
    EXPECT_EQ(capture.wordTag(dataBase + 8), 0u) << "a narrower store clears the word's tag";
    EXPECT_EQ(capture.registerTags[14], 0x55u) << "MTC2";
    EXPECT_EQ(capture.wordTag(dataBase + 12), 0x55u) << "MFC2, then a word store";
    EXPECT_EQ(capture.registerTags[12], 0x55u) << "LWC2";
    EXPECT_EQ(capture.wordTag(dataBase + 16), 0x77u) << "SWC2";
}

TEST_F(CpuCaptureTest, DetachedCaptureHearsNothing)
{
    bus.attachCapture(&capture);
    bus.attachCapture(nullptr);
    EXPECT_EQ(bus.capture(), nullptr);
    EXPECT_EQ(bus.wordTagMap, nullptr);
    EXPECT_EQ(bus.writerMap, nullptr);
    capture.tags[FakeCapture::index(dataBase + 4)] = 3;
    program({sw(1, 8, 4), sh(1, 8, 4)});
    run(2);
    EXPECT_TRUE(capture.stores.empty());
    EXPECT_EQ(capture.wordTag(dataBase + 4), 3u);
}

} // namespace
