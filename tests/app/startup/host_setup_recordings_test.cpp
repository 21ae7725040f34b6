#include "app/startup/host_setup.h"

#include "app/startup/host_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using qv::test::HostFixture;

namespace qv {
namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void runFrames(InputRecorder& recorder, uint64_t first, uint64_t last)
{
    for (uint64_t frame = first; frame <= last; ++frame) {
        PadState pad;
        pad.buttons = frame >= 41 ? 0x0010 : 0;
        recorder.recordFrame(frame, pad, frame);
    }
}

TEST(HostSetupRecordingsTest, ATraceCarriesTheRecordsOnToItsOwnFilesAndEndsThem)
{
    const struct {
        bool history;
        bool perfWritable;
        const char* carried; // @ stands for the folder
        const char* stopped;
    } cases[] = {
        {true, true,
         "[perf] the performance kept, and from now on, to @/run.psxperf\n[input] history from boot to @/run.psxinput",
         "[perf] performance from the last 1 records to @/run.psxperf\n"
         "[input] @/run.psxinput: frames 0..42 from boot, 2 input changes, 0 marks"},
        {false, true,
         "[perf] the performance kept, and from now on, to @/run.psxperf\n[input] this trace carries no input: run "
         "with --debug or --input-history for that",
         "[perf] performance from the last 1 records to @/run.psxperf"},
        {true, false, "[perf] cannot write @/run.psxperf\n[input] history from boot to @/run.psxinput",
         "[input] @/run.psxinput: frames 0..42 from boot, 2 input changes, 0 marks"},
    };
    for (const auto& c : cases) {
        HostFixture f("");
        const std::string folder = f.folder.path("traces");
        std::filesystem::create_directories(folder);
        const auto named = [&](std::string text) {
            for (size_t at; (at = text.find("@/")) != std::string::npos;)
                text.replace(at, 1, folder);
            return text;
        };
        InputRecorder& recorder = f.host.inputRecorder;
        recorder.startTime = std::chrono::steady_clock::now();
        recorder.historyOn = c.history;
        f.host.perfRecord.writeEvent(3, 50.0, "the game began");
        runFrames(recorder, 0, 39);
        const std::string trace = folder + "/run.psxgpu";
        if (!c.perfWritable)
            std::filesystem::create_directories(folder + "/run.psxperf"); // a folder where the file would go
        EXPECT_EQ(f.host.carryRecordings(trace, 40), named(c.carried));
        runFrames(recorder, 40, 42);
        EXPECT_EQ(f.host.stopCarried(trace), named(c.stopped));

        EXPECT_EQ(f.host.perfRecord.status(),
                  "perf: 1 records kept (1 records), 0 presents and 1 events since the start; no recording open\n");
        if (c.perfWritable) {
            EXPECT_EQ(fileText(folder + "/run.psxperf"), "quav-perf 1\ne 3 50.000 the game began\n");
        }
        if (c.history) {
            const std::string input = fileText(folder + "/run.psxinput");
            EXPECT_NE(input.find("\ntrace_from 40\n"), std::string::npos);
            EXPECT_NE(input.find("\nh 0 0000000000000000\n"), std::string::npos) << "the history from boot";
            EXPECT_TRUE(input.ends_with("f 41 0010 80 80 80 80\nh 41 0000000000000029\nh 42 000000000000002A\n"
                                        "end 42\n"))
                << input;
        }
        // Stopped again, nothing is open.
        EXPECT_EQ(f.host.stopCarried(trace), "");
    }
}

} // namespace
} // namespace qv
