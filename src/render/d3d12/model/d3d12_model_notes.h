#pragma once
// The model pass's problem texts: kept for the whole run, each text once, in the order
// they first came.

#include <string>
#include <vector>

namespace qv {

class ModelNotes {
public:
    void noteOnce(const std::string& text);
    const std::vector<std::string>& texts() const { return texts_; }

private:
    std::vector<std::string> texts_;
};

} // namespace qv
