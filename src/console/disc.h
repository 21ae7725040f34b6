#pragma once

namespace qv {

// The disc image in the drive: its tracks, raw sectors and ISO 9660 files. Empty until
// an image is opened.
class Disc {
};

} // namespace qv
