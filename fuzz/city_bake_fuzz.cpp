// City design files: the whole reader from the stage folder, and the plan's fields alone, so
// that the payload is reached whatever key the input carries.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "input_file.h"
#include "render/bake/bake_buffer.h"
#include "render/city_bake.h"
#include "render/city_design/city_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("city_design.bin", data, size);
    const std::string key = "revision 4\n";
    qv::CityPlan plan;
    std::string status;
    (void)qv::readCityDesignBake(std::filesystem::path(path).parent_path(), key, plan, &status);

    qv::BakeBuffer fields(std::span<const uint8_t>(data, size));
    qv::CityPlan direct;
    qv::readCityDesignBakeFields(fields, direct);
    return 0;
}
