#include "core/demo_title_registration.h"

#include "core/demo_title.h"

namespace qv {

namespace rec {
struct LiftedProgram;
}

// The demo's lift (lift/demo.h, made by tools/gen): taking it keeps the lift's tables,
// which register the program before main runs.
namespace lifted {
const rec::LiftedProgram& demo();
}

void registerDemoTitle()
{
    static DemoTitle module;
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    (void)lifted::demo();
    registerTitleModule(&module);
}

} // namespace qv
