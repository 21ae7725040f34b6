#pragma once
// The lines of the model pass's report that its frame writes: the screen line (occlusion
// and the light at each pixel), the photograph line and the lens line; and the key the
// studio block is known by.

#include <cstdint>
#include <span>
#include <string>

namespace qv {

struct ModelScreenLine {
    bool occlusionMade = false;
    uint32_t occlusionBits = 0; // 1 occlusion, 2 contact shadows
    bool occlusionByRay = false;
    // What its rays were walked through in software: the placed models' triangles (0 by the
    // device), the world's tree's, the forest's trees and the ground by its maps.
    uint32_t softTriangles = 0;
    uint32_t softWorldTriangles = 0;
    uint32_t softForestTrees = 0;
    bool softGround = false;
    bool gtaoHalf = false;
    bool lightDrawn = false; // the light at each pixel by ray
    bool pathLights = false; // the path tracer lights the opaque surfaces
    bool wanted = false;     // occlusion wanted, or global illumination by ray on
    int64_t width = 0;       // the pass's scissor
    int64_t height = 0;
    // The part of it the occlusion was drawn over, the placed models' rectangle (its corner
    // and size), when that is less than the scissor.
    bool cutToModels = false;
    int64_t modelsLeft = 0;
    int64_t modelsTop = 0;
    int64_t modelsWidth = 0;
    int64_t modelsHeight = 0;
    // The models' own rectangles within it it was drawn over, and their pixels.
    uint32_t modelsRects = 0;
    int64_t modelsPixels = 0;
    bool modelsMarked = false; // made only at the pixels the models' depth marked and about them
};

// "off" when nothing of the screen was made or wanted; where the occlusion was drawn over
// less than the scissor, ", the occlusion drawn over the models' WxH at X,Y" follows, with
// " in N rectangles of P pixels" after it where it was drawn over more than one, and
// ", only where the models' pixels read it, blurred as they are shaded" where their depth
// marked them.
std::string screenLineText(const ModelScreenLine& line);
// The photograph's name and " behind", then what is drawn over the model and the edges.
std::string photographLineText(const std::string& name, float modelOpacity, bool edges);
// "f/%.1f focused at %.2f m, circles to %.0f pixels".
std::string lensLineText(float fNumber, float focusWorld, float metresPerUnit, float largestCircle);
// FNV-1a over the bytes with the usual prime but a start of 0.
uint64_t studioKey(std::span<const uint8_t> bytes);

} // namespace qv
