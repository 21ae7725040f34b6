#pragma once
#include "render/movie/movie_picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// The video decoder behind the movie decoder's thread: one frame's coded bytes in, its
// picture out. dav1d in the program; tests give their own.
class MovieCodec {
public:
    virtual ~MovieCodec() = default;
    virtual bool isOpen() const = 0;
    [[nodiscard]] virtual bool open(std::string& reason) = 0;
    virtual void close() = 0;
    virtual void flush() = 0;
    // Decodes frame `frame`; on failure the reason is the whole message.
    [[nodiscard]] virtual bool decode(uint32_t frame, const std::vector<uint8_t>& data, MoviePicture& picture,
                                      std::string& reason) = 0;
};

std::unique_ptr<MovieCodec> makeDav1dCodec();

} // namespace qv
