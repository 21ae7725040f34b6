#include "core/demo_title_registration.h"

#include "console/lifted_runtime.h"
#include "core/demo_title.h"

namespace qv {

// The demo's lift (lift/demo.h, made by tools/gen).
namespace lifted {
const rec::LiftedProgram& demo();
}

void registerDemoTitle(rec::Runtime& runtime)
{
    static DemoTitle module;
    static bool registered = false;
    runtime.registerProgram(&lifted::demo());
    if (registered)
        return;
    registered = true;
    registerTitleModule(&module);
}

} // namespace qv
