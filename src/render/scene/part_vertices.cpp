#include "render/scene/part_vertices.h"

#include "core/title_module.h"
#include "render/capture/capture_records.h"

#include <algorithm>

namespace qv {

void PartVertexLists::clear()
{
    for (std::vector<int32_t>& list : parts)
        list.clear();
    anchors.clear();
}

void collectPartVertices(const CaptureFrame& frame, const TitleModule& title, const std::array<uint32_t, 22>& anchorPc,
                         const std::array<bool, 22>& withCommands, PartVertexLists& out)
{
    out.clear();
    const bool anchored = std::any_of(anchorPc.begin(), anchorPc.end(), [](uint32_t pc) { return pc != 0; });
    if (anchored)
        out.anchors.assign(frame.vertices.size(), -1);
    std::array<int32_t, 22> current;
    current.fill(-1);
    for (size_t j = 0; j < frame.vertices.size(); ++j) {
        const uint32_t pc = frame.vertices[j].pc;
        const int p = title.partOfVertex(pc);
        if (p < 1 || p > 21 || !withCommands[size_t(p)])
            continue;
        out.parts[size_t(p)].push_back(int32_t(j));
        if (anchorPc[size_t(p)] == 0)
            continue;
        if (pc == anchorPc[size_t(p)])
            current[size_t(p)] = int32_t(j);
        out.anchors[j] = current[size_t(p)];
    }
}

} // namespace qv
