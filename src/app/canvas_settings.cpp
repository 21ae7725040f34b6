#include "app/canvas_settings.h"

#include "app/graphics_settings.h"
#include "app/settings_keys.h"

namespace qv {

std::string CanvasSettings::scaling() const
{
    return settings.getString(setting::displayScaling);
}

} // namespace qv
