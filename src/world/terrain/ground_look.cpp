#include "world/terrain/ground_look.h"

#include "platform/file_read.h"
#include "world/terrain/folder_name.h"
#include "world/terrain/ground_look_pictures.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qv {

namespace {

constexpr plat::FileCap kLookTextCap{"a look.txt", 1u << 20};
// Every role's two pictures live in one buffer made before they are read: a side the
// machine could not hold is refused before anything is made.
constexpr uint64_t kMostLookBytes = uint64_t(1) << 31;

constexpr const char* kMaterialPattern = "material ROLE FILE METRES R G B [relief M]";
constexpr const char* kBakePattern = "bake ROLE meadow METRES";

template <size_t N>
int indexOf(const std::array<const char*, N>& names, const std::string& name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return int(i);
    return -1;
}

// Reads one line of look.txt into the look; the fault's message when it breaks a rule.
std::string readLookLine(const std::string& content, GroundLook& look)
{
    std::istringstream in(content);
    std::string word;
    if (!(in >> word))
        return {};
    if (word == "side") {
        long long side = 0;
        if (!(in >> side) || side < 4 || side > 8192)
            return "side N, 4 to 8192";
        look.side = uint32_t(side);
        return {};
    }
    if (word == "material" || word == "bake") {
        const bool bake = word == "bake";
        const char* pattern = bake ? kBakePattern : kMaterialPattern;
        std::string roleName, file;
        float metres = 0;
        if (!(in >> roleName >> file >> metres) || !(metres > 0))
            return pattern;
        const int role = indexOf(kGroundLookRoleNames, roleName);
        if (role < 0)
            return "`" + roleName +
                   "` is not a role (ground, rock, heath, stone, crag, meadow, gravel, concrete, asphalt)";
        if (look.named[size_t(role)])
            return "the role `" + roleName + "` is named twice";
        if (bake) {
            if (file != "meadow")
                return "`" + file + "` is not a bake: `" + kBakePattern + "`";
            look.baked[size_t(role)] = true;
            look.files[size_t(role)] = "meadow";
        } else {
            std::array<float, 3> tint{};
            if (!(in >> tint[0] >> tint[1] >> tint[2]))
                return kMaterialPattern;
            std::string after;
            float relief = 0;
            if (in >> after && (after != "relief" || !(in >> relief) || !(relief > 0)))
                return "after the colour only `relief M`, M metres";
            if (!staysInFolder(file))
                return "`" + file + "` is not a picture in the look's folder";
            look.files[size_t(role)] = file;
            look.tints[size_t(role)] = tint;
            look.reliefs[size_t(role)] = relief;
        }
        look.named[size_t(role)] = true;
        look.metres[size_t(role)] = metres;
        return {};
    }
    if (word == "colour") {
        std::string name;
        std::array<float, 3> colour{};
        if (!(in >> name >> colour[0] >> colour[1] >> colour[2]))
            return "colour NAME R G B";
        const int index = indexOf(kGroundColours, name);
        if (index < 0)
            return "`" + name + "` is not a colour the shading mixes (world/terrain/ground_look, kGroundColours)";
        if (look.colourNamed[size_t(index)])
            return "the colour `" + name + "` is named twice";
        look.colours[size_t(index)] = colour;
        look.colourNamed[size_t(index)] = true;
        return {};
    }
    return "`" + word + "` is not a line a look has (side, material, bake, colour)";
}

bool readLook(const std::string& folder, GroundLook& look, std::string& reason)
{
    look.folder = folder;
    std::string text;
    std::string why;
    if (!plat::readFileInFolder(folder, folder + "/look.txt", kLookTextCap, text, why)) {
        reason = folder + "/look.txt cannot be read";
        return false;
    }
    if (!parseGroundLookText(text, look, reason))
        return false;
    if (std::find(look.named.begin(), look.named.end(), true) == look.named.end())
        return true;
    const uint64_t bytes = 2 * kGroundLookRoles * uint64_t(look.layerBytes());
    if (bytes > kMostLookBytes) {
        reason = "look.txt's side " + std::to_string(look.side) + " makes pictures of " + std::to_string(bytes >> 20) +
                 " MiB, more than the " + std::to_string(kMostLookBytes >> 20) + " MiB a look may hold";
        return false;
    }
    return loadGroundLookPictures(look, reason);
}

} // namespace

bool parseGroundLookText(std::string_view text, GroundLook& look, std::string& reason)
{
    look.colours.fill({0.25f, 0.25f, 0.25f});
    std::istringstream lines{std::string(text)};
    std::string line;
    for (uint32_t number = 1; std::getline(lines, line); ++number) {
        const std::string message = readLookLine(line.substr(0, line.find('#')), look);
        if (!message.empty()) {
            reason = "look.txt line " + std::to_string(number) + ": " + message;
            return false;
        }
    }
    if (look.side == 0 && std::find(look.named.begin(), look.named.end(), true) != look.named.end()) {
        reason = "look.txt names pictures but no side";
        return false;
    }
    return true;
}

bool readGroundLook(const std::string& folder, GroundLook& look, std::string* reason)
{
    look = GroundLook();
    std::string why;
    if (readLook(folder, look, why))
        return true;
    look = GroundLook();
    if (reason != nullptr)
        *reason = why;
    return false;
}

} // namespace qv
