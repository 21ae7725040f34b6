#include "app/settings/renderer_settings_source.h"

#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_settings.h"

namespace qv {

RendererOptions RendererSettingsSource::readOptions(const TargetAsk& ask, std::string* message) const
{
    return readRendererSettings(&settings, ask.fitHeight, ask.consoleHeight, ask.deviceMaxMsaa, message,
                                ask.budgetBytes, ask.outputWidth, ask.outputHeight);
}

bool RendererSettingsSource::wantsRayReconstruction() const
{
    return qv::wantsRayReconstruction(&settings);
}

DlssWish RendererSettingsSource::dlssWish() const
{
    if (upscalerWantsDlss(&settings))
        return DlssWish::InForce;
    if (settings.modeInForce.empty())
        return DlssWish::None;
    for (const char* mode : {"console", "modern", "advanced"}) {
        GraphicsSettings inMode;
        if (settings.readWithMode(mode, inMode) && upscalerWantsDlss(&inMode))
            return DlssWish::InAnotherMode;
    }
    return DlssWish::None;
}

int32_t RendererSettingsSource::reflexSetting(bool* known) const
{
    return readReflexSetting(&settings, known);
}

} // namespace qv
