#pragma once
// The warning a backend prints when modern.texture_filter holds a word the options reader
// refused: once for a word, again only after the word changes or a valid one came between.

#include <string>

namespace qv {

class BackendSettings;

class TextureFilterWarning {
public:
    // known: whether the options read found the filter valid; label: the backend's status
    // label ("d3d11", "d3d12"); settings may be null.
    void check(bool known, const BackendSettings* settings, const char* label);

private:
    std::string warned_;
};

} // namespace qv
