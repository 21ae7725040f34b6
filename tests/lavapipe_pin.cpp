// Every test program runs Vulkan on Mesa's software driver (lavapipe), whatever the machine
// has, so that pictures do not depend on a GPU: the loader is pointed at it before any test
// opens a device. The driver is also held loaded until the program ends: the loader unloads
// it with its last instance, and what the driver keeps in its own globals to the end would
// then be reported by the sanitizer run as leaked from a place it can no longer name.
#include <cstdlib>
#include <dlfcn.h>

namespace {

struct LavapipePin {
    LavapipePin()
    {
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_LOCAL);
    }
};

const LavapipePin pin;

} // namespace
