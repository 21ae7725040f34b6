// The server made and given its machine, and a command line cut into words and run: help,
// the built-in groups in their order, then the host's own commands.

#include "app/debug/debug_server.h"

#include <cstdio>

#include "app/debug/client_path.h"
#include "app/debug/debug_words.h"
#include "console/system.h"
#include "cpu/gte_flag_tally.h"

#include <filesystem>

namespace qv {

namespace {

// The files a host command writes where its client names them: `perf save PATH`, and the
// stage.txt of `stage export DIR`.
std::vector<std::string> hostCommandFiles(const std::vector<std::string>& words)
{
    if (words.size() < 3)
        return {};
    const std::string named = joinWords(words, 2);
    if (words[0] == "perf" && words[1] == "save")
        return {named};
    if (words[0] == "stage" && words[1] == "export")
        return {(std::filesystem::path(named) / "stage.txt").string()};
    return {};
}

} // namespace

DebugServer::DebugServer(std::unique_ptr<plat::Sockets> sockets) : link_(std::move(sockets), *this)
{
    host.engine = "interp";
}

DebugServer::~DebugServer() = default;

uint64_t DebugServer::frameNumber() const
{
    if (host.frame)
        return host.frame();
    return system ? system->frameCounter : 0;
}

void DebugServer::attach(System* machine, DebugHost debugHost)
{
    system = machine;
    host = std::move(debugHost);
    if (!host.engine)
        host.engine = "interp";
}

bool DebugServer::hostCommand(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    for (const DebugHost::Command& command : host.commands) {
        if (command.name != words[0])
            continue;
        // A file the command writes is let through only with a path the rules allow, new or
        // this run's own.
        const std::vector<std::string> files = hostCommandFiles(words);
        for (const std::string& file : files)
            if (!checkClientPath(file, err) || !writtenFiles.mayWrite(file, err))
                return true;
        std::string text;
        const bool answered = command.handler(joinWords(words, 1), &text);
        for (const std::string& file : files)
            writtenFiles.adopt(file);
        if (answered) {
            out = text;
            if (!out.empty() && out.back() != '\n')
                out += '\n';
        } else {
            err = text;
        }
        return true;
    }
    return false;
}

void DebugServer::handleLine(Client& client, const std::string& line)
{
    const std::vector<std::string> words = splitCommandWords(line);
    if (words.empty()) {
        link_.sendReply(client, {}, true, {});
        return;
    }
    // A quit needs no renderer: it is not held up by a picture the device is still drawing.
    if (host.beforeCommand && words[0] != "quit")
        host.beforeCommand();
    std::string out;
    std::string err;
    bool deferred = false;
    if (words[0] == "help" || words[0] == "?") {
        out = helpText();
    } else if (!cmdRun(words, out, err, client, deferred) && !cmdMachine(words, out, err) &&
               !cmdDevices(words, out, err) && !cmdPad(words, out, err) && !cmdScene(words, out, err) &&
               !hostCommand(words, out, err)) {
        err = "unknown command '" + words[0] + "' (help lists them)";
    }
    if (!deferred)
        link_.sendReply(client, out, err.empty(), err);
}

bool DebugServer::cmdDevices(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    return cmdHost(words, out, err) || cmdGpu(words, out, err) || cmdDeviceReports(words, out, err);
}

std::string DebugServer::helpText() const
{
    std::string text;
    if (!host.commands.empty()) {
        text += "this host's own commands\n";
        for (const DebugHost::Command& command : host.commands) {
            char line[400];
            std::snprintf(line, sizeof line, "  %-22s %s", command.name.c_str(), command.help.c_str());
            text += line;
            text += '\n';
        }
    }
    return text + builtInHelp();
}

} // namespace qv
