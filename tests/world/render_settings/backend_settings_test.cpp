#include "world/render_settings/backend_settings.h"

#include "world/render_settings/map_settings.h"
#include "world/render_settings/render_setting_keys.h"

#include <gtest/gtest.h>

#include <map>

namespace qv {
namespace {

TEST(BackendSettingsTest, TypedReadsGiveTheKeysDefaultWhereTheStoreHasNoAnswer)
{
    struct Case {
        const char* stored; // null: the key is absent
        bool executor;
    };
    const Case cases[] = {{nullptr, true}, {"off", false},  {"No", false}, {"0", false},
                          {"YES", true},   {"maybe", true}, {"", true}};
    for (const Case& c : cases) {
        test::MapSettings settings;
        if (c.stored)
            settings.values[setting::rendererExecutor.name] = c.stored;
        EXPECT_EQ(settings.yesNo(setting::rendererExecutor), c.executor) << (c.stored ? c.stored : "absent");
    }

    test::MapSettings settings;
    EXPECT_EQ(settings.text(setting::rendererAdapter), "performance");
    settings.values["renderer.adapter"] = "";
    EXPECT_EQ(settings.text(setting::rendererAdapter), "");
}

} // namespace
} // namespace qv
