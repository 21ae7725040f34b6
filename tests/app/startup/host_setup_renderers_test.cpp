#include "app/startup/host_setup.h"

#include "app/startup/host_fixture.h"
#include "app/startup/registry_catalogue.h"
#include "core/title_module.h"
#include "platform/gfx/d3d12_entry.h"
#include "render/d3d12/device/d3d12_device_maker.h"
#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/vendor_links/d3d12_streamline_link.h"

#include <gtest/gtest.h>

using qv::D3D12DeviceMaker;
using qv::D3D12ExecutorSeat;
using qv::D3D12Gpu;
using qv::StreamlineLink;
using qv::test::CallLog;
using qv::test::FakeRenderer;
using qv::test::HostFixture;

namespace {

// Only the lines the renderer choice prints, not the settings' own start-up lines.
std::string withoutSettingsLines(const std::string& text)
{
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at + 1);
        if (!line.starts_with("settings "))
            kept += line;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return kept;
}

} // namespace

TEST(HostSetupRendererTest, Direct3D12ThatCannotStartFallsBackToDirect3D11Once)
{
    HostFixture f("[renderer]\nbackend = d3d12\n");
    f.plans["d3d12"].refusal = "the adapter has no feature level 12";
    EXPECT_EQ(withoutSettingsLines(f.start()),
              "renderer d3d12: d3d12 could not start: the adapter has no feature level 12; using d3d11, and the modern "
              "mode in place of the advanced\n"
              "renderers: classic, canvas, d3d11; starting on d3d11\n");
    EXPECT_EQ(f.current(), "d3d11");
    EXPECT_EQ(f.host.d3d12Refusal, "d3d12 could not start: the adapter has no feature level 12");
    EXPECT_EQ(f.host.settings.backendName, "d3d11");
    EXPECT_EQ(f.host.settings.backendCaps, (std::set<std::string>{"modern-light", "render-scale"}));
    // Lazy starts: canvas was never chosen, so it never opened a device.
    for (const std::string& call : *f.log)
        EXPECT_NE(call, "canvas start");

    // A later reading does not try Direct3D 12 again and says nothing more of it.
    f.log->clear();
    std::string answer;
    const std::string out = f.printed([&] { EXPECT_TRUE(f.host.reloadSettings(answer)); });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(answer.starts_with("settings re-read from " + f.host.settingsPath)) << answer;
    EXPECT_TRUE(answer.ends_with("keys; renderer d3d11")) << answer;
    for (const std::string& call : *f.log)
        EXPECT_FALSE(call.starts_with("d3d12")) << call;
}

TEST(HostSetupRendererTest, TheChoiceWithoutASettingAndWithANameNotBuiltIn)
{
    {
        HostFixture f("");
        EXPECT_EQ(withoutSettingsLines(f.start()), "renderers: classic, canvas, d3d11, d3d12; starting on classic\n");
        EXPECT_EQ(f.current(), "classic");
    }
    {
        HostFixture f("[renderer]\nbackend = vulkan\n");
        EXPECT_EQ(withoutSettingsLines(f.start()),
                  "renderer 'vulkan' is not built into this player (have classic, canvas, d3d11, d3d12; known names: "
                  "classic, canvas, d3d11, d3d12, d3d9, vulkan); using classic\n"
                  "renderers: classic, canvas, d3d11, d3d12; starting on classic\n");
    }
    {
        HostFixture f("[renderer]\nbackend = canvas\n");
        f.plans["canvas"].refusal = "no window";
        EXPECT_EQ(withoutSettingsLines(f.start()), "renderer canvas could not start: no window; using classic\n"
                                                   "renderers: classic, d3d11, d3d12; starting on classic\n");
    }
}

