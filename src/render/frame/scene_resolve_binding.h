#pragma once

// Binds a backend's scene resolve to the renderer that holds it: the options it and its
// parts read, the title they ask, the title's fixed view when the title gives one, and
// the grounds the backends draw.

namespace qv {

class SceneResolve;
class TitleModule;
struct RendererOptions;

void bindSceneResolve(SceneResolve& scene, const RendererOptions* options, TitleModule* title);

} // namespace qv
