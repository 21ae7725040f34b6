#include "render/frame/wide_rules.h"

#include "render/frame/scene_resolve.h"

#include <algorithm>

namespace qv {

std::vector<WideView::Rule> wideRulesOf(const std::vector<TitleProfile::AnchorRule>& anchors)
{
    std::vector<WideView::Rule> rules;
    rules.reserve(anchors.size());
    for (const TitleProfile::AnchorRule& anchor : anchors) {
        WideView::Rule rule;
        rule.texture = anchor.texHash;
        rule.width = anchor.size[0];
        rule.height = anchor.size[1];
        rule.x0 = anchor.region[0];
        rule.y0 = anchor.region[1];
        rule.x1 = anchor.region[2];
        rule.y1 = anchor.region[3];
        static constexpr uint8_t kRatings[] = {0, 1, 2, 3, 4}; // centre, left, right, stretch, repeat
        rule.rating = kRatings[std::min<size_t>(size_t(anchor.xMode), 4)];
        static constexpr WideView::Rows kRows[] = {WideView::Rows::asDrawn, WideView::Rows::top, WideView::Rows::bottom,
                                                   WideView::Rows::stretch};
        rule.rows = kRows[std::min<size_t>(size_t(anchor.yMode), 3)];
        rules.push_back(rule);
    }
    return rules;
}

void keepTitleRules(SceneResolve& scene, const std::vector<TitleProfile::AnchorRule>& anchors,
                    uint32_t feedbackPictures)
{
    scene.wide.rules = wideRulesOf(anchors);
    scene.wide.anchorRules = anchors.size();
    scene.feedback.named = std::min<uint32_t>(feedbackPictures, 8);
}

} // namespace qv
