#pragma once
// The material library a ground folder's structures are drawn with: library.txt's materials,
// each with a colour and a surface picture, and an optional weather picture, all of one side.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct StructureMaterial {
    std::string name;
    float metres = 0; // ground one texture covers
    bool mask = false;
    uint8_t finish = 0; // 0 plain, 1 glazing, 2 mirror
};

struct StructureLibrary {
    uint32_t side = 0; // texels a side of every picture
    std::vector<StructureMaterial> materials;
    bool weather = false; // a weather picture was named
    // side x side RGBA layers: material m's colour picture at 2m, its surface picture at
    // 2m + 1, the weather picture last.
    std::vector<uint8_t> texels;
    std::string folder;
};

// Reads FOLDER/library.txt and its pictures into `library`. On false the library is left
// empty and the reason names the fault (the line, or the picture).
[[nodiscard]] bool readMaterialLibrary(StructureLibrary& library, const std::string& folder, std::string& reason);

} // namespace qv
