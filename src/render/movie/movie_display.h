#pragma once
// What the movie packs' display plan is told of the console once a refresh: the capture,
// the console's display area and video memory, and the recogniser of that area.

namespace qv {

class MoviePacks;
class SceneCapture;
class Gpu;

// Points the packs' display record at the capture and the console's published display;
// without either the record says there is no capture, and the plan shows no film.
void showConsoleDisplay(MoviePacks& movies, SceneCapture* capture, const Gpu* gpu);

} // namespace qv
