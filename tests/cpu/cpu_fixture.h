#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu/bus.h"
#include "cpu/cpu.h"

// A bare CPU on a bus with a hand-assembled program at 0x80010000 and a data area at
// 0x80001000 whose address r8 holds.
class CpuFixture : public ::testing::Test {
protected:
    static constexpr uint32_t codeBase = 0x80010000;
    static constexpr uint32_t dataBase = 0x80001000;

    void program(const std::vector<uint32_t>& words, uint32_t at = codeBase)
    {
        ASSERT_TRUE(bus.copyIn(at, words.data(), words.size() * 4));
        cpu.reset(at, 0, 0);
        cpu.regs[8] = dataBase;
    }
    void poke(uint32_t address, uint32_t value) { ASSERT_TRUE(bus.copyIn(address, &value, 4)); }
    uint32_t peek(uint32_t address) { return bus.read32(address); }
    void run(int count)
    {
        for (int n = 0; n < count; ++n)
            cpu.runInstruction();
    }

    qv::Bus bus;
    qv::CPU cpu{bus};
};
