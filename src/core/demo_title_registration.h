#pragma once

namespace qv {

// Registers the demo title's module (and its lifted program, when the lift is linked in);
// called once among the host-wide objects, a second call does nothing.
void registerDemoTitle();

} // namespace qv
