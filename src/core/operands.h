#pragma once
// The title profile's params and operand sites. A param is a named number with the
// value the title's code has on the console; an operand site is one instruction whose
// immediate or loaded value becomes an expression of one param. The host sets the
// params' current values (widescreen factor, modifiers, debugger); the interpreter reads
// the sites through the lookup, lifted code through the binding's slots.

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/operand_sites.h"

namespace qv {

class ProfileOperands {
public:
    enum Kind : uint8_t { imm = 0, load = 1, scale = 2, orBits = 3 };

    struct Param {
        std::string name;
        int32_t console = 0;
        bool wide = false;
        bool ceil = false;
        bool narrow = false;
        bool isSwitch = false;
        int32_t now = 0;
    };
    struct Site {
        uint32_t address = 0;
        uint32_t word = 0;
        uint8_t kind = imm;
        int32_t param = -1;
        int32_t factor = 1;
        int32_t offset = 0;
        std::string expression;
    };

    // "param NAME CONSOLE [wide [ceil] | narrow | switch]"
    [[nodiscard]] bool readParam(const std::vector<std::string>& words, std::string& reason);
    // "operand PC WORD imm|load|scale|or EXPR"
    [[nodiscard]] bool readOperand(const std::vector<std::string>& words, std::string& reason);
    // [-][FACTOR*]NAME[+|-CONSTANT], filling the site's param, factor, offset and text.
    [[nodiscard]] bool readExpression(const std::string& expression, Site& site, std::string& reason) const;
    // Tests the sites against their instructions at console values and builds the lookup.
    [[nodiscard]] bool prepare(std::string& reason);
    // Drops every site (params stay) and builds an empty lookup.
    void dropSites();

    // Sets every param that is not a switch from the widescreen factor (not above 0: 1).
    void setFactor(double factor);
    // False when no param has the name.
    bool setParam(const std::string& name, int32_t value);
    void setNow(std::size_t index, int32_t value);
    int findParam(const std::string& name) const;

    // factor × the param's value + offset, worked out in 64 bits and kept within 32.
    int32_t siteValue(const Site& site) const;
    int32_t siteValueAtConsole(const Site& site) const;

    std::vector<Param> params;
    std::vector<Site> sites;
    uint64_t version = 1;
    bool held = false;
    double factor = 1.0;
    // The interpreter's view, built by prepare: one entry per site in the same order, with
    // the counts of what the interpreter did at each.
    OperandTable lookup;
};

// The words of a kind, as the profile writes them.
const char* operandKindWord(uint8_t kind);

} // namespace qv
