#pragma once

// The renderer set as the pacing reaches it: only the renderer in force, which a present,
// a frame or a lend goes to. The renderer set implements it.

namespace qv {

class IRenderer;

class RendererInForce {
public:
    virtual ~RendererInForce() = default;
    // The renderer in force, after any hook that takes it back from another thread; null
    // while there is none.
    virtual IRenderer* current() = 0;
};

} // namespace qv
