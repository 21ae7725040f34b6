#include "app/settings/renderer_settings_source.h"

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

int32_t RendererSettingsSource::reflexSetting(bool* known) const
{
    return readReflexSetting(&settings, known);
}

} // namespace qv
