#pragma once
// A fixture of the game's memory written field by field, and the title module's lines read
// as a profile gives them, for the tests of the module's reads.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/text_utils.h"
#include "core/title_module.h"
#include "cpu/bus.h"

namespace qv::test {

class GuestMemoryTest : public testing::Test {
protected:
    Bus bus;

    static void readModuleLine(TitleModule& module, const char* line)
    {
        std::string error;
        ASSERT_TRUE(module.readDirective(splitWords(line), error)) << line;
        ASSERT_EQ(error, "") << line;
    }
    void word(uint32_t address, uint32_t value) { ASSERT_TRUE(bus.copyIn(address, &value, 4)); }
    void half(uint32_t address, uint16_t value) { ASSERT_TRUE(bus.copyIn(address, &value, 2)); }
    void words(uint32_t address, std::initializer_list<int32_t> values)
    {
        for (int32_t value : values) {
            word(address, uint32_t(value));
            address += 4;
        }
    }
    void halves(uint32_t address, std::initializer_list<int16_t> values)
    {
        for (int16_t value : values) {
            half(address, uint16_t(value));
            address += 2;
        }
    }
};

} // namespace qv::test
