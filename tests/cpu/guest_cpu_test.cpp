#include "test_paths.h"
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guest_exe.h"

namespace {

constexpr uint32_t results = 0x80100000;
constexpr uint32_t doneAddress = 0x801000FC;
constexpr uint32_t doneValue = 0x600DF00D;

class CpuGuestTest : public ::testing::Test {
protected:
    void runGuest(const char* name)
    {
        std::string reason;
        ASSERT_TRUE(loadGuestExe(*system, std::string(QV_GUEST_DIR) + "/" + name + ".exe", reason)) << reason;
        ASSERT_TRUE(runGuestUntil(*system, doneAddress, doneValue, 1000000)) << system->cpu.errorText;
    }
    uint32_t result(uint32_t n) { return system->bus.read32(results + 4 * n); }

public:
    std::vector<uint64_t> markCycles;
    std::unique_ptr<BareCpu> system = std::make_unique<BareCpu>();
};

struct Expected {
    uint32_t slot;
    uint32_t value;
};

TEST_F(CpuGuestTest, PipelineLeavesKnownResults)
{
    system->bus.setWatch(
        0x100100, 4,
        [](void* user, uint32_t, uint32_t, uint8_t) {
            auto* self = static_cast<CpuGuestTest*>(user);
            self->markCycles.push_back(self->system->cpu.cyclesRun);
        },
        this);
    runGuest("cpu_pipeline");

    const Expected expected[] = {
        {0, 7},           {1, 0x1234},      {2, 9},           {3, 0x1234},      {4, 11},          {5, 111},
        {8, 1011},        {10, 0xFFFFFFFF}, {11, 0xFFFFFFFA}, {12, 2},          {13, 0xFFFFFFFA}, {14, 0xFFFFFFFF},
        {15, 0xFFFFFFFD}, {16, 0},          {17, 0x80000000}, {18, 0xFFFFFFFB}, {19, 1},          {20, 5},
        {21, 0xFFFFFFFF}, {22, 0xFFFFFFFF}, {23, 0xFFFFFFFF}, {24, 42},         {25, 6},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(result(e.slot), e.value) << "slot " << e.slot;
    EXPECT_EQ(result(6), result(7)) << "ra after a linking branch that was not taken";

    // Store 2, MULT 13, MFLO 1, DIV 36, MFLO 1, LW 2, NOP 1 from one marker to the next.
    ASSERT_EQ(markCycles.size(), 2u);
    EXPECT_EQ(markCycles[1] - markCycles[0], 56u);
}

TEST_F(CpuGuestTest, ExceptionsEnterTheGuestHandlerAndReturn)
{
    system->cpu.exceptionHookSwitch = true;
    system->cpu.exceptionHook = [](qv::CPU&) { return false; };
    runGuest("cpu_exceptions");
    EXPECT_FALSE(system->cpu.halted);

    struct Case {
        uint32_t n;
        uint32_t code;
        uint32_t last; // destination register kept, or BadVaddr relative to the cell
        bool relative;
    };
    const Case cases[] = {
        {0, 12, 0x55, false}, {1, 12, 0x66, false}, {2, 12, 0x77, false}, {4, 4, 1, true},  {5, 4, 3, true},
        {6, 5, 2, true},      {7, 5, 5, true},      {8, 8, 0x01, false},  {9, 9, 0, false},
    };
    // The cell is where the unaligned accesses went: BadVaddr of the LW less one.
    const uint32_t cell = result(4 * 4 + 3) - 1;
    for (const Case& c : cases) {
        EXPECT_EQ((result(4 * c.n) >> 2) & 31, c.code) << "case " << c.n;
        EXPECT_EQ(result(4 * c.n) >> 31, 0u) << "case " << c.n;
        EXPECT_EQ(result(4 * c.n + 1), result(4 * c.n + 2)) << "EPC of case " << c.n;
        EXPECT_EQ(result(4 * c.n + 3), c.relative ? cell + c.last : c.last) << "case " << c.n;
    }
    EXPECT_EQ(result(12), 0x80000000u) << "ADDU wraps";
    EXPECT_EQ(result(13), 3u) << "ADDU took no exception";
    EXPECT_EQ(result(40), 9u) << "exceptions taken";
    EXPECT_EQ(result(41), 0x04u) << "SR inside the handler: interrupts pushed off";
    EXPECT_EQ(result(42), 0x11111111u) << "an unaligned SW stores nothing";
    EXPECT_EQ(result(43), 0x88u) << "an unaligned LW loads nothing";
}

TEST_F(CpuGuestTest, UnhandledErrorHaltsTheInterpreter)
{
    std::string reason;
    ASSERT_TRUE(loadGuestExe(*system, std::string(QV_GUEST_DIR) + "/cpu_exceptions.exe", reason)) << reason;
    EXPECT_FALSE(runGuestUntil(*system, doneAddress, doneValue, 1000000));
    EXPECT_TRUE(system->cpu.halted);
    EXPECT_NE(system->cpu.errorText.find("arithmetic overflow at pc 0x800"), std::string::npos)
        << system->cpu.errorText;
}

} // namespace
