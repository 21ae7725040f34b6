#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The material roles of the ground's look, in the order of their picture layers.
constexpr size_t kGroundLookRoles = 9;

struct GroundLookRole {
    std::string file;   // picture name without extension; "_n" marks the normal picture
    bool baked = false; // a procedural meadow instead of pictures
    float metres = 0;   // the meadow's size
    std::array<float, 3> averageColour{};

    bool hasMaterial() const { return baked || !file.empty(); }
};

// The pictures of the ground's look: per role a colour and a normal layer of side x side
// RGBA texels, role 0 colour, role 0 normal, role 1 colour and so on.
struct GroundLook {
    std::string folder;
    uint32_t side = 0;
    std::vector<uint8_t> texels;
    std::array<GroundLookRole, kGroundLookRoles> roles;

    size_t layerBytes() const { return size_t(side) * side * 4; }
    uint8_t* colourLayer(size_t role) { return texels.data() + 2 * role * layerBytes(); }
    uint8_t* normalLayer(size_t role) { return texels.data() + (2 * role + 1) * layerBytes(); }
};

} // namespace qv
