// The operands command: the title profile's params and operand sites, and the debugger's
// hold on their values (a widening factor, a param set by hand, the console's values).

#include "app/debug/debug_server.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdlib>

#include "app/debug/debug_words.h"
#include "core/operands.h"

namespace qv {

namespace {

// The whole word as a signed 32-bit number in C notation.
bool parseSigned32(const std::string& word, int32_t& value)
{
    if (word.empty() || word[0] == ' ' || word[0] == '\t')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(word.c_str(), &end, 0);
    // The whole word, a NUL inside it included: the number must end where the word does.
    if (errno != 0 || end != word.c_str() + word.size() || read < INT32_MIN || read > INT32_MAX)
        return false;
    value = int32_t(read);
    return true;
}

void operandReport(const ProfileOperands& table, std::string& out)
{
    bool console = true;
    for (const ProfileOperands::Param& p : table.params)
        console = console && p.now == p.console;
    appendLine(out, "factor %.4f%s%s; %zu params, %zu sites", table.factor,
               console ? " (every value the console's)" : "",
               table.held ? ", held by the debugger (`operands auto` gives it back to the host)" : ", set by the host",
               table.params.size(), table.sites.size());
    for (const ProfileOperands::Param& p : table.params)
        appendLine(out, "  param %-14s console %6d  now %6d%s", p.name.c_str(), p.console, p.now,
                   p.wide       ? "  wide"
                   : p.narrow   ? "  narrow"
                   : p.isSwitch ? "  switch"
                                : "");
    for (std::size_t i = 0; i < table.sites.size(); ++i) {
        const ProfileOperands::Site& s = table.sites[i];
        const std::string name = s.param >= 0 && std::size_t(s.param) < table.params.size()
                                     ? table.params[std::size_t(s.param)].name
                                     : std::string();
        OperandSite counts;
        if (i < table.lookup.sites.size())
            counts = table.lookup.sites[i];
        appendLine(out,
                   "  %08X %08X %-4s %-16s = %6d   ran %" PRIu64 "  other code %" PRIu64 "  passed through %" PRIu64,
                   s.address, s.word, operandKindWord(s.kind), name.c_str(), table.siteValue(s), counts.hits,
                   counts.misses, counts.mismatches);
    }
    out += "(the counts are the interpreter's; the recompiled engine applies the same values without counting)\n";
}

} // namespace

void DebugServer::cmdOperands(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    ProfileOperands* table = host.operands;
    if (!table) {
        err = "no operand table: the title profile names no `operand` sites (core/operands)";
        return;
    }
    const std::string second = words.size() >= 2 ? words[1] : std::string();
    if (second == "factor" && words.size() >= 3) {
        char* end = nullptr;
        const double factor = std::strtod(words[2].c_str(), &end);
        if (!(factor > 0)) {
            err = "operands factor F   (F > 0; 1 is the console's 4:3)";
            return;
        }
        table->setFactor(factor);
        table->held = true;
    } else if (second == "set" && words.size() >= 4) {
        int32_t value = 0;
        if (!parseSigned32(words[3], value)) {
            err = "operands set NAME VALUE";
            return;
        }
        if (!table->setParam(words[2], value)) {
            err = "no param named " + words[2];
            return;
        }
        table->held = true;
    } else if (second == "reset") {
        table->setFactor(1.0);
        // A switch sets the first param of its name, which is itself unless a name repeats.
        for (std::size_t i = 0; i < table->params.size(); ++i)
            if (table->params[i].isSwitch)
                table->setNow(std::size_t(table->findParam(table->params[i].name)), table->params[i].console);
        table->held = true;
    } else if (second == "auto") {
        table->held = false;
    } else if (!second.empty()) {
        err = "operands [factor F | set NAME VALUE | reset | auto]";
        return;
    }
    operandReport(*table, out);
}

} // namespace qv
