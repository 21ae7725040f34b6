// A ground folder's structures/structures.txt from text of any bytes, over a library of one
// small material; every model is read as one triangle, so that placements make ranges.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "formats/png_writer.h"
#include "input_file.h"
#include "world/terrain/structure_set.h"

namespace {

class OneTriangle : public qv::StructureModelSource {
public:
    bool readModel(const std::string&, const std::vector<std::string>&, qv::StructureMesh& mesh, std::string&) override
    {
        qv::StructureMeshVertex a, b, c;
        b.position[0] = 1;
        c.position[2] = 1;
        mesh.levels = {{a, b, c}};
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const qv::fuzz::InputFolder& files = qv::fuzz::inputFolder();
    const std::filesystem::path text(files.write("structures.txt", data, size));
    const std::filesystem::path structures = text.parent_path() / "structures";
    static const bool made = [&] {
        std::filesystem::create_directories(structures / "materials");
        std::string png;
        const uint8_t pixels[4 * 4 * 4] = {};
        if (qv::encodePng(pixels, 4, 4, 4, false, png))
            files.write("structures/materials/c.png", png);
        files.write("structures/materials/library.txt", "side 4\nmaterial brick 2 c.png c.png\n");
        return true;
    }();
    (void)made;
    std::filesystem::rename(text, structures / "structures.txt");
    OneTriangle models;
    qv::StructureSet set;
    qv::readStructuresTxt(text.parent_path().string(), set, models);
    if (set.loaded && set.ranges.size() > 4 * set.placements.size())
        __builtin_trap();
    return 0;
}
