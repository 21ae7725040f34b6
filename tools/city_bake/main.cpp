// Writes a stage folder's city design bake: builds the folder's ground with its city as the
// program's ground load does (16 heights and texels a cell, the default border, forest and
// shores), keeps the plan its designer made and writes it, with the key of the inputs it was
// designed from, as city_design.bin beside them. The program only reads that file; a load
// whose inputs still match it takes the plan from it in place of designing the city again.
//
//   qv_city_bake GROUND_FOLDER

#include "platform/os.h"
#include "world/bake/city_bake_file.h"
#include "world/ground/ground_build.h"
#include "world/ground/terrain_build_steps.h"
#include "world/stage_build/city_build.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Worker threads of the ground's layers and of the designer: the build runs beside others.
constexpr unsigned kThreads = 4;

// The program's city step, keeping the plan it designs.
class PlanKeepingStep : public qv::GroundCityStep {
public:
    void run(qv::GroundBuild& build, const std::string& folder, const std::atomic<bool>* cancel) const override
    {
        qv::DesignerSteps steps;
        steps.threads = kThreads;
        qv::buildCity(folder, *build.set, *build.ground, build.border, true, &plan, build.city, build.meadow,
                      build.design, build.structures, build.cityNote, false, 1, cancel, steps);
    }

    mutable qv::CityPlan plan;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv_city_bake GROUND_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    qv::GroundBuildParams params;
    params.folder = folder;
    params.heightsPerCell = params.texelsPerCell = 16;
    params.tasks = kThreads;
    PlanKeepingStep city;
    qv::GroundBuild build;
    qv::terrainBuildSteps(build, params, nullptr, nullptr, nullptr, &city);
    if (!build.error.empty() || !build.design.designed) {
        std::fprintf(stderr, "[city bake] %s: the city was not designed: %s%s%s\n", folder.c_str(), build.error.c_str(),
                     build.cityNote.c_str(), build.design.error.c_str());
        return 1;
    }
    qv::test::CityBakeFile file;
    file.header(build.design.key);
    file.plan(city.plan);
    // Written whole or not at all: a build stopped midway leaves no partial bake for the load
    // to take as the folder's.
    const std::string path = folder + "/city_design.bin";
    std::string reason;
    if (!qv::plat::writeFileAtomic(
            path, std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()), reason)) {
        std::fprintf(stderr, "[city bake] %s: cannot be written: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    std::printf("[city bake] %s: %zu bytes, designed in %.2f s\n", path.c_str(), file.bytes.size(),
                build.design.stats.designSeconds);
    return 0;
}
