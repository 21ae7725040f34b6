#pragma once

// The renderer set: every picture backend of the build, the current one, and which have
// started. Backends start when first chosen; one that fails to start leaves the set.

#include "app/display/renderer_in_force.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class IRenderer;

namespace plat {
class Window;
}

class Presentation : public RendererInForce {
public:
    Presentation();
    ~Presentation() override;
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    std::vector<std::unique_ptr<IRenderer>> renderers;
    std::vector<bool> started;
    uint64_t currentIndex = 0;
    plat::Window* windowHandle = nullptr;
    std::string notStarted; // "name: reason" of each backend that failed, joined by "; "
    std::string lastError;  // "name could not start: reason"

    // Installs the hook that takes the renderer back from the pictures' thread, called
    // before any renderer is touched; the hook held before goes. An empty one installs none.
    void setAccessHook(std::function<void()> hook);
    void add(std::unique_ptr<IRenderer> renderer);
    // Starts the renderer at that position unless it has; one that fails is removed.
    bool ensureStarted(size_t position);
    bool selectByName(const std::string& name, std::string* error);
    // The current renderer, after the access hook; null while the set is empty.
    IRenderer* current() override;
    // Calls the access hook alone.
    void touch();
    // Every name, joined by ", ".
    std::string names() const;
    // Makes the renderer at that position current, hiding the one before.
    void makeCurrent(size_t position);
    // Destroys every backend with its device, in set order, and leaves the set empty.
    void release();

private:
    std::function<void()> accessHook;
};

} // namespace qv
