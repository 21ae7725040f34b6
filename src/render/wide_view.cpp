#include "render/wide_view.h"

#include "base/format_text.h"

#include <algorithm>

namespace qv {

void WideView::noteLargeDraw(const LargeDraw& draw)
{
    largeDraws[largeDrawCount % kLargeDraws] = draw;
    ++largeDrawCount;
}

std::string WideView::largeDrawsText() const
{
    static constexpr const char* kPlaced[] = {"centre", "left", "right", "stretched", "repeated"};
    if (largeDrawCount == 0)
        return {};
    std::string text = "    large 2D lately (wide frame: x extent, placed):";
    const uint64_t first = largeDrawCount - std::min<uint64_t>(largeDrawCount, kLargeDraws);
    for (uint64_t k = first; k < largeDrawCount; ++k) {
        const LargeDraw& draw = largeDraws[k % kLargeDraws];
        text += formatText(" %llu: %.1f..%.1f %s;", static_cast<unsigned long long>(draw.frame), draw.left, draw.right,
                           kPlaced[static_cast<size_t>(draw.placed)]);
    }
    return text + "\n";
}

} // namespace qv
