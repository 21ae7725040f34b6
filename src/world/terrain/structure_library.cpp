#include "world/terrain/structure_library.h"

#include "formats/png_reader.h"
#include "platform/file_read.h"
#include "world/terrain/folder_name.h"
#include "world/terrain/library_failure.h"

#include <algorithm>
#include <sstream>

namespace qv {

namespace {

constexpr plat::FileCap kLibraryTextCap{"a library.txt", 1u << 20};
// Every picture lives in one buffer made before they are read: a library the machine could
// not hold is refused before anything is made.
constexpr uint64_t kMostLibraryBytes = uint64_t(1) << 31;

constexpr const char* kMaterialPattern = ": material NAME METRES COLOUR SURFACE [mask | glazing | mirror]";

// The lines of library.txt: the library's fields and, in layer order, the pictures' names.
std::string readLibraryLine(const std::string& content, StructureLibrary& library, std::vector<std::string>& pictures,
                            std::string& weather)
{
    std::istringstream in(content);
    std::string key;
    if (!(in >> key))
        return {};
    if (key == "side") {
        long long side = 0;
        if (!(in >> side) || side < 4 || side > 8192)
            return ": side N, 4 to 8192";
        library.side = uint32_t(side);
        return {};
    }
    if (key == "material") {
        StructureMaterial material;
        std::string colour, surface;
        if (!(in >> material.name >> material.metres >> colour >> surface) || !(material.metres > 0))
            return kMaterialPattern;
        for (const std::string& name : {colour, surface})
            if (!staysInFolder(name))
                return ": `" + name + "` is not a picture in the library's folder";
        std::string flag;
        while (in >> flag) {
            if (flag == "mask")
                material.mask = true;
            else if (flag == "glazing")
                material.finish = 1;
            else if (flag == "mirror")
                material.finish = 2;
            else
                return ": `" + flag + "` is not a material's flag";
        }
        library.materials.push_back(material);
        pictures.push_back(colour);
        pictures.push_back(surface);
        return {};
    }
    if (key == "weather") {
        if (!(in >> weather))
            return ": weather FILE";
        if (!staysInFolder(weather))
            return ": `" + weather + "` is not a picture in the library's folder";
        library.weather = true;
        return {};
    }
    return ": `" + key + "` is not a key";
}

} // namespace

bool readMaterialLibrary(StructureLibrary& library, const std::string& folder, std::string& reason)
{
    library = StructureLibrary();
    const LibraryFailure<StructureLibrary> fail{&reason, library};
    std::string text, why;
    if (!plat::readFileInFolder(folder, folder + "/library.txt", kLibraryTextCap, text, why))
        return fail(folder + "/library.txt: cannot be read");
    std::vector<std::string> pictures;
    std::string weather;
    std::istringstream lines(text);
    std::string line;
    for (uint32_t number = 1; std::getline(lines, line); ++number) {
        const std::string message = readLibraryLine(line.substr(0, line.find('#')), library, pictures, weather);
        if (!message.empty())
            return fail("library.txt line " + std::to_string(number) + message);
    }
    if (library.side == 0)
        return fail("library.txt says no side");
    if (library.materials.empty())
        return fail("library.txt names no material");
    if (library.weather)
        pictures.push_back(weather);
    const uint64_t layer = uint64_t(library.side) * library.side * 4;
    if (layer * pictures.size() > kMostLibraryBytes)
        return fail("library.txt's " + std::to_string(pictures.size()) + " pictures of side " +
                    std::to_string(library.side) + " make " + std::to_string((layer * pictures.size()) >> 20) +
                    " MiB, more than the " + std::to_string(kMostLibraryBytes >> 20) + " MiB a library may hold");
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        const std::string path = folder + "/" + pictures[i];
        std::string unread;
        if (!readPngFile(path, rgba, width, height, &unread))
            return fail(unread.empty() ? path + " cannot be read" : unread);
        if (width != library.side || height != library.side)
            return fail(pictures[i] + ": " + std::to_string(width) + " x " + std::to_string(height) +
                        ", not the library's " + std::to_string(library.side));
        // Made once the first picture has read, so that a library of absent pictures makes none.
        if (library.texels.empty())
            library.texels.assign(layer * pictures.size(), 0);
        std::copy(rgba.begin(), rgba.end(), library.texels.begin() + ptrdiff_t(layer * i));
    }
    library.folder = folder;
    return true;
}

} // namespace qv
