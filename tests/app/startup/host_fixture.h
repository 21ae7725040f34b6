#pragma once

// A host setup over a settings file in a fresh folder, with four fake backends.

#include "app/startup/host_setup.h"
#include "render/renderer.h"

#include "fake_renderer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace qv::test {

struct BackendPlan {
    std::set<std::string> supports;
    std::string refusal;
};

class HostFixture {
public:
    TempFolder folder;
    HostSetup host;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::vector<std::string> recalls;
    std::map<std::string, BackendPlan> plans{
        {"classic", {}},
        {"canvas", {}},
        {"d3d11", {{"stage", "wide", "hud", "render-scale", "modern-light"}, {}}},
        {"d3d12", {{"stage", "wide", "hud", "render-scale", "modern-light", "advanced-mode"}, {}}},
    };

    explicit HostFixture(const std::string& settingsText)
    {
        host.settingsPath = folder.write("settings.ini", settingsText);
        host.hooks.recall = [this](const char* reason) { recalls.push_back(reason); };
        host.hooks.makeRenderers = [this](HostSetup&) {
            std::vector<std::unique_ptr<IRenderer>> made;
            for (const char* name : {"classic", "canvas", "d3d11", "d3d12"}) {
                const BackendPlan& plan = plans[name];
                made.push_back(std::make_unique<FakeRenderer>(name, log, plan.supports, plan.refusal));
            }
            return made;
        };
    }

    // Reads the settings and starts the renderers; what they print.
    std::string start()
    {
        testing::internal::CaptureStdout();
        std::string reason;
        EXPECT_TRUE(host.readSettings(reason)) << reason;
        EXPECT_TRUE(host.startRenderers(nullptr, nullptr, reason)) << reason;
        return testing::internal::GetCapturedStdout();
    }

    std::string current() { return host.presentation.current()->name(); }

    // Runs an operation and gives back what it printed.
    template <typename F>
    std::string printed(F&& operation)
    {
        testing::internal::CaptureStdout();
        operation();
        return testing::internal::GetCapturedStdout();
    }
};

} // namespace qv::test
