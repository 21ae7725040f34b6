#include "app/settings/canvas_settings.h"

#include "app/settings/graphics_settings.h"
#include "app/settings/settings_keys.h"

namespace qv {

std::string CanvasSettings::scaling() const
{
    return settings.getString(setting::displayScaling);
}

} // namespace qv
