#pragma once
// The frame's placed models as one of the two looks draws them: the stage's scenery comes in
// alternates for the sky-lit look and the studio's, and each look leaves out the other's.

#include "render/model_pass/model_frame_views.h"

#include <cstdint>
#include <vector>

namespace qv {

// Whether one look (keep 1 or 2; any other keeps every model) leaves the model out: it is the
// other look's alternate.
bool leftOutOfLook(const PlacedModelView& model, uint8_t keep);

// The list as drawn under one look (keep 1 or 2): models of show kind 0 stay, the other
// look's alternates lose their asset in a copy made in scratch, so indexes still hold. The
// list itself when nothing is dropped; the list may be scratch itself.
const std::vector<PlacedModelView>& withoutShowKind(const std::vector<PlacedModelView>& models, uint8_t keep,
                                                    std::vector<PlacedModelView>& scratch);

} // namespace qv
