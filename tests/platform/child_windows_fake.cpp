#include "platform/child_windows_fake.h"

#include <algorithm>
#include <utility>

namespace qv::plat {

bool FakeChildWindows::registerClass(const std::string& name, uint32_t& error)
{
    ++registrations;
    error = 0;
    if (classes.count(name))
        return true;
    if (refuseRegistration != 0) {
        error = std::exchange(refuseRegistration, 0);
        return false;
    }
    classes.insert(name);
    return true;
}

Window* FakeChildWindows::createChild(const std::string& className, Window& parent, uint32_t& error)
{
    error = 0;
    if (refuseCreation != 0) {
        error = std::exchange(refuseCreation, 0);
        return nullptr;
    }
    if (!classes.count(className)) {
        error = 1407; // the class does not exist
        return nullptr;
    }
    Child child{std::make_unique<FakeWindow>(), className, &parent};
    parent.clientSize(child.window->clientWidth, child.window->clientHeight);
    children.push_back(std::move(child));
    return children.back().window.get();
}

void FakeChildWindows::hideChild(Window& child)
{
    for (Child& c : children)
        if (c.window.get() == &child)
            c.window->shown = false;
}

void FakeChildWindows::destroyChild(Window& child)
{
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&](const Child& c) { return c.window.get() == &child; });
    if (it == children.end())
        return;
    children.erase(it);
    ++destroyed;
}

} // namespace qv::plat
