// The video memory lines of the memory report: one for each adapter whose devices hold
// memory now, in the factory's order, the name cut as DXGI's description field holds it;
// none without use or on an older DXGI, and no factory without adapters.
#include "render/reports/video_memory_report.h"

#include "platform/gfx/dxgi_types.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

constexpr uint64_t mb = 1048576;

// What a device's work holds, as its executor would tell it.
class HeldMemory : public gfx::VideoMemorySource {
public:
    HeldMemory(gfx::VideoMemoryInfo local, gfx::VideoMemoryInfo nonLocal) : local_(local), nonLocal_(nonLocal) {}
    gfx::VideoMemoryInfo videoMemory(gfx::MemorySegment segment) const override
    {
        return segment == gfx::MemorySegment::Local ? local_ : nonLocal_;
    }

private:
    gfx::VideoMemoryInfo local_, nonLocal_;
};

TEST(VideoMemoryReportTest, NoAdaptersMeansNoFactory)
{
    EXPECT_EQ(videoMemoryReport(nullptr), "video memory: no DXGI factory\n");
}

TEST(VideoMemoryReportTest, EachAdapterWhoseDevicesHoldMemoryHasALineInTheFactorysOrder)
{
    gfx::DxgiSetup adapters;
    adapters.performanceAdapter = gfx::DxgiAdapterDesc{};
    adapters.performanceAdapter->description = "Second card";
    adapters.performanceAdapter->luid = 0x7000;
    const HeldMemory first({2048 * mb, 3 * mb + mb / 2}, {4096 * mb, 0});
    const HeldMemory second({8192 * mb, 0}, {16384 * mb, mb / 4});
    const std::string firstLine =
        "video memory on Quillore software adapter: local 3.5 MB of a 2048 MB budget, non-local 0.0 MB of 4096 MB\n";
    const std::string secondLine =
        "video memory on Second card: local 0.0 MB of a 8192 MB budget, non-local 0.2 MB of 16384 MB\n";

    EXPECT_EQ(videoMemoryReport(&adapters), "video memory: none on any adapter\n");
    // Use of the system's memory alone is told as well.
    adapters.performanceAdapter->memory->attach(second);
    EXPECT_EQ(videoMemoryReport(&adapters), secondLine);
    adapters.adapter.memory->attach(first);
    EXPECT_EQ(videoMemoryReport(&adapters), firstLine + secondLine);
    adapters.performanceAdapter->memory->detach(second);
    EXPECT_EQ(videoMemoryReport(&adapters), firstLine);

    // An older DXGI offers no query: no adapter tells any use.
    adapters.videoMemoryQuery = false;
    EXPECT_EQ(videoMemoryReport(&adapters), "video memory: none on any adapter\n");
    adapters.adapter.memory->detach(first);
}

TEST(VideoMemoryReportTest, TheNameIsCutToWholeCharactersWithin127Bytes)
{
    gfx::DxgiSetup adapters;
    // 126 bytes, then a two-byte character that would end past the 127th.
    adapters.adapter.description = std::string(126, 'a') + "\xC3\xA9" + "bc";
    const HeldMemory held({mb, mb}, {mb, 0});
    adapters.adapter.memory->attach(held);
    EXPECT_EQ(videoMemoryReport(&adapters), "video memory on " + std::string(126, 'a') +
                                                ": local 1.0 MB of a 1 MB budget, non-local 0.0 MB of 1 MB\n");
    adapters.adapter.description = std::string(127, 'a') + "b";
    EXPECT_EQ(videoMemoryReport(&adapters).substr(0, 16 + 128), "video memory on " + std::string(127, 'a') + ":");
    adapters.adapter.memory->detach(held);
}

} // namespace
} // namespace qv
