#include "app/startup/command_line.h"

#include "app/startup/host_setup.h"

#include <gtest/gtest.h>

using qv::CommandLineOptions;
using qv::HostSetup;
using qv::SplashOptions;

namespace {

CommandLineOptions readAll(std::vector<std::string> words, HostSetup& setup)
{
    words.insert(words.begin(), "quillore");
    CommandLineOptions options;
    qv::readCommandLine(words, setup, options);
    return options;
}

} // namespace

TEST(CommandLineTest, ReadsMainsOptions)
{
    const struct {
        std::vector<std::string> words;
        std::string image;
        bool tty;
        bool fields;
        std::string gpuTrace;
        uint16_t port;
        bool debugWait;
    } cases[] = {
        {{}, "", false, false, "", 0, false},
        {{"--image", "discs/Démo.cue"}, "discs/Démo.cue", false, false, "", 0, false},
        {{"--tty", "--fields"}, "", true, true, "", 0, false},
        {{"--record-gpu", "gpu.trace"}, "", false, false, "gpu.trace", 0, false},
        {{"--debug", "--tty"}, "", true, false, "", 4711, false},
        {{"--debug"}, "", false, false, "", 4711, false},
        {{"--debug", "0x2000"}, "", false, false, "", 8192, false},
        {{"--debug", "010"}, "", false, false, "", 8, false},
        {{"--debug", "9000"}, "", false, false, "", 9000, false},
        {{"--debug", "port", "--tty"}, "", true, false, "", 0, false},
        {{"--debug", "65536"}, "", false, false, "", 0, false},
        {{"--debug", "70000"}, "", false, false, "", 70000 & 0xFFFF, false},
        {{"--debug-wait"}, "", false, false, "", 0, true},
        {{"--no-splash", "--splash", "s.png", "--tty"}, "", true, false, "", 0, false},
    };
    for (const auto& c : cases) {
        HostSetup setup;
        const CommandLineOptions options = readAll(c.words, setup);
        std::string line;
        for (const std::string& word : c.words)
            line += word + " ";
        EXPECT_EQ(options.imagePath, c.image) << line;
        EXPECT_EQ(options.ttyEcho, c.tty) << line;
        EXPECT_EQ(options.fields, c.fields) << line;
        EXPECT_EQ(options.gpuTracePath, c.gpuTrace) << line;
        EXPECT_EQ(options.debugPort, c.port) << line;
        EXPECT_EQ(options.debugWait, c.debugWait) << line;
        EXPECT_EQ(setup.optionRefusal, "") << line;
    }
}

TEST(CommandLineTest, HandsTheHostSetupItsOwnOptionsFirst)
{
    HostSetup setup;
    const CommandLineOptions options = readAll(
        {"--settings", "--tty", "--window", "640", "480", "--image", "a.cue", "--profile", "night"}, setup);
    // "--tty" is the settings file's name here, not the echo switch.
    EXPECT_EQ(setup.settingsPath, "--tty");
    EXPECT_FALSE(options.ttyEcho);
    EXPECT_EQ(setup.display.commandWidth, 640);
    EXPECT_EQ(setup.display.commandHeight, 480);
    EXPECT_EQ(options.imagePath, "a.cue");
    EXPECT_EQ(setup.profileName, "night");
}

// Each refusal is a sentence, the first one kept; an unknown option's has the usage line under it.
TEST(CommandLineTest, RefusesUnknownOptionsAndMissingOrBadValues)
{
    const std::string usage = std::string("\n") + qv::kUsageLine;
    const struct {
        std::vector<std::string> words;
        std::string refusal;
    } cases[] = {
        {{"--tty", "--image"}, "--image needs a value after it"},
        {{"--record-gpu"}, "--record-gpu needs a value after it"},
        {{"--settings"}, "--settings needs a value after it"},
        {{"--hold"}, "--hold needs a value after it"},
        {{"--tty", "--window", "1280"}, "--window needs a width and a height after it"},
        {{"--window", "640", "tall"},
         "--window 640 tall is not a window size: a width and a height in whole pixels, each at least 1"},
        {{"--TTY"}, "unknown option '--TTY'" + usage},
        {{"--ttyx", "--fields=1"}, "unknown option '--ttyx'" + usage},
        {{"game.cue"}, "unknown option 'game.cue'" + usage},
        {{"--press", "jump", "-x"}, "unknown button 'jump'"},
    };
    for (const auto& c : cases) {
        HostSetup setup;
        readAll(c.words, setup);
        EXPECT_EQ(setup.optionRefusal, c.refusal) << c.words[0];
    }
}

TEST(CommandLineTest, KeepsTheArgumentsAsGiven)
{
    const char* argv[] = {"quillore", "--image", "Straße.cue"};
    EXPECT_EQ(qv::utf8Arguments(3, argv), (std::vector<std::string>{"quillore", "--image", "Straße.cue"}));
}

TEST(CommandLineTest, ReadsTheSplashOptions)
{
    const struct {
        std::vector<std::string> words;
        bool debugging;
        bool show;
        std::string path;
    } cases[] = {
        {{}, false, true, ""},
        {{"--no-splash"}, false, false, ""},
        {{"--splash", "art/s.png"}, false, true, "art/s.png"},
        {{"--splash"}, false, true, ""},
        {{"--debug"}, true, false, ""},
        {{"--debug-wait", "--splash", "s.png"}, true, false, "s.png"},
        // "--splash" takes the next word whatever it is.
        {{"--no-splash", "--splash", "--debug"}, false, false, "--debug"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.words;
        args.insert(args.begin(), "quillore");
        const SplashOptions splash = qv::readSplashOptions(args);
        EXPECT_EQ(splash.debugging, c.debugging) << args.size();
        EXPECT_EQ(splash.showSplash, c.show) << args.size();
        EXPECT_EQ(splash.picture, c.path) << args.size();
    }
    // The program's own name is never an option.
    EXPECT_TRUE(qv::readSplashOptions({"--no-splash"}).showSplash);
}

TEST(CommandLineTest, CommandLinePressesLastTwelveFramesAndHoldsNeverEnd)
{
    HostSetup setup;
    CommandLineOptions options;
    readCommandLine({"quillore", "--press", "cross@300", "--hold", "start", "--press", "jump@5", "--tty", "--hold",
                     "l1,r1@0x10", "--press"},
                    setup, options);
    EXPECT_EQ(setup.optionRefusal, "unknown button 'jump'") << "the first refusal; the last --press's is not kept";
    ASSERT_EQ(setup.scriptedPresses.size(), 3u);
    EXPECT_EQ(setup.scriptedPresses[0].buttons, 0x4000);
    EXPECT_EQ(setup.scriptedPresses[0].firstFrame, 300u);
    EXPECT_EQ(setup.scriptedPresses[0].lastFrame, 312u);
    EXPECT_EQ(setup.scriptedPresses[1].buttons, 0x0008);
    EXPECT_EQ(setup.scriptedPresses[1].firstFrame, 0u);
    EXPECT_EQ(setup.scriptedPresses[1].lastFrame, qv::ScriptedPress::never);
    EXPECT_EQ(setup.scriptedPresses[2].buttons, 0x0C00);
    EXPECT_EQ(setup.scriptedPresses[2].firstFrame, 16u);
    // The unknown button's option still took its value: "--tty" after it was main's.
    EXPECT_TRUE(options.ttyEcho);
}
