#include "core/operands.h"
#include "base/format_text.h"

#include "core/profile_number.h"

#include <cmath>
#include <cstdio>

namespace qv {

namespace {

int32_t clampToInt32(double value)
{
    if (!(value < 2147483647.0))
        return INT32_MAX;
    if (!(value > -2147483648.0))
        return INT32_MIN;
    return int32_t(value);
}

bool fitsInt32(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

// A whole word of hexadecimal digits, an optional 0x first, within 32 bits.
bool hexWord(const std::string& text, uint32_t& out)
{
    std::size_t at = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        at = 2;
    if (at == text.size())
        return false;
    uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const int d = hexDigitValue(text[at]);
        if (d < 0)
            return false;
        value = value * 16 + uint64_t(d);
        if (value > 0xFFFFFFFFull)
            return false;
    }
    out = uint32_t(value);
    return true;
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

} // namespace

const char* operandKindWord(uint8_t kind)
{
    static const char* const words[] = {"imm", "load", "scale", "or"};
    return kind < 4 ? words[kind] : "?";
}

int ProfileOperands::findParam(const std::string& name) const
{
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name)
            return int(i);
    return -1;
}

bool ProfileOperands::readParam(const std::vector<std::string>& words, std::string& reason)
{
    const std::size_t count = words.size();
    bool usage = count < 3 || count > 5;
    if (!usage && count >= 4) {
        const std::string& kind = words[3];
        if (kind == "wide")
            usage = count == 5 && words[4] != "ceil";
        else if (kind == "narrow" || kind == "switch")
            usage = count == 5;
        else
            usage = true;
    }
    if (usage) {
        reason = "param NAME CONSOLE [wide [ceil] | narrow | switch]";
        return false;
    }
    const std::string& name = words[1];
    if (findParam(name) >= 0) {
        reason = "param " + name + " named twice";
        return false;
    }
    int64_t console = 0;
    if (!parseProfileNumber(words[2], console) || !fitsInt32(console)) {
        reason = "param " + name + ": " + words[2] + " is not a number (decimal, or hexadecimal after 0x)";
        return false;
    }
    Param param;
    param.name = name;
    param.console = int32_t(console);
    param.now = param.console;
    if (count >= 4) {
        param.wide = words[3] == "wide";
        param.ceil = count == 5;
        param.narrow = words[3] == "narrow";
        param.isSwitch = words[3] == "switch";
    }
    params.push_back(param);
    return true;
}

bool ProfileOperands::readExpression(const std::string& expression, Site& site, std::string& reason) const
{
    std::size_t at = 0;
    int64_t sign = 1;
    if (!expression.empty() && expression[0] == '-') {
        sign = -1;
        at = 1;
    }
    int64_t factor = 1;
    const std::size_t star = expression.find('*', at);
    if (star != std::string::npos) {
        if (!parseProfileNumber(expression.substr(at, star - at), factor) || !fitsInt32(factor)) {
            reason = "operand: bad factor in " + expression;
            return false;
        }
        at = star + 1;
    }
    std::size_t end = at;
    while (end < expression.size() && isNameChar(expression[end]))
        ++end;
    const std::string name = expression.substr(at, end - at);
    const int param = findParam(name);
    if (param < 0) {
        reason = "operand: no param named '" + name + "' (declare it with `param` first)";
        return false;
    }
    int64_t offset = 0;
    if (end < expression.size()) {
        const char op = expression[end];
        if (op != '+' && op != '-') {
            reason = "operand: bad expression " + expression;
            return false;
        }
        uint64_t constant = 0;
        if (!parseUnsignedNumber(expression, end + 1, INT32_MAX, constant)) {
            reason = "operand: bad constant in " + expression;
            return false;
        }
        offset = op == '-' ? -int64_t(constant) : int64_t(constant);
    }
    site.param = param;
    // -1 times the lowest 32-bit factor does not fit: kept at the highest.
    site.factor = clampToInt32(factor * sign);
    site.offset = int32_t(offset);
    site.expression = expression;
    return true;
}

bool ProfileOperands::readOperand(const std::vector<std::string>& words, std::string& reason)
{
    if (words.size() != 5) {
        reason = "operand PC WORD imm|load|scale|or EXPR";
        return false;
    }
    const std::string& pcText = words[1];
    const std::string& wordText = words[2];
    Site site;
    if (!hexWord(pcText, site.address) || site.address % 4) {
        reason = "operand: " + pcText + " is not an instruction address";
        return false;
    }
    if (!hexWord(wordText, site.word)) {
        reason = "operand " + pcText + ": " + wordText + " is not an instruction word";
        return false;
    }
    const std::string& kindWord = words[3];
    if (kindWord == "imm")
        site.kind = imm;
    else if (kindWord == "load")
        site.kind = load;
    else if (kindWord == "scale")
        site.kind = scale;
    else if (kindWord == "or")
        site.kind = orBits;
    else {
        reason = "operand " + pcText + ": kind is imm, load, scale or or";
        return false;
    }
    const uint32_t opcode = site.word >> 26;
    if (site.kind == imm && opcode == 8) {
        reason = "operand " + pcText + ": " + wordText +
                 " is addi, which traps on overflow - a replaced operand would move the trap; addiu, slti, "
                 "sltiu, andi, ori, xori and lui can be changed";
        return false;
    }
    const bool changeable = site.kind == imm
                                ? (opcode >= 9 && opcode <= 15)
                                : (opcode == 32 || opcode == 33 || opcode == 35 || opcode == 36 || opcode == 37);
    if (!changeable) {
        reason = "operand " + pcText + ": " + wordText + " is not an instruction a `" + kindWord + "` site can change";
        return false;
    }
    if (!readExpression(words[4], site, reason))
        return false;
    if (site.kind == scale &&
        (site.factor != 1 || site.offset != 0 || words[4][0] == '-' || params[site.param].console <= 0)) {
        reason = "operand " + pcText + ": a `scale` site's EXPR is one parameter, with a console value above zero";
        return false;
    }
    for (const Site& other : sites) {
        if (other.address == site.address && other.word == site.word) {
            reason = "operand " + pcText + " named twice";
            return false;
        }
    }
    sites.push_back(site);
    return true;
}

int32_t ProfileOperands::siteValue(const Site& site) const
{
    return clampToInt32(int64_t(site.factor) * params[site.param].now + site.offset);
}

int32_t ProfileOperands::siteValueAtConsole(const Site& site) const
{
    return clampToInt32(int64_t(site.factor) * params[site.param].console + site.offset);
}

bool ProfileOperands::prepare(std::string& reason)
{
    lookup = OperandTable();
    for (const Param& param : params)
        lookup.parameters.push_back({param.console, param.now});
    for (const Site& site : sites) {
        const int32_t value = siteValueAtConsole(site);
        if (site.kind == orBits && value != 0) {
            reason = formatCut(512, "operand %08X: %s is %d at console values, and an `or` site must be 0 there",
                               site.address, site.expression.c_str(), value);
            return false;
        }
        if (site.kind == imm) {
            const uint32_t opcode = site.word >> 26;
            const int32_t own = opcode >= 12 ? int32_t(site.word & 0xFFFF) : int32_t(int16_t(site.word & 0xFFFF));
            if (value != own) {
                reason = formatCut(512,
                                   "operand %08X: %s is %d at console values, but the instruction's own operand is %d",
                                   site.address, site.expression.c_str(), value, own);
                return false;
            }
        }
        OperandSite entry;
        entry.pc = site.address;
        entry.word = site.word;
        entry.kind = site.kind;
        entry.parameter = uint32_t(site.param);
        entry.scaleBy = site.factor;
        entry.offset = site.offset;
        lookup.addSite(entry);
    }
    return true;
}

void ProfileOperands::dropSites()
{
    sites.clear();
    std::string unused;
    // Without sites nothing can be refused: the empty lookup is always built.
    static_cast<void>(prepare(unused));
}

void ProfileOperands::setNow(std::size_t index, int32_t value)
{
    Param& param = params[index];
    if (param.now == value)
        return;
    param.now = value;
    ++version;
    if (index < lookup.parameters.size())
        lookup.parameters[index].currentValue = value;
}

void ProfileOperands::setFactor(double f)
{
    if (!(f > 0))
        f = 1.0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Param& param = params[i];
        if (param.isSwitch)
            continue;
        int32_t value = param.console;
        if (param.wide)
            value = param.ceil ? clampToInt32(std::ceil(param.console * f - 0.000000001))
                               : clampToInt32(std::round(param.console * f));
        else if (param.narrow)
            value = clampToInt32(std::round(param.console / f));
        setNow(i, value);
    }
    factor = f;
}

bool ProfileOperands::setParam(const std::string& name, int32_t value)
{
    const int index = findParam(name);
    if (index < 0)
        return false;
    setNow(std::size_t(index), value);
    return true;
}

} // namespace qv
