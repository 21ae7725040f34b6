#include "render/d3d12/model/d3d12_model_notes.h"

#include <algorithm>

namespace qv {

void ModelNotes::noteOnce(const std::string& text)
{
    if (std::find(texts_.begin(), texts_.end(), text) == texts_.end())
        texts_.push_back(text);
}

} // namespace qv
