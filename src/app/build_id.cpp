#include "app/build_id.h"

#include "build_stamp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace qv {

std::string buildName()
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

} // namespace qv
