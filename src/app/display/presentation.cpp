#include "app/display/presentation.h"

#include "render/renderer.h"

#include <utility>

namespace qv {

Presentation::Presentation() = default;
Presentation::~Presentation()
{
    release();
}

void Presentation::release()
{
    for (auto& renderer : renderers)
        renderer.reset();
    renderers.clear();
    started.clear();
    currentIndex = 0;
}

void Presentation::setAccessHook(std::function<void()> hook)
{
    accessHook = std::move(hook);
}

void Presentation::add(std::unique_ptr<IRenderer> renderer)
{
    renderers.push_back(std::move(renderer));
    started.push_back(false);
}

void Presentation::touch()
{
    if (accessHook)
        accessHook();
}

bool Presentation::ensureStarted(size_t position)
{
    if (position >= renderers.size())
        return false;
    if (started[position])
        return true;
    IRenderer& renderer = *renderers[position];
    std::string reason;
    if (renderer.start(windowHandle, reason)) {
        started[position] = true;
        return true;
    }
    const std::string name = renderer.name();
    lastError = name + " could not start: " + reason;
    if (!notStarted.empty())
        notStarted += "; ";
    notStarted += name + ": " + reason;
    renderers.erase(renderers.begin() + ptrdiff_t(position));
    started.erase(started.begin() + ptrdiff_t(position));
    if (position < currentIndex)
        --currentIndex;
    return false;
}

void Presentation::makeCurrent(size_t position)
{
    if (position == currentIndex)
        return;
    if (currentIndex < renderers.size())
        renderers[currentIndex]->hide();
    currentIndex = position;
    renderers[position]->show();
}

bool Presentation::selectByName(const std::string& name, std::string* error)
{
    touch();
    for (size_t i = 0; i < renderers.size(); ++i) {
        if (name != renderers[i]->name())
            continue;
        if (!ensureStarted(i)) {
            if (error)
                *error = lastError;
            return false;
        }
        makeCurrent(i);
        return true;
    }
    if (error)
        *error = "no renderer named '" + name + "'; have " + names();
    return false;
}

IRenderer* Presentation::current()
{
    touch();
    return currentIndex < renderers.size() ? renderers[currentIndex].get() : nullptr;
}

std::string Presentation::names() const
{
    std::string text;
    for (const auto& renderer : renderers) {
        if (!text.empty())
            text += ", ";
        text += renderer->name();
    }
    return text;
}

} // namespace qv
