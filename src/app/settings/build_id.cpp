#include "app/settings/build_id.h"

#include "build_stamp.h"
#include "platform/system_version.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace qv {

std::string buildId()
{
    char* end = nullptr;
    unsigned long long number = std::strtoull(QV_GIT_HASH, &end, 16);
    if (*end != '\0')
        number = 0;
    char text[24];
    std::snprintf(text, sizeof text, "%07llx", number);
    return text;
}

std::string buildDate()
{
    const std::time_t seconds = std::time_t(QV_GIT_TIME);
    std::tm parts{};
    if (!gmtime_r(&seconds, &parts))
        return {};
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts) == 0)
        return {};
    return text;
}

std::string programTitle(const std::string& titleName)
{
    const std::string name = titleName.empty() ? "PlayStation" : titleName;
    return name + " - recompiled   build " + buildId();
}

std::string systemVersionText(const plat::SystemVersion* version)
{
    if (!version)
        return "Operating system (version not read)";
    std::string name;
    for (char c : version->distribution) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            name += c;
        else if ((byte & 0xC0) != 0x80) // one "?" for each character beyond ASCII, not each byte
            name += '?';
    }
    const std::string kernel = version->kernelName + " " + version->kernelRelease;
    return name.empty() ? kernel : name + " (" + kernel + ")";
}

std::string systemVersionText()
{
    plat::SystemVersion version;
    return systemVersionText(plat::systemVersion(version) ? &version : nullptr);
}

} // namespace qv
