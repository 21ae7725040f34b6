#include "gpu_pass_times.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qv::bench {

std::vector<PassTime> passTimesOf(const std::string& report)
{
    std::vector<PassTime> passes;
    const size_t colon = report.find(": ");
    const size_t end = report.find("; ");
    if (report.rfind("gpu, ", 0) != 0 || colon == std::string::npos || end == std::string::npos)
        return passes;
    // The items are split at the commas outside their brackets.
    std::vector<std::string> items(1);
    int depth = 0;
    for (size_t at = colon + 2; at < end; ++at) {
        const char c = report[at];
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == ',' && depth == 0)
            items.emplace_back();
        else if (!(c == ' ' && items.back().empty()))
            items.back() += c;
    }
    constexpr std::string_view kNotMeasured = " not measured";
    for (const std::string& item : items) {
        if (item.ends_with(kNotMeasured)) {
            passes.push_back({item.substr(0, item.size() - kNotMeasured.size()), 0, 0, false});
            continue;
        }
        const size_t open = item.find(" (worst ");
        const size_t space = item.rfind(' ', open == std::string::npos ? 0 : open - 1);
        if (open != std::string::npos && space != std::string::npos)
            passes.push_back(
                {item.substr(0, space), std::atof(item.c_str() + space + 1), std::atof(item.c_str() + open + 8)});
    }
    passes.push_back({"top-level total", std::atof(report.c_str() + end + 2), 0});
    return passes;
}

std::string passTable(const std::vector<PassTime>& passes)
{
    std::string table = "device time a frame by pass (renderer info gputime), ms: mean, worst\n";
    char line[96];
    for (const PassTime& pass : passes) {
        if (pass.measured)
            std::snprintf(line, sizeof line, "  %-18s %9.3f %9.3f\n", pass.label.c_str(), pass.mean, pass.worst);
        else
            std::snprintf(line, sizeof line, "  %-18s not measured\n", pass.label.c_str());
        table += line;
    }
    return table;
}

} // namespace qv::bench
