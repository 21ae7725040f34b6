#include "app/startup/stage_command.h"

#include "app/disc_fixture.h"
#include "app/startup/host_setup.h"
#include "console/system.h"
#include "core/sky_record.h"
#include "core/title_module.h"
#include "render/reports/frame_report.h"
#include "world/stage/stage_frame.h"

#include "fake_renderer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace qv {
namespace {

// A backend whose last frame resolved the stage it is given (none: it resolves none).
class StageRenderer : public test::FakeRenderer {
public:
    using FakeRenderer::FakeRenderer;
    bool resolvedStage(StageFrame& stage, std::vector<ReportedModel>* models) override
    {
        if (!resolved)
            return false;
        stage = *resolved;
        if (models)
            *models = placed;
        return true;
    }
    std::optional<StageFrame> resolved;
    std::vector<ReportedModel> placed;
};

// A title that answers the course's sky and light.
class CourseTitle : public TitleModule {
public:
    bool skyDome(uint32_t, const Bus&, SkyRecord& out) override
    {
        out.name = "dusk";
        return true;
    }
    bool courseLight(const Bus&, TitleLight& out) override
    {
        out.direction[1] = 1.0f;
        out.direction[2] = 0.0f;
        out.colour[0] = 0.5f;
        return true;
    }
};

struct StageCommandFixture {
    test::TempFolder folder{"stage_command"};
    test::InFolder here{folder.root()};
    HostSetup setup;
    StageRenderer* renderer = nullptr;
    std::vector<std::string> recalls;

    StageCommandFixture()
    {
        auto made = std::make_unique<StageRenderer>("d3d11", std::make_shared<test::CallLog>());
        renderer = made.get();
        setup.presentation.add(std::move(made));
        setup.hooks.recall = [this](const char* reason) { recalls.push_back(reason); };
    }
    std::pair<bool, std::string> ask(const std::string& arguments)
    {
        std::string reply;
        const bool done = stageCommand(setup, arguments, reply);
        return {done, reply};
    }
};

TEST(StageCommandTest, TheBackendsStageAsItsReportOrAFolder)
{
    StageCommandFixture f;
    EXPECT_EQ(f.ask("export out"),
              (std::pair<bool, std::string>{false, "the d3d11 backend resolves no stage (docs/STAGE.md)"}));
    EXPECT_EQ(f.recalls, (std::vector<std::string>{"the stage command"}));

    f.renderer->resolved = StageFrame{};
    f.renderer->resolved->source = StageSource::gameFrame;
    const auto [reported, report] = f.ask("");
    EXPECT_TRUE(reported);
    EXPECT_NE(report.find("\n  models: none - nothing placed a model in this world\n"), std::string::npos) << report;
    // The models the backend's frame placed, which the stage record does not hold, are listed.
    ReportedModel car;
    car.name = "car";
    car.position = {700.0, 0.0, 12.5};
    car.scale = 16.0f;
    car.hasAsset = true;
    f.renderer->placed = {car};
    const std::string withCar = f.ask("").second;
    EXPECT_NE(withCar.find("\n  model: car at 700.0,0.0,12.5, 16.000 units a metre, level 0\n"), std::string::npos)
        << withCar;
    EXPECT_EQ(withCar.find("nothing placed a model"), std::string::npos) << withCar;
    const struct {
        const char* arguments;
        const char* reply;
    } refused[] = {
        {"export  \t ", "stage export DIR"},
        {"shout", "stage [export DIR]"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(f.ask(r.arguments), (std::pair<bool, std::string>{false, r.reply})) << r.arguments;
    // A client of the debug port writes inside the program's folder only.
    const auto [outside, why] = f.ask("export ../elsewhere");
    EXPECT_FALSE(outside);
    EXPECT_NE(why.find("'../elsewhere'"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(f.folder.root().parent_path() / "elsewhere"));

    const auto [exported, wrote] = f.ask("export  out/stage one \r");
    EXPECT_TRUE(exported) << wrote;
    EXPECT_EQ(wrote.rfind("wrote out/stage one/stage.txt\n", 0), 0u) << wrote;
    EXPECT_TRUE(f.folder.exists("out/stage one/stage.txt"));
    EXPECT_EQ(wrote.find("sky: the title's"), std::string::npos) << "no title to ask";

    // A game frame's export asks the title for what the backend left out.
    CourseTitle title;
    System machine;
    f.setup.titleModule = &title;
    f.setup.machine = &machine;
    const auto [filled, notes] = f.ask("export out/two");
    ASSERT_TRUE(filled) << notes;
    EXPECT_NE(notes.find("wrote out/two/stage.txt\nsky: the title's record, asked at the export\nsun: the title's "
                         "light, asked at the export\n"),
              std::string::npos)
        << notes;
    const std::string text = f.folder.read("out/two/stage.txt");
    EXPECT_NE(text.find("sky_name dusk\n"), std::string::npos) << text;
    EXPECT_NE(text.find("sun_world 0.0000000 1.0000000 0.0000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("sun_colour 0.500000 1.000000 1.000000\n"), std::string::npos) << text;
}

} // namespace
} // namespace qv
