#pragma once

// The host setup's side that every Direct3D renderer is given as it is made, and asks when it
// sets up its targets: the options the settings in force give for its output, and the
// settings it also reads by themselves.

#include "world/render_settings/renderer_options.h"

#include <cstdint>
#include <string>

namespace qv {

struct TargetAsk {
    uint32_t fitHeight = 1;       // the height the picture should fill
    uint32_t consoleHeight = 240; // the console picture's lines
    uint32_t deviceMaxMsaa = 1;   // the most samples the device offers for the scene's targets
    uint64_t budgetBytes = 0;     // the most bytes the scene targets may take
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
};

// Where the settings ask for DLSS: in the mode in force, only in another mode's settings
// (which counts on an NVIDIA adapter only), or nowhere.
enum class DlssWish : uint8_t { InForce, InAnotherMode, None };

class RendererHost {
public:
    virtual ~RendererHost() = default;
    // The options for that output; message, when given, gets the sentence of a limit that
    // changed them, or is left empty.
    virtual RendererOptions readOptions(const TargetAsk& ask, std::string* message) const = 0;
    virtual bool wantsRayReconstruction() const = 0;
    virtual DlssWish dlssWish() const = 0;
    // 0 off, 1 on, 2 boost; known, when given, tells whether the word was one of those.
    virtual int32_t reflexSetting(bool* known) const = 0;
};

} // namespace qv
