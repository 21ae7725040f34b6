#pragma once

// One line of text for a draw command as the GPU took it: its number, kind, vertices,
// texture page and palette, colours, shading and blending, and the mask, clip, window and
// source it was drawn under.

#include <string>

namespace qv {

struct DrawCmd;

// Appends the command's line, ended by a line feed.
void describeDrawCmd(std::string& out, const DrawCmd& cmd);

} // namespace qv
