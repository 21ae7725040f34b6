#include "world/bake/ground_bake_cache.h"

#include "base/fnv64.h"
#include "world/bake/bake_key.h"
#include "world/ground/ground_load.h"
#include "world/ground/settings_digest.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string hex16(uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

TEST(GroundBakeKeyTest, TheKeyNamesTheSettingsAndEveryFileOfTheFolder)
{
    test::TempFolder temp;
    GroundLoadParams params;
    params.build.folder = temp.root().string();
    params.build.heightsPerCell = 16;
    params.build.texelsPerCell = 16;
    params.city = true;
    params.traffic = 1.0f;
    const std::string settings = "settings " +
                                 hex16(bakeSettingsDigest(params.build.border, params.build.density, params.build.water,
                                                          16)) +
                                 " samples 16 16 city 1 traffic 3f800000 design-bake 1\n";
    EXPECT_EQ(groundBakeKeyText(params), "format 12\ncode 2e8c5a4f17d9b064\n" + settings);

    // Files in byte order of their names (a name that starts another comes first); folders
    // are left out; a long name keeps its size and digest.
    std::ofstream(temp.root() / "terrain.txt") << "terrain 1\n";
    std::ofstream(temp.root() / "Zeta") << "";
    std::ofstream(temp.root() / "terrain.txt.old") << "x";
    fs::create_directories(temp.root() / "sub");
    const std::string longName(220, 'n');
    std::ofstream(temp.root() / longName) << "abc";
    const auto digest = [](const std::string& bytes) {
        return hex16(fnv1aWords(Fnv64::start, bytes.data(), bytes.size()));
    };
    EXPECT_EQ(groundBakeKeyText(params), "format 12\ncode 2e8c5a4f17d9b064\n" + settings + "input Zeta 0 " +
                                             digest("") + "\ninput " + longName + " 3 " + digest("abc") +
                                             "\ninput terrain.txt 10 " + digest("terrain 1\n") +
                                             "\ninput terrain.txt.old 1 " + digest("x") + "\n");
    // Any change of a file changes the key.
    const std::string before = groundBakeKeyText(params);
    std::ofstream(temp.root() / "terrain.txt") << "terrain 2\n";
    EXPECT_NE(groundBakeKeyText(params), before);
    params.city2 = false;
    EXPECT_NE(groundBakeKeyText(params).find("design-bake 0\n"), std::string::npos);
}

} // namespace
} // namespace qv
