#include "platform/process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace qv::plat {

namespace {

std::string readText(const char* file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The kB figure of a "Name:   123 kB" line, in bytes.
bool statusBytes(std::string_view text, std::string_view name, uint64_t& out)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
            out = std::strtoull(std::string(line.substr(name.size() + 1)).c_str(), nullptr, 10) * 1024;
            return true;
        }
        at = end + 1;
    }
    return false;
}

} // namespace

uint32_t currentProcessId()
{
    return uint32_t(::getpid());
}

bool readProcessFigures(std::string_view statusText, std::string_view statText, ProcessFigures& out)
{
    uint64_t anonymous = 0, swapped = 0;
    if (!statusBytes(statusText, "RssAnon", anonymous) || !statusBytes(statusText, "VmRSS", out.workingSet) ||
        !statusBytes(statusText, "VmHWM", out.peakWorkingSet))
        return false;
    (void)statusBytes(statusText, "VmSwap", swapped);
    out.privateBytes = anonymous + swapped;
    // The fields after the program's name, which sits in parentheses and may hold blanks:
    // the minor faults are the 8th of them and the major ones the 10th.
    const std::size_t close = statText.rfind(')');
    if (close == std::string_view::npos)
        return false;
    std::string rest(statText.substr(close + 1));
    char* at = rest.data();
    uint64_t faults = 0;
    for (int field = 1; field <= 10; ++field) {
        char* end = nullptr;
        if (field == 1) {
            while (*at == ' ')
                ++at;
            while (*at && *at != ' ')
                ++at;
            continue;
        }
        const unsigned long long value = std::strtoull(at, &end, 10);
        if (end == at)
            return false;
        if (field == 8 || field == 10)
            faults += value;
        at = end;
    }
    out.pageFaults = faults;
    return true;
}

bool processFigures(ProcessFigures& out)
{
    if (!readProcessFigures(readText("/proc/self/status"), readText("/proc/self/stat"), out))
        return false;
    std::error_code error;
    uint64_t handles = 0;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error))
        ++handles;
    out.handles = handles;
    return true;
}

} // namespace qv::plat
