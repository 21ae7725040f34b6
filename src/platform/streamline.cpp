#include "platform/streamline.h"

#include <cstdio>
#include <system_error>

namespace qv::plat::sl {

const std::array<const char*, 13> kEntryNames = {
    "slInit",
    "slShutdown",
    "slSetD3DDevice",
    "slUpgradeInterface",
    "slGetNativeInterface",
    "slIsFeatureSupported",
    "slGetNewFrameToken",
    "slSetConstants",
    "slSetTagForFrame",
    "slEvaluateFeature",
    "slGetFeatureFunction",
    "slFreeResources",
    "slIsFeatureLoaded",
};

Signature checkSignature(const std::filesystem::path&)
{
    return Signature::NotSigned;
}

bool openInterposer(const std::filesystem::path& programFolder, const SignatureCheck& check, Interposer& out,
                    std::string& reason)
{
    out = {};
    const std::filesystem::path file = programFolder / "sl.interposer.dll";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        reason = "sl.interposer.dll is not beside the program";
        return false;
    }
    const Signature signature = check ? check(file) : Signature::NotSigned;
    const std::string shown = file.string();
    switch (signature) {
    case Signature::Verified:
        std::printf("File '%s' is signed by NVIDIA and the signature was verified.\n", shown.c_str());
        break;
    case Signature::NoSecondSignature:
        std::printf("File '%s' does not have the secondary NVIDIA signature - Streamline will not load unsecured "
                    "modules\n",
                    shown.c_str());
        break;
    case Signature::NotSigned:
        std::printf("File '%s' is NOT correctly signed - Streamline will not load unsecured modules\n", shown.c_str());
        break;
    }
    if (signature != Signature::Verified) {
        reason = "sl.interposer.dll is not signed by NVIDIA";
        return false;
    }
    std::unique_ptr<Library> library;
    std::string why;
    if (!loadLibrary(file.string(), library, why)) {
        reason = "sl.interposer.dll would not load";
        return false;
    }
    void** slots[] = {
        reinterpret_cast<void**>(&out.entry.init),
        reinterpret_cast<void**>(&out.entry.shutdown),
        reinterpret_cast<void**>(&out.entry.setD3DDevice),
        reinterpret_cast<void**>(&out.entry.upgradeInterface),
        reinterpret_cast<void**>(&out.entry.getNativeInterface),
        reinterpret_cast<void**>(&out.entry.isFeatureSupported),
        reinterpret_cast<void**>(&out.entry.getNewFrameToken),
        reinterpret_cast<void**>(&out.entry.setConstants),
        reinterpret_cast<void**>(&out.entry.setTagForFrame),
        reinterpret_cast<void**>(&out.entry.evaluateFeature),
        reinterpret_cast<void**>(&out.entry.getFeatureFunction),
        reinterpret_cast<void**>(&out.entry.freeResources),
        reinterpret_cast<void**>(&out.entry.isFeatureLoaded),
    };
    for (size_t i = 0; i < kEntryNames.size(); ++i) {
        *slots[i] = library->symbol(kEntryNames[i]);
        if (!*slots[i]) {
            out = {};
            reason = "sl.interposer.dll lacks a function this integration calls";
            return false;
        }
    }
    out.library = std::move(library);
    return true;
}

} // namespace qv::plat::sl
