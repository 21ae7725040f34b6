#pragma once

// The recordings as start-up and the host keys reach them: the input history and replay and
// the performance record, held by the host setup, and the traces with the scene trace writer.

#include <cstdint>
#include <string>

#include "render/capture/scene_trace_writer.h"

namespace qv {

class HostSetup;
class System;
class TitleProfile;

// The input recording or replay, the performance record and the scene trace.
class Recordings {
public:
    virtual ~Recordings() = default;
    virtual bool open(System&, const std::string& /*profile*/, const std::string& /*imagePath*/, bool /*debugging*/,
                      std::string& /*reason*/)
    {
        return true;
    }
    // The trace command (F6 and the debugger's): empty toggles, "?" asks, "stop" stops, a
    // path starts there or stops the running trace.
    virtual bool traceCommand(const std::string&, std::string& answer)
    {
        answer = "this build has no trace command";
        return false;
    }
    // Start-up's "--record-gpu": a trace started at the path on the machine.
    virtual bool startTrace(System&, const std::string& /*path*/, std::string& answer)
    {
        answer = "this build has no trace command";
        return false;
    }
    // The scene trace the host world writes the title's world answers into; none in a host
    // without traces.
    virtual SceneTraceWriter* sceneTraceWriter() { return nullptr; }
    virtual void mark(uint64_t /*frame*/) {}
};

class HostRecordings : public Recordings {
public:
    // The profile gives the release a GPU trace names; it is read only once a trace starts.
    HostRecordings(HostSetup& setup, const TitleProfile& profile) : setup_(setup), profile_(profile) {}

    bool open(System& console, const std::string& profile, const std::string& imagePath, bool debugging,
              std::string& reason) override;
    bool traceCommand(const std::string& argument, std::string& answer) override;
    bool startTrace(System& machine, const std::string& path, std::string& answer) override;
    SceneTraceWriter* sceneTraceWriter() override { return &sceneTrace_; }
    void mark(uint64_t frame) override;

    const SceneTraceWriter& sceneTrace() const { return sceneTrace_; }

private:
    HostSetup& setup_;
    const TitleProfile& profile_;
    SceneTraceWriter sceneTrace_;
};

// F2: the picture on screen to rshot_fNNNNNN.bmp in the program's folder, its answer printed, and the frame
// marked in the input history.
void screenshotKey(HostSetup& setup);

// The build's name in recordings and the performance record.
extern const char kHostBuildName[];

} // namespace qv
