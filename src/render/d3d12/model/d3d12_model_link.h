#pragma once
// What the renderer asks of the model pass that draws the modern world's models: it works
// off the packages handed over at each frame's end, says whether it is still preparing, and
// gives its lines of the renderer report. The pass implements it; without one the renderer
// keeps the packages queued and reports no models.

#include "render/renderer.h"

#include <string>

namespace qv {

class D3D12ModelLink {
public:
    virtual ~D3D12ModelLink() = default;
    // Uploads what is queued and takes in the packages loaded elsewhere; both lists are the
    // renderer's and the pass empties what it took.
    virtual void workOff(ModelPackageList& toUpload, ModelPackageList& loaded) = 0;
    // true, with the reason when asked, while the pass is still preparing.
    virtual bool busy(std::string* reason) = 0;
    virtual std::string report() const = 0;
};

} // namespace qv