TEST(HostSetupRendererTest, NoBackendAtAllFailsTheStart)
{
    HostFixture f("");
    for (auto& [name, plan] : f.plans)
        plan.refusal = "refused";
    std::string reason;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(f.host.readSettings(reason));
    EXPECT_FALSE(f.host.startRenderers(nullptr, nullptr, reason));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reason, "no backend could start: classic: refused; canvas: refused; d3d11: refused; d3d12: refused");
}

TEST(HostSetupRendererTest, F9StepsThroughTheSetAndHoldsTheChoice)
{
    HostFixture f("");
    f.plans["d3d11"].refusal = "no device";
    f.start();
    std::string reply;
    // d3d11 is first tried when the step reaches it, and leaves the set then.
    const std::pair<const char*, const char*> steps[] = {
        {"canvas", "classic, canvas, d3d11, d3d12"},
        {"d3d12", "classic, canvas, d3d12"},
        {"classic", "classic, canvas, d3d12"},
        {"canvas", "classic, canvas, d3d12"},
    };
    for (const auto& [name, have] : steps) {
        f.recalls.clear();
        f.printed([&] { EXPECT_TRUE(f.host.selectRenderer("next", reply)); });
        EXPECT_EQ(reply, std::string("renderer: ") + name + "  (have " + have + ")");
        EXPECT_EQ(f.host.rendererOverride, name);
        EXPECT_EQ(f.host.settings.backendName, name);
        ASSERT_FALSE(f.recalls.empty());
        EXPECT_EQ(f.recalls.front(), "a change of backend");
    }
    // A reading of the settings keeps the held choice over renderer.backend.
    std::string answer;
    f.printed([&] { f.host.reloadSettings(answer); });
    EXPECT_EQ(f.current(), "canvas");
}

TEST(HostSetupRendererTest, TheCatalogueIsLentToTheRendererInForceAloneAndFollowsF9)
{
    HostFixture f("[renderer]\nbackend = d3d11\n");
    f.host.catalogue = std::make_unique<qv::RegistryCatalogue>(qv::ModelRegistry{}, nullptr);
    qv::ModelCatalogue* catalogue = f.host.catalogue.get();
    const qv::ModelPackageViews* views = f.host.catalogue.get();
    f.start();
    // The catalogue and its package views go together.
    const auto lentTo = [&] {
        std::string names;
        for (auto& renderer : f.host.presentation.renderers) {
            const FakeRenderer& fake = static_cast<FakeRenderer&>(*renderer);
            EXPECT_EQ(fake.lent == catalogue, fake.lentViews == views) << renderer->name();
            if (fake.lent == catalogue)
                names += std::string(names.empty() ? "" : " ") + renderer->name();
        }
        return names;
    };
    EXPECT_EQ(lentTo(), "d3d11");
    std::string reply;
    f.printed([&] { EXPECT_TRUE(f.host.selectRenderer("next", reply)); });
    EXPECT_EQ(f.current(), "d3d12");
    EXPECT_EQ(lentTo(), "d3d12");
    f.printed([&] { EXPECT_TRUE(f.host.selectRenderer("classic", reply)); });
    EXPECT_EQ(lentTo(), "classic") << "a renderer that draws no models keeps it unused";
    // Reading the settings again keeps the lend where the choice is.
    std::string answer;
    f.printed([&] { f.host.reloadSettings(answer); });
    EXPECT_EQ(lentTo(), "classic");
}

TEST(HostSetupRendererTest, NextWithOneBackendLeftChangesNothing)
{
    HostFixture f("");
    for (const char* name : {"canvas", "d3d11", "d3d12"})
        f.plans[name].refusal = "refused";
    f.start();
    std::string reply;
    f.printed([&] { EXPECT_TRUE(f.host.selectRenderer("next", reply)); });
    EXPECT_EQ(reply, "renderer: classic  (have classic)");
}

