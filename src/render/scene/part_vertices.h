#pragma once

// Which captured vertices each of the title's effect parts made, and for each vertex the
// vertex that anchors its part's depth (the one its part's anchoring routine made last
// before it): what lifting an effect draw searches, built once a frame from the capture
// frame the models are read from.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct CaptureFrame;
class TitleModule;

struct PartVertexLists {
    // Per part 0 to 21, the capture frame's vertices its routines made, in record order.
    std::array<std::vector<int32_t>, 22> parts;
    // Per vertex of the frame, its part's anchor vertex (-1 none); empty when no part names
    // an anchoring routine.
    std::vector<int32_t> anchors;

    // Every list emptied, their room kept.
    void clear();
};

// anchorPc[p]: the GTE command address whose vertices anchor part p (0 none); withCommands
// names the parts that drew this frame.
void collectPartVertices(const CaptureFrame& frame, const TitleModule& title, const std::array<uint32_t, 22>& anchorPc,
                         const std::array<bool, 22>& withCommands, PartVertexLists& out);

} // namespace qv
