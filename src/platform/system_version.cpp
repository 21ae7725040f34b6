#include "platform/system_version.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/utsname.h>

namespace qv::plat {

namespace {

// A value as os-release writes it: bare, or in single or double quotes.
std::string unquoted(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

} // namespace

std::string distributionName(const std::string& osRelease)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(osRelease);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || line[0] == '#')
            continue;
        values[line.substr(0, equals)] = unquoted(line.substr(equals + 1));
    }
    if (!values["PRETTY_NAME"].empty())
        return values["PRETTY_NAME"];
    std::string name = values["NAME"];
    const std::string& version = values["VERSION_ID"];
    if (!name.empty() && !version.empty())
        name += " " + version;
    return name;
}

bool systemVersion(SystemVersion& out)
{
    utsname names{};
    if (::uname(&names) != 0)
        return false;
    out.kernelName = names.sysname;
    out.kernelRelease = names.release;
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            out.distribution = distributionName({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
            break;
        }
    }
    return true;
}

} // namespace qv::plat
