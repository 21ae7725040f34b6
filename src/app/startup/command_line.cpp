#include "app/startup/command_line.h"

#include "app/startup/host_setup.h"

#include <cstdlib>

namespace qv {

const char kUsageLine[] =
    "usage: quillore [--image PATH] [--user-dir DIR] [--settings FILE] [--memcard PATH] [--mode NAME] "
    "[--renderer NAME] [--profile NAME] [--window W H] [--scale N] [--fullscreen [borderless|exclusive]] "
    "[--no-splash | --splash FILE] [--fields] [--tty] [--press BUTTON[@FRAME]] [--hold BUTTON[@FRAME]] "
    "[--record-input FILE] [--replay-input FILE] [--input-history] [--record-gpu PATH] [--debug [PORT]] "
    "[--debug-wait]";

std::vector<std::string> utf8Arguments(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

namespace {

// "--debug"'s optional number: any base the C library reads (0x hexadecimal, leading-0
// octal); a word that is not a number gives 0. Only the low 16 bits are a port.
uint16_t readPort(const std::string& text)
{
    return static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 0) & 0xFFFF);
}

} // namespace

void readCommandLine(const std::vector<std::string>& args, HostSetup& setup, CommandLineOptions& options)
{
    size_t index = 1;
    while (index < args.size()) {
        const int used = setup.takeOption(args, index);
        if (used > 0) {
            index += static_cast<size_t>(used);
            continue;
        }
        const std::string& option = args[index];
        const bool hasValue = index + 1 < args.size();
        const bool valued = option == "--image" || option == "--record-gpu" || option == "--splash";
        if (valued && !hasValue) {
            setup.refuseOption(option + " needs a value after it");
        } else if (option == "--image") {
            options.imagePath = args[++index];
        } else if (option == "--tty") {
            options.ttyEcho = true;
        } else if (option == "--record-gpu") {
            options.gpuTracePath = args[++index];
        } else if (option == "--splash" || option == "--no-splash") {
            index += option == "--splash" ? 1 : 0; // the splash options, read on their own
        } else if (option == "--fields") {
            options.fields = true;
        } else if (option == "--debug") {
            if (hasValue && !args[index + 1].starts_with("-"))
                options.debugPort = readPort(args[++index]);
            else
                options.debugPort = defaultDebugPort;
        } else if (option == "--debug-wait") {
            options.debugWait = true;
        } else {
            setup.refuseOption("unknown option '" + option + "'\n" + kUsageLine);
        }
        ++index;
    }
}

SplashOptions readSplashOptions(const std::vector<std::string>& args)
{
    SplashOptions splash;
    for (size_t index = 1; index < args.size(); ++index) {
        const std::string& option = args[index];
        if (option == "--debug" || option == "--debug-wait")
            splash.debugging = true;
        else if (option == "--no-splash")
            splash.showSplash = false;
        else if (option == "--splash" && index + 1 < args.size())
            splash.picture = args[++index];
    }
    if (splash.debugging)
        splash.showSplash = false;
    return splash;
}

} // namespace qv
