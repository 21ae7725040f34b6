#pragma once
// Child windows for tests: classes are kept by name, each child is a fake window of its
// own, and the next registration or creation can be refused with an error code.

#include "platform/child_windows.h"
#include "platform/window_fake.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::plat {

class FakeChildWindows : public ChildWindows {
public:
    bool registerClass(const std::string& name, uint32_t& error) override;
    Window* createChild(const std::string& className, Window& parent, uint32_t& error) override;
    void hideChild(Window& child) override;
    void destroyChild(Window& child) override;

    uint32_t refuseRegistration = 0; // an error code for the next registration of a new class
    uint32_t refuseCreation = 0;     // an error code for the next creation
    std::set<std::string> classes;
    uint32_t registrations = 0; // calls, counting those of a class already registered
    // The children alive now, each with its class and its parent.
    struct Child {
        std::unique_ptr<FakeWindow> window;
        std::string className;
        Window* parent = nullptr;
    };
    std::vector<Child> children;
    uint32_t destroyed = 0;
};

} // namespace qv::plat
