#pragma once

namespace qv::plat {

// Installs an implementation for the scope's lifetime, then puts back the one before.
template <class Interface, Interface* (*install)(Interface*)>
class ScopedInstall {
public:
    explicit ScopedInstall(Interface& chosen) : previous_(install(&chosen)) {}
    ~ScopedInstall() { install(previous_); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    Interface* previous_;
};

} // namespace qv::plat
