#pragma once

// An options source that answers the options a test sets, and the Reflex mode the settings
// would ask: how a test hands a renderer its options without a settings file.

#include "world/render_settings/renderer_host.h"

#include <string>

namespace qv::test {

// The options a test sets, and the Reflex mode the settings would ask.
class SetOptions final : public RendererHost {
public:
    RendererOptions readOptions(const TargetAsk&, std::string* message) const override
    {
        if (message)
            message->clear();
        return options;
    }
    bool wantsRayReconstruction() const override { return false; }
    DlssWish dlssWish() const override { return DlssWish::None; }
    int32_t reflexSetting(bool*) const override { return reflexMode; }

    RendererOptions options;
    int32_t reflexMode = 0;
};

} // namespace qv::test
