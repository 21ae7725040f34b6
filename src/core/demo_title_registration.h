#pragma once

namespace qv {

// Registers the demo title's module and keeps its lifted program, which registers
// itself; called once among the host-wide objects, a second call does nothing. A program
// that calls it links the demo's lift (lift_demo).
void registerDemoTitle();

} // namespace qv
