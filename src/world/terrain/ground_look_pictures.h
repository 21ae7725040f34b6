#pragma once
#include "world/terrain/ground_look.h"

#include <array>
#include <string>

namespace qv {

using GroundLookErrors = std::array<std::string, kGroundLookRoles>;

// Loads one role's pictures: bakes a meadow, or reads FOLDER/FILE.png and FOLDER/FILE_n.png,
// each side x side, into the role's two layers. A failure leaves its sentence in the
// role's error text.
class GroundLookPictureWorker {
public:
    GroundLookPictureWorker(GroundLook& look, GroundLookErrors& errors, size_t role)
        : look_(look), errors_(errors), role_(role)
    {}
    void run();

private:
    GroundLook& look_;
    GroundLookErrors& errors_;
    size_t role_;
};

// Sizes the look's layers, loads every role that has a material on a thread of its own,
// joins them all and gives the first error in role order.
[[nodiscard]] bool loadGroundLookPictures(GroundLook& look, std::string& reason);

} // namespace qv
