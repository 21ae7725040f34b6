#pragma once

namespace qv {

class SceneResolve;

// Once a frame, after the frame's stage record is filled: gives both fog bands the
// configuration and the backend's composite capability, takes the stage record's band as
// the title band while the scene resolve takes bands, takes the record into the frame's
// band, and does the same for the stage folder that stands for the title's world when its
// ground was taken. Clears the frame's sky marks.
void updateFromDepthCue(SceneResolve& scene);

} // namespace qv
