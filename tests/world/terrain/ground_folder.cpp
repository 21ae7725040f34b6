#include "world/terrain/ground_folder.h"
#include "test_paths.h"

#include "base/bytes.h"
#include "temp_folder.h"

#include <cstdlib>
#include <filesystem>

namespace qv::test {

const std::string& generatedGroundFolder()
{
    static const TempFolder temp("generated_ground");
    static const std::string folder = [] {
        const std::string path = temp / "ground";
        const std::string command = std::string("python3 '") + QV_SOURCE_DIR + "/tools/ground_fixture.py' '" + path +
                                    "'";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }();
    return folder;
}

bool copyGroundFolder(const std::string& folder)
{
    if (generatedGroundFolder().empty())
        return false;
    std::filesystem::copy(generatedGroundFolder(), folder, std::filesystem::copy_options::recursive);
    return true;
}

std::vector<uint8_t> kindsBin(const std::vector<KindBytes>& kinds, uint32_t version)
{
    std::vector<uint8_t> out = {'T', 'E', 'R', 'K', 0, 0, 0, 0, 0, 0, 0, 0};
    putLe32(out.data() + 4, version);
    putLe32(out.data() + 8, uint32_t(kinds.size()));
    for (const KindBytes& kind : kinds) {
        uint8_t header[12] = {};
        putLe32(header, uint32_t(kind.vertices.size() / 3));
        putLe32(header + 4, uint32_t(kind.quads.size()));
        out.insert(out.end(), header, header + 12);
        for (int16_t v : kind.vertices) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(uint16_t(v) >> 8));
        }
        for (const auto& quad : kind.quads)
            out.insert(out.end(), quad.begin(), quad.end());
    }
    return out;
}

} // namespace qv::test
