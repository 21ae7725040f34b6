#pragma once
// A copy of the generated ground folder with a city of its own, and its ground built with
// the city, for the tests of the city build and of the ground bake.

#include "temp_folder.h"
#include "world/ground/ground_build.h"
#include "world/ground/terrain_build_steps.h"
#include "world/stage_build/city_ground_step.h"
#include "world/terrain/ground_folder.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

namespace qv::test {

// The generated coast with a city: houses on the meadow, a commercial block on the town
// block and flats on the bare ground, which the plan turns into a stadium, with a
// suspension bridge over the sea to the west.
inline constexpr const char* kCityTxt = "version 1\n"
                                        "ground_res 16\n"
                                        "style 0 house 3 1 2 1 2\n"
                                        "style 1 residential 3.2 3 6 4 8\n"
                                        "style 2 commercial 4.5 2 4 3 5\n"
                                        "style 3 block 3.5 4 8 6 10\n"
                                        "kind 1 cells 14 base -20\n"
                                        "b 0 0.5 0 0 10 8 1 0 0.8 0.7 0.6 0\n"
                                        "t 120 80 1\n"
                                        "deck 24 -512 0 -40 512 0 -40\n"
                                        "kind 3 cells 1 base -20\n"
                                        "b 2 0.5 0 0 30 30 1 0 0.6 0.6 0.6 0\n"
                                        "kind 4 cells 3 base -30\n"
                                        "b 1 0.5 100 100 12 9 1 0 0.7 0.7 0.7 0\n"
                                        "b 3 0.5 0 0 400 400 1 0 0.5 0.5 0.5 60\n"
                                        "end\n";
inline constexpr const char* kCityPlan = "replace stadium 4\n"
                                         "motorway 24\n"
                                         "suspension 10600 -3500 12400 -3500 14\n";

// The ground class the paved meadow's slice holds in every texel (asphalt), under open sky.
inline constexpr uint8_t kPavedClass = 6;

struct CityFolder {
    TempFolder temp;
    std::string root;
    bool ready = false;

    // With `pavedBridges`, the meadow's kind is a bridge's, so the design lays no plot on its
    // cells and they keep it, and city_ground.u8 gives it (the first of city.txt's three) a
    // slice of asphalt under open sky and the other two none.
    explicit CityFolder(bool pavedBridges = false)
    {
        root = (temp.root() / "ground").string();
        ready = copyGroundFolder(root);
        std::string city = kCityTxt;
        if (pavedBridges) {
            const std::string meadow = "kind 1 cells 14 base -20";
            city.insert(city.find(meadow) + meadow.size(), " bridge");
            constexpr size_t kTexels = 16 * 16; // ground_res 16
            std::string raster(3 * 2 * kTexels, '\0');
            std::fill_n(raster.begin(), kTexels, char(kPavedClass));
            std::fill_n(raster.begin() + kTexels, kTexels, char(0xFF));
            std::ofstream(root + "/city_ground.u8", std::ios::binary) << raster;
        }
        std::ofstream(root + "/city.txt", std::ios::binary) << city;
        std::ofstream(root + "/city_plan.txt", std::ios::binary) << kCityPlan;
    }
};

// The ground load's build steps with the program's city step; `status` hears each step's name.
inline GroundBuild buildWithCity(const std::string& folder, unsigned threads, const std::atomic<bool>* cancel = nullptr,
                                 BuildStep* status = nullptr, uint32_t samples = 8)
{
    GroundBuildParams params;
    params.folder = folder;
    params.heightsPerCell = samples;
    params.texelsPerCell = samples;
    params.tasks = threads;
    CityGroundStep city;
    city.buildAll = true;
    city.useBake = false;
    city.threads = threads;
    GroundBuild out;
    terrainBuildSteps(out, params, cancel, nullptr, status, &city);
    return out;
}

} // namespace qv::test
