#pragma once

// The catalogue the renderers place the title's objects through: the model registry the
// title module names, over the host's model packages.

#include <memory>

namespace qv {

class HostWorldPackages;
class RegistryCatalogue;
class TitleModule;

// The registry at the module's path, read now; a module that names none, or a registry that
// does not read (logged), gives a catalogue without a registry, whose objects each say so.
// The catalogue asks the packages for what it places, so they outlive it.
std::unique_ptr<RegistryCatalogue> makeTitleCatalogue(const TitleModule& title, HostWorldPackages& packages);

} // namespace qv
