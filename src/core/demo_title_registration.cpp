#include "core/demo_title_registration.h"

#include "console/lifted_runtime.h"
#include "core/demo_title.h"
#include "core/title_modules.h"

#include <memory>

namespace qv {

// The demo's lift (lift/demo.h, made by tools/gen).
namespace lifted {
const rec::LiftedProgram& demo();
}

void registerDemoTitle(rec::Runtime& runtime, TitleModules& titles)
{
    runtime.registerProgram(&lifted::demo());
    for (TitleModule* module : titles.titleModules())
        if (dynamic_cast<DemoTitle*>(module))
            return;
    titles.keep(std::make_unique<DemoTitle>());
}

} // namespace qv
