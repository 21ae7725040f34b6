#include "core/operand_binding.h"

#include <cstdio>

#include "core/operands.h"

namespace qv {

std::string OperandBinding::bind(const ProfileOperands& table, const LiftOperands& from)
{
    lift = from;
    bound.assign(table.sites.size(), -1);
    std::vector<bool> named(lift.count, false);
    uint32_t boundCount = 0;
    std::string notInLift;
    std::string otherValues;
    char text[160];
    for (std::size_t i = 0; i < table.sites.size(); ++i) {
        const ProfileOperands::Site& site = table.sites[i];
        uint32_t j = 0;
        while (j < lift.count && !(lift.sites[j].address == site.address && lift.sites[j].word == site.word &&
                                   lift.sites[j].kind == site.kind))
            ++j;
        if (j == lift.count) {
            std::snprintf(text, sizeof text, " %08X", site.address);
            notInLift += text;
            continue;
        }
        named[j] = true;
        const int32_t profileValue = table.siteValueAtConsole(site);
        if (profileValue == lift.consoleValues[j]) {
            bound[i] = int32_t(j);
            ++boundCount;
        } else {
            std::snprintf(text, sizeof text, " %08X (lift %d, profile %d)", site.address, lift.consoleValues[j],
                          profileValue);
            otherValues += text;
        }
    }
    uint32_t unnamed = 0;
    for (bool n : named)
        unnamed += n ? 0 : 1;
    std::snprintf(text, sizeof text, "operands: %u of %zu profile sites bound to the lift (%u built in)", boundCount,
                  table.sites.size(), lift.count);
    std::string report = text;
    if (!notInLift.empty())
        report += "; not in this lift (regenerate, tools/gen):" + notInLift;
    if (!otherValues.empty())
        report += "; built for other console values, so left at the lift's own (regenerate, tools/gen):" + otherValues;
    if (unnamed)
        report += "; " + std::to_string(unnamed) +
                  " built in that the profile no longer names (kept at console values)";
    lastVersion = 0;
    return report;
}

void OperandBinding::apply(const ProfileOperands& table)
{
    if (table.version == lastVersion)
        return;
    for (std::size_t i = 0; i < table.sites.size() && i < bound.size(); ++i) {
        if (bound[i] < 0)
            continue;
        const ProfileOperands::Site& site = table.sites[i];
        lift.slots[bound[i]] = table.siteValue(site);
        if (site.kind != ProfileOperands::imm)
            lift.enables[bound[i]] = 1;
    }
    lastVersion = table.version;
}

} // namespace qv
