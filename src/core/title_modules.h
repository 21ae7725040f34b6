#pragma once
// The title modules a program runs, in the order they were added. The host's setup holds
// them for the run; a lookup asks every module in turn whether it claims a disc's serial.

#include <memory>
#include <string>
#include <vector>

namespace qv {

class TitleModule;

class TitleModules {
public:
    TitleModules();
    ~TitleModules();
    TitleModules(const TitleModules&) = delete;
    TitleModules& operator=(const TitleModules&) = delete;

    // Adds a module its caller keeps alive for as long as these are asked; a module added
    // already is not added again.
    void add(TitleModule& module);
    // Adds a module these keep.
    void keep(std::unique_ptr<TitleModule> module);

    // The first module that claims the serial, or null.
    TitleModule* titleModuleFor(const std::string& serial) const;
    // The claiming module's title name and the serial in brackets, or the serial alone.
    std::string discTitle(const std::string& serial) const;
    const std::vector<TitleModule*>& titleModules() const { return modules; }

private:
    std::vector<TitleModule*> modules;
    std::vector<std::unique_ptr<TitleModule>> kept;
};

} // namespace qv
