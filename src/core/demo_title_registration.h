#pragma once

namespace qv {

namespace rec {
class Runtime;
}

class TitleModules;

// Registers the demo title's lifted program in the runtime, and adds its module to the
// titles once (a second call adds the module no more). A program that calls it links the
// demo's lift (lift_demo).
void registerDemoTitle(rec::Runtime& runtime, TitleModules& titles);

} // namespace qv
