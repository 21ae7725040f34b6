// The scene dump request: the next capture frame that draws is written to an OBJ file and
// a text file when it ends, with its reports on the host console.

#include "app/debug/client_path.h"
#include "app/debug/debug_scene.h"
#include "app/debug/debug_words.h"
#include "render/capture/scene_capture.h"
#include "render/frame/scene_dump.h"

namespace qv {

void requestSceneDump(const Words& words, SceneDumpRequest& request, SceneDumpState& state, const SceneCapture& capture,
                      uint64_t hostFrame, std::string& out, std::string& err)
{
    if (words.size() < 3) {
        err = "scene dump PATH";
        return;
    }
    const std::string path = joinWords(words, 2);
    if (!checkClientPath(path, err))
        return;
    request.path = path;
    request.frame = capture.captureFrame;
    // The frames the dump may land on print their summary line and write the movie frames
    // decoded so far, once each, into a store beside the dump.
    request.coverageFrom = request.movieFrom = capture.captureFrame;
    request.coverageTo = request.movieTo = capture.captureFrame + SceneDumpRequest::waitFrames + 1;
    // The store is made only when a movie frame is written into it.
    request.movieStore = path + ".movies";
    state.movies = true;
    appendLine(out,
               "the next frame that draws (capture frame %llu or later; host frame %llu now) will be written to %s and "
               "%s.txt when it ends; the report line and writer histogram print on the host console",
               (unsigned long long)capture.captureFrame, (unsigned long long)hostFrame, request.path.c_str(),
               request.path.c_str());
}

} // namespace qv
