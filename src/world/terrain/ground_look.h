#pragma once
// The ground look: the tiling pictures (a colour and a normal picture) of the nine ground
// roles the advanced ground is shaded with close up, their tints and sizes, and the nineteen
// named colours the shading mixes, as a look folder's look.txt gives them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The roles, in the order of their picture layers and the shaders' tables.
constexpr size_t kGroundLookRoles = 9;
inline constexpr std::array<const char*, kGroundLookRoles> kGroundLookRoleNames = {
    "ground", "rock", "heath", "stone", "crag", "meadow", "gravel", "concrete", "asphalt"};

// The colours the shading mixes, in the order of the shaders' table.
constexpr size_t kGroundLookColours = 19;
inline constexpr std::array<const char*, kGroundLookColours> kGroundColours = {
    "bare.fresh",    "bare.weathered", "bare.oxidised", "bare.crest",   "bare.altered", "bare.dust",   "bare.rock",
    "bare.rock_red", "bare.heath",     "upland.moor",   "upland.flush", "upland.straw", "upland.rush", "upland.bracken",
    "crag.rock",     "hill.grass",     "hill.rock",     "hill.hollow",  "meadow.scrub"};

struct GroundLook {
    std::string folder;
    uint64_t stamp = 0; // the folder's newest write time, set by whoever keeps the look
    uint32_t side = 0;  // texels a side of every picture; 0 when look.txt gives none
    // Role by role a colour picture then a normal picture, side x side RGBA texels each; a
    // role not named stays zero.
    std::vector<uint8_t> texels;
    std::array<bool, kGroundLookRoles> named{};
    std::array<bool, kGroundLookRoles> baked{}; // a meadow baked from noise
    std::array<std::string, kGroundLookRoles> files;
    std::array<float, kGroundLookRoles> metres{}; // ground one picture covers
    std::array<std::array<float, 3>, kGroundLookRoles> tints{};
    std::array<float, kGroundLookRoles> reliefs{}; // metres
    std::array<std::array<float, 3>, kGroundLookColours> colours{};
    std::array<bool, kGroundLookColours> colourNamed{};

    // How many roles and how many colours look.txt names.
    unsigned roleCount() const { return unsigned(std::count(named.begin(), named.end(), true)); }
    unsigned colourCount() const { return unsigned(std::count(colourNamed.begin(), colourNamed.end(), true)); }
    size_t layerBytes() const { return size_t(side) * side * 4; }
    uint8_t* colourLayer(size_t role) { return texels.data() + 2 * role * layerBytes(); }
    uint8_t* normalLayer(size_t role) { return texels.data() + (2 * role + 1) * layerBytes(); }
};

// Reads FOLDER/look.txt and the pictures it names (or bakes) into `look`. On false the look
// is left empty and the reason, when given, holds one sentence naming the first fault.
[[nodiscard]] bool readGroundLook(const std::string& folder, GroundLook& look, std::string* reason);

// The lines of look.txt alone, into a look whose colours start grey; no picture is read.
// On false the reason names the first fault.
[[nodiscard]] bool parseGroundLookText(std::string_view text, GroundLook& look, std::string& reason);

} // namespace qv
