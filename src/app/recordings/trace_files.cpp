#include "app/recordings/trace_files.h"

#include <cstdio>

#include "app/input/input_recorder.h"
#include "app/recordings/perf_record.h"
#include "app/recordings/run_files.h"
#include "render/capture/scene_trace_writer.h"

namespace qv {

bool claimTraceFiles(RunFiles& files, const std::string& path, std::string& reason)
{
    for (const std::string& file : {path, sceneTracePath(path), perfPathFor(path), inputPathFor(path)}) {
        std::FILE* made = files.open(file, reason);
        if (!made)
            return false;
        std::fclose(made);
    }
    return true;
}

} // namespace qv
