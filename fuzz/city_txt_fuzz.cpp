// City files: every line kind city.txt takes, with the traffic and the kinds' extents laid
// from what was read, from text of any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "world/city/plan/city_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::CitySet city;
    std::string reason;
    if (!city.takeCityTxt(std::string_view(reinterpret_cast<const char*>(data), size), 64, 0.25f, 256, reason))
        return 0;
    city.placeCityTraffic();
    for (qv::CityKind& kind : city.kinds)
        city.cityKindExtents(kind, 0);
    return 0;
}
