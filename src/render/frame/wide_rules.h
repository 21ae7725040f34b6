#pragma once
// The title profile's anchor rules as the wide view's rules for the game's 2D draws.
#include "core/title_profile.h"
#include "render/frame/wide_view.h"

#include <vector>

namespace qv {

class SceneResolve;

// Each rule keeps its texture, size and region; its horizontal placement gives the rating:
// centre 0, left 1, right 2, stretched 3 and repeated 4; its vertical placement the rows:
// centre as the game drew them, top, bottom or stretched over its region's rows (the
// picture's without a region).
std::vector<WideView::Rule> wideRulesOf(const std::vector<TitleProfile::AnchorRule>& anchors);

// The title's rules kept in a frame's resolve: the wide view's rules and the number of
// earlier pictures its sprites read (at most eight are kept).
void keepTitleRules(SceneResolve& scene, const std::vector<TitleProfile::AnchorRule>& anchors,
                    uint32_t feedbackPictures);

} // namespace qv
