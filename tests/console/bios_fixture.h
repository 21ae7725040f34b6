#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "console/system.h"

// A console whose BIOS is called directly with the arguments in a0 to a3.
class BiosFixture : public ::testing::Test {
protected:
    BiosFixture()
    {
        sys.bios.ttyEcho = false;
        sys.cpu.regs[29] = 0x801FFF00;
    }

    bool call(uint32_t vector, uint32_t function, std::initializer_list<uint32_t> args = {})
    {
        uint32_t reg = 4;
        for (uint32_t a : args)
            sys.cpu.regs[reg++] = a;
        sys.cpu.regs[9] = function;
        return sys.bios.call(sys.cpu, vector, function);
    }
    // v0 after a call that must be served.
    uint32_t result(uint32_t vector, uint32_t function, std::initializer_list<uint32_t> args = {})
    {
        EXPECT_TRUE(call(vector, function, args));
        return sys.cpu.regs[2];
    }
    void putString(uint32_t address, const std::string& s)
    {
        for (size_t i = 0; i <= s.size(); ++i)
            sys.bus.write8(address + uint32_t(i), i < s.size() ? uint8_t(s[i]) : 0);
    }
    std::string string(uint32_t address, uint32_t limit = 4096) { return sys.bios.readString(address, limit); }

    qv::System sys;
};
