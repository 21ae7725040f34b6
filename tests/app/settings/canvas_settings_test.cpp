#include "app/settings/canvas_settings.h"

#include "app/settings/graphics_settings.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CanvasSettingsTest, ScalingIsTheSettingAsWrittenAndIntegerWhenAbsent)
{
    GraphicsSettings settings;
    const CanvasSettings options(settings);
    EXPECT_EQ(options.scaling(), "integer");
    settings.set("display.scaling", " Fill ", SettingSource::MainFile);
    EXPECT_EQ(options.scaling(), " Fill ") << "read anew at each ask, untrimmed";
}

} // namespace
} // namespace qv
