// The Direct3D 11 device's timestamps through the Vulkan executor: the device's own clock,
// written where the work runs and read once it is done.
#include "platform/gfx/vk/vulkan_timestamps.h"

#include "vulkan_fixture.h"

#include <array>
#include <chrono>

namespace qv::plat::gfx {
namespace {

// One triangle over the whole target, drawn by many layered instances so the draw costs.
constexpr const char* kCover = R"(
float4 vsCover(uint id : SV_VertexID, uint layer : SV_InstanceID) : SV_Position
{
    const float2 at = float2((id << 1) & 2, id & 2);
    return float4(at * 2.0 - 1.0, float(layer) / 4096.0, 1.0);
}

float4 psCover(float4 pos : SV_Position) : SV_Target
{
    return float4(frac(pos.xy / 64.0), 0.5, 1.0);
}
)";

class VulkanTimestampsTest : public test::VulkanFixture {
protected:
    void SetUp() override
    {
        VulkanFixture::SetUp();
        vs = compile(ShaderStage::Vertex, kCover, "vsCover");
        ps = compile(ShaderStage::Pixel, kCover, "psCover");
        target = texture(1024, 1024, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
        ASSERT_EQ(device->createRenderTargetView(*target, nullptr, targetView), Result::Ok);
        const D3d11Viewport viewport{0, 0, 1024, 1024, 0, 1};
        context->setViewports(1, &viewport);
        context->setTopology(D3d11Topology::TriangleList);
        context->setShader(ShaderStage::Vertex, vs.get());
        context->setShader(ShaderStage::Pixel, ps.get());
        context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);
    }

    // Asks until the query answers (for a minute at most), as a frame's last read does.
    Result read(D3d11Query& query, void* data, uint32_t size)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        Result r = Result::False;
        while (r == Result::False && std::chrono::steady_clock::now() < until)
            r = context->getData(query, data, size, 0);
        return r;
    }

    Ref<D3d11Shader> vs, ps;
    Ref<D3d11Texture2D> target;
    Ref<D3d11RenderTargetView> targetView;
};

TEST_F(VulkanTimestampsTest, TimestampsAroundADrawReadTheDevicesClockInOrderInATrustedFrame)
{
    ASSERT_NE(executor->timestampFrequency(), 0u) << "lavapipe keeps timestamps";
    Ref<D3d11Query> disjoint, before, after;
    ASSERT_EQ(device->createQuery(D3d11QueryKind::TimestampDisjoint, disjoint), Result::Ok);
    ASSERT_EQ(device->createQuery(D3d11QueryKind::Timestamp, before), Result::Ok);
    ASSERT_EQ(device->createQuery(D3d11QueryKind::Timestamp, after), Result::Ok);

    context->begin(*disjoint);
    context->end(*before);
    context->drawInstanced(3, 64, 0, 0);
    context->end(*after);
    context->end(*disjoint);

    // Before the work is handed over, a read that may not flush finds it not done.
    uint64_t first = 0, second = 0;
    EXPECT_EQ(context->getData(*after, &second, 8, kGetDataDoNotFlush), Result::False);
    ASSERT_EQ(read(*before, &first, 8), Result::Ok) << lastMessage();
    ASSERT_EQ(read(*after, &second, 8), Result::Ok) << lastMessage();
    D3d11TimestampDisjoint answer;
    ASSERT_EQ(read(*disjoint, &answer, sizeof answer), Result::Ok);
    EXPECT_EQ(answer.disjoint, 0u);
    EXPECT_EQ(answer.frequency, executor->timestampFrequency());
    // 64 layers of a million pixels take the software device more than a tenth of a
    // millisecond; a counted stamp would differ by its fixed step.
    ASSERT_GT(second, first);
    const double ms = double(second - first) * 1000.0 / double(answer.frequency);
    EXPECT_GT(ms, 0.1) << "the draw took " << ms << " ms by the device's clock";
    EXPECT_LT(ms, 60'000.0);
    EXPECT_EQ(executor->skipped(), 0u);
}

TEST_F(VulkanTimestampsTest, AFrameWhoseTimestampsTheClockMissedIsDisjointAndEachTicketIsReadOnce)
{
    // More timestamps in one recording than the ring holds: those past it are counted by the
    // device, and the frame around them vouches for none.
    Ref<D3d11Query> disjoint;
    ASSERT_EQ(device->createQuery(D3d11QueryKind::TimestampDisjoint, disjoint), Result::Ok);
    std::vector<Ref<D3d11Query>> stamps(VulkanTimestamps::kQueries + 1);
    context->begin(*disjoint);
    for (auto& stamp : stamps) {
        ASSERT_EQ(device->createQuery(D3d11QueryKind::Timestamp, stamp), Result::Ok);
        context->end(*stamp);
    }
    context->end(*disjoint);
    D3d11TimestampDisjoint answer;
    ASSERT_EQ(read(*disjoint, &answer, sizeof answer), Result::Ok);
    EXPECT_EQ(answer.disjoint, 1u);
    uint64_t ticks = 0;
    EXPECT_EQ(read(*stamps.front(), &ticks, 8), Result::Ok) << lastMessage();

    // A later frame on one clock is trusted again.
    context->begin(*disjoint);
    context->end(*stamps.front());
    context->end(*disjoint);
    ASSERT_EQ(read(*disjoint, &answer, sizeof answer), Result::Ok);
    EXPECT_EQ(answer.disjoint, 0u);
    EXPECT_EQ(read(*stamps.front(), &ticks, 8), Result::Ok) << lastMessage();
}

TEST_F(VulkanTimestampsTest, TimestampsPastTheRingsEndAreReadInTheOrderTheyWereWritten)
{
    // A first recording takes most of the ring and is read, which hands it over; a second
    // runs on past the ring's end and round to its start: each of its stamps is read as the
    // device wrote it, none older.
    std::vector<Ref<D3d11Query>> first(VulkanTimestamps::kQueries - 100), second(200);
    uint64_t last = 0;
    for (std::vector<Ref<D3d11Query>>* frame : {&first, &second}) {
        for (auto& stamp : *frame) {
            ASSERT_EQ(device->createQuery(D3d11QueryKind::Timestamp, stamp), Result::Ok);
            context->end(*stamp);
        }
        for (size_t i = frame == &first ? first.size() - 1 : 0; i < frame->size(); ++i) {
            uint64_t ticks = 0;
            ASSERT_EQ(read(*(*frame)[i], &ticks, 8), Result::Ok) << "stamp " << i << ": " << lastMessage();
            ASSERT_GE(ticks, last) << "stamp " << i;
            last = ticks;
        }
    }
}

} // namespace
} // namespace qv::plat::gfx
