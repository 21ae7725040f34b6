#pragma once

// What the command line says of the splash and of the failure screens.

#include <string>

namespace qv {

struct SplashOptions {
    // "--debug" or "--debug-wait": no splash, no failure screens, no waiting for a disc.
    bool debugging = false;
    bool showSplash = true;
    std::string picture; // a picture file; empty for the built-in one
};

} // namespace qv
