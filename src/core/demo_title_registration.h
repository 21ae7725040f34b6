#pragma once

namespace qv {

namespace rec {
class Runtime;
}

// Registers the demo title's lifted program in the runtime, and its module once for the
// program (a second call registers the module no more). A program that calls it links
// the demo's lift (lift_demo).
void registerDemoTitle(rec::Runtime& runtime);

} // namespace qv
