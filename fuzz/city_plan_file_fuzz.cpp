// City plan files: every line kind the reader takes, from text of any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "world/city/plan/city_plan_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::CityPlanFile plan;
    qv::parseCityPlan(std::string_view(reinterpret_cast<const char*>(data), size), plan);
    return 0;
}