TEST(HostSetupRendererTest, InfoAsksTheBackendAndChangesNothing)
{
    HostFixture f("");
    f.start();
    f.log->clear();
    std::string reply;
    EXPECT_TRUE(f.host.selectRenderer("info", reply));
    EXPECT_EQ(reply, "classic info\n");
    EXPECT_TRUE(f.host.selectRenderer("info batches 0 10", reply));
    EXPECT_EQ(*f.log, (CallLog{"classic info ''", "classic info 'batches 0 10'"}));
    EXPECT_EQ(f.host.rendererOverride, "");
    EXPECT_EQ(f.current(), "classic");
}

TEST(HostSetupRendererTest, ANameMustMatchExactly)
{
    HostFixture f("");
    f.start();
    std::string reply;
    EXPECT_FALSE(f.host.selectRenderer("D3D11", reply));
    EXPECT_EQ(reply, "no renderer named 'D3D11'; have classic, canvas, d3d11, d3d12");
    EXPECT_EQ(f.host.rendererOverride, "");
    f.printed([&] { EXPECT_TRUE(f.host.selectRenderer("d3d11", reply)); });
    EXPECT_EQ(f.current(), "d3d11");
    EXPECT_EQ(f.host.rendererOverride, "d3d11");
}

TEST(HostSetupRendererTest, AChangeOfModeDropsTheHeldBackend)
{
    HostFixture f("[settings]\nmode = modern\n[renderer]\nbackend = d3d11\n");
    f.host.rendererOverride = "canvas";
    f.start();
    EXPECT_EQ(f.current(), "canvas");
    std::string text;
    f.printed([&] { EXPECT_TRUE(f.host.changeMode("console", text)); });
    // The console mode's preset names the canvas backend; the held name is gone either way.
    EXPECT_TRUE(text.ends_with("\n--renderer canvas no longer holds the backend: the mode's own is in force")) << text;
    EXPECT_EQ(f.host.rendererOverride, "");
    text.clear();
    f.printed([&] { EXPECT_TRUE(f.host.changeMode("modern", text)); });
    EXPECT_EQ(text.find("--renderer"), std::string::npos) << text;
    EXPECT_EQ(f.current(), "d3d11");
}

TEST(HostSetupRendererTest, TheWorldIsTheEnginesOnlyWithATitleThatDescribesIt)
{
    qv::TitleModule title;
    HostFixture f("[modern]\nworld = Modern\n");
    f.host.titleModule = &title;
    f.host.profile.describesWorld = true;
    f.start();
    const CallLog& log = *f.log;
    auto saw = [&](const std::string& call) { return std::find(log.begin(), log.end(), call) != log.end(); };
    EXPECT_TRUE(saw("d3d12 setModernWorld yes"));
    EXPECT_TRUE(saw("d3d12 setAdvancedStage yes"));
    EXPECT_TRUE(saw("classic setModernWorld no"));
    EXPECT_TRUE(saw("classic setAdvancedStage no"));
}

TEST(HostSetupRendererTest, ADirect3D12DeviceBelowTheFloorFallsBackToDirect3D11)
{
    // The Direct3D 12 backend's start makes its device on a card without enhanced barriers.
    D3D12ExecutorSeat seat;
    D3D12Gpu gpu;
    qv::plat::gfx::D3d12Entry entry;
    entry.config().enhancedBarriers = false;
    StreamlineLink streamline({});
    D3D12DeviceMaker maker(seat, gpu, entry, streamline);
    std::string refusal;
    ASSERT_FALSE(maker.createDevice(&refusal));
    EXPECT_EQ(refusal, "below the floor (docs/D3D12.md 3), without: enhanced barriers;");

    HostFixture f("[renderer]\nbackend = d3d12\n");
    f.plans["d3d12"].refusal = refusal;
    EXPECT_EQ(withoutSettingsLines(f.start()),
              "renderer d3d12: d3d12 could not start: below the floor (docs/D3D12.md 3), without: enhanced barriers;; "
              "using d3d11, and the modern mode in place of the advanced\n"
              "renderers: classic, canvas, d3d11; starting on d3d11\n");
    EXPECT_EQ(f.current(), "d3d11");
}
