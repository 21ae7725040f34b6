#pragma once
// The demo title: a small console program of ours (tests/guest/demo) with its own disc,
// so that the host has something real to run without the game's disc.

#include "core/title_module.h"

namespace qv {

class DemoTitle : public TitleModule {
public:
    // The serial its disc's boot file QVDM_000.01 gives.
    static constexpr const char* serial = "QVDM-00001";

    const char* titleName() const override;
    bool claimsDisc(const std::string& discSerial) const override;
    std::string folder() const override;
};

} // namespace qv
