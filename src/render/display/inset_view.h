#pragma once

// The view of the depth just drawn, and the views kept by the world they drew, so that a
// later frame showing that world finds the view its depth was drawn with.

#include "render/display/frame_ledger.h"
#include "render/pass_prep/view_rows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// What the scene-depth pass reads its depth through; the pass is skipped until it is ready.
class DepthSource {
public:
    virtual bool depthReady() const = 0;

protected:
    ~DepthSource() = default;
};

class InsetView {
public:
    struct Kept {
        uint64_t world = 0;
        ViewRows rows{};
        uint32_t id = 0;
    };
    static constexpr size_t kKeptLimit = 8;

    explicit InsetView(const FrameLedger* ledger = nullptr) : ledger_(ledger) {}

    // Records the rows as the current view and keeps them under the ledger's current world;
    // an id of 0 names no view. A null label is empty.
    void set(const ViewRows& rows, const char* label, uint32_t id);

    const std::vector<Kept>& kept() const { return kept_; }
    const ViewRows& rows() const { return rows_; }
    const std::string& label() const { return label_; }
    uint32_t lastId() const { return lastId_; }
    uint64_t viewsSet() const { return viewsSet_; }
    uint64_t viewsWithId() const { return viewsWithId_; }

    const DepthSource* source = nullptr; // none: no scene-depth pass
    LedgerRect depthRect;                // console pixels, set by the frame code
    bool asked = false;                  // the frame wants a scene-depth pass
    bool doneThisFrame = false;          // cleared by the frame code

private:
    const FrameLedger* ledger_;
    std::vector<Kept> kept_; // oldest first
    ViewRows rows_{};
    std::string label_;
    uint32_t lastId_ = 0;
    uint64_t viewsSet_ = 0;
    uint64_t viewsWithId_ = 0;
};

} // namespace qv
