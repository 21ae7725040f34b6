#include "render/wide_rules.h"

#include "render/scene_resolve.h"

#include <algorithm>

namespace qv {

std::vector<WideView::Rule> wideRulesOf(const std::vector<TitleProfile::AnchorRule>& anchors)
{
    using X = TitleProfile::AnchorX;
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
        rule.rating = anchor.xMode == X::left ? 1 : anchor.xMode == X::right ? 2 : anchor.xMode == X::center ? 0 : 3;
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
