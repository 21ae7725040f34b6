// The commands the server only forwards to the host program: its renderer, screenshots,
// unresolved dispatch report, settings, recorder and input devices.

#include "app/debug/debug_server.h"

#include <cinttypes>

#include "app/debug/client_path.h"
#include "app/debug/debug_words.h"
#include "app/recordings/trace_files.h"
#include "console/system.h"
#include "render/reports/info_files.h"

namespace qv {

namespace {

// The host's answer as the reply: its text as output on success, else as the error.
bool forward(const DebugHost::CommandCallback& callback, const std::string& args, std::string& out, std::string& err)
{
    std::string text;
    const bool done = callback(args, &text);
    (done ? out : err) += text;
    return done;
}

// The files a `renderer info` topic is to write, under the rules of every path a client
// names: each inside the program's folder, and new or this run's own; a folder made by this
// run. False with the refusal, before the renderer is asked. The files to take as this
// run's once the renderer has answered are given back.
bool claimInfoFiles(RunFiles& files, const InfoTopicFiles& topic, std::vector<std::string>& written, std::string& err)
{
    if (topic.path.empty()) {
        err = "renderer info " + topic.topic + (topic.folder ? " DIR" : " FILE") + ": no file was named";
        return false;
    }
    if (topic.folder)
        return checkClientPath(topic.path, err) && files.claimFolder(topic.path, err);
    for (const std::string& file : topic.files)
        if (!checkClientPath(file, err) || !files.mayWrite(file, err))
            return false;
    written = topic.files;
    return true;
}

} // namespace

// A path a client names for a new trace: allowed by the path rule, and its four files made
// new or this run's own. A path while a trace runs only stops it.
bool DebugServer::startsClientTrace(const std::string& path, std::string& err)
{
    if (!checkClientPath(path, err))
        return false;
    if (!system || system->gpu.trace())
        return true;
    return claimTraceFiles(writtenFiles, path, err);
}

bool DebugServer::cmdHost(const std::vector<std::string>& words, std::string& out, std::string& err)
{
    const std::string& word = words[0];
    const std::string args = joinWords(words, 1);
    if (word == "renderer") {
        if (!host.renderer) {
            err = "this host has no presentation (headless)";
            return true;
        }
        // A topic that writes is let through only with paths the rules allow, for whichever
        // backend answers it.
        std::vector<std::string> written;
        if (const std::optional<std::string> topic = rendererInfoTopic(args))
            if (const std::optional<InfoTopicFiles> files = infoTopicFiles(*topic))
                if (!claimInfoFiles(writtenFiles, *files, written, err))
                    return true;
        std::string text;
        const bool answered = host.renderer(args, &text);
        for (const std::string& file : written)
            writtenFiles.adopt(file);
        if (!answered) {
            err = text;
            return true;
        }
        if (paused && system && args.rfind("info", 0) == 0 && system->gpu.publishedDraws.empty())
            appendLine(out,
                       "note: frame %" PRIu64 " drew nothing (the game draws on alternate vsyncs); lines made each "
                       "frame describe frame %" PRIu64 ", the last that drew, or nothing - `step` once to read a "
                       "frame that drew",
                       frameNumber(), lastDrawnFrame);
        out += text;
        if (!out.empty() && out.back() != '\n')
            out += '\n';
    } else if (word == "shot") {
        if (!host.shot) {
            err = "this host has no presentation (headless)";
        } else if (words.size() < 2) {
            err = "shot [window] PATH.bmp|PATH.png";
        } else if (const std::string path = joinWords(words, words[1] == "window" ? 2 : 1);
                   checkClientPath(path, err) && writtenFiles.mayWrite(path, err)) {
            // The host writes the picture; a file there already is written over only when
            // this run made it.
            const bool wrote = forward(host.shot, args, out, err);
            writtenFiles.adopt(path);
            if (wrote)
                out += '\n';
        }
    } else if (word == "unresolved" || word == "dispatch") {
        if (!host.unresolved)
            err = "the interpreter lifts nothing, so it has no unresolved dispatch targets";
        else
            host.unresolved(out);
    } else if (word == "settings") {
        if (!host.settings)
            err = "this host has no graphics settings (headless)";
        else
            forward(host.settings, args, out, err);
    } else if (word == "trace") {
        if (!host.trace)
            err = "this host has no recorder";
        else if (args.empty() || args == "stop" || args == "?" || startsClientTrace(args, err))
            forward(host.trace, args, out, err);
    } else if (word == "input") {
        if (!host.input)
            err = "this host has no keyboard or gamepad (headless)";
        else
            forward(host.input, args, out, err);
    } else {
        return false;
    }
    return true;
}

} // namespace qv
