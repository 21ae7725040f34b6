#include "render/movie/movie_codec.h"

#include <dav1d/dav1d.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace qv {

namespace {

class Dav1dCodec final : public MovieCodec {
public:
    ~Dav1dCodec() override { close(); }

    bool isOpen() const override { return context_ != nullptr; }

    bool open(std::string& reason) override
    {
        if (context_)
            return true;
        Dav1dSettings settings;
        dav1d_default_settings(&settings);
        const int threads = int(std::thread::hardware_concurrency() / 4);
        settings.n_threads = std::clamp(threads, 2, 8);
        settings.max_frame_delay = 1;
        settings.logger.callback = nullptr; // failures are counted and reported by the caller
        if (dav1d_open(&context_, &settings) < 0) {
            context_ = nullptr;
            reason = "dav1d would not open";
            return false;
        }
        return true;
    }

    void close() override
    {
        if (context_)
            dav1d_close(&context_);
        context_ = nullptr;
    }

    void flush() override
    {
        if (context_)
            dav1d_flush(context_);
    }

    bool decode(uint32_t frame, const std::vector<uint8_t>& bytes, MoviePicture& picture, std::string& reason) override
    {
        const std::string named = "frame " + std::to_string(frame);
        Dav1dData data{};
        uint8_t* buffer = dav1d_data_create(&data, bytes.size());
        if (!buffer) {
            reason = named + ": dav1d refused it";
            return false;
        }
        std::memcpy(buffer, bytes.data(), bytes.size());
        auto held = std::make_unique<Dav1dPicture>();
        bool out = false;
        while (data.sz > 0) {
            const int sent = dav1d_send_data(context_, &data);
            if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) {
                dav1d_data_unref(&data);
                return drop(held, out, named + ": dav1d refused it", reason);
            }
            Dav1dPicture extra{};
            Dav1dPicture* target = out ? &extra : held.get();
            const int got = dav1d_get_picture(context_, target);
            if (got == 0 && out) {
                // A second picture of the same frame: taken and dropped so the data can go in.
                dav1d_picture_unref(&extra);
            } else if (got == 0) {
                out = true;
            } else if (got != DAV1D_ERR(EAGAIN)) {
                dav1d_data_unref(&data);
                return drop(held, out, named + ": dav1d failed", reason);
            } else if (sent == DAV1D_ERR(EAGAIN)) {
                // Neither side moves: nothing more can come of this frame.
                dav1d_data_unref(&data);
                break;
            }
        }
        if (!out) {
            const int got = dav1d_get_picture(context_, held.get());
            if (got == DAV1D_ERR(EAGAIN))
                return drop(held, out, named + ": no picture came out", reason);
            if (got < 0)
                return drop(held, out, named + ": dav1d failed", reason);
        }
        if (held->p.layout != DAV1D_PIXEL_LAYOUT_I420) {
            dav1d_picture_unref(held.get());
            reason = named + " is not 4:2:0";
            return false;
        }
        picture.frame = frame;
        picture.width = uint32_t(held->p.w);
        picture.height = uint32_t(held->p.h);
        picture.chromaWidth = (picture.width + 1) / 2;
        picture.chromaHeight = (picture.height + 1) / 2;
        picture.depth = held->p.bpc;
        for (int i = 0; i < 3; ++i)
            picture.planes[i] = held->data[i];
        picture.strides[0] = held->stride[0];
        picture.strides[1] = picture.strides[2] = held->stride[1];
        picture.source = held.get();
        picture.owner = std::shared_ptr<const void>(held.release(), [](const void* p) {
            Dav1dPicture* owned = static_cast<Dav1dPicture*>(const_cast<void*>(p));
            dav1d_picture_unref(owned);
            delete owned;
        });
        return true;
    }

private:
    static bool drop(std::unique_ptr<Dav1dPicture>& held, bool out, const std::string& message, std::string& reason)
    {
        if (out)
            dav1d_picture_unref(held.get());
        reason = message;
        return false;
    }

    Dav1dContext* context_ = nullptr;
};

} // namespace

std::unique_ptr<MovieCodec> makeDav1dCodec()
{
    return std::make_unique<Dav1dCodec>();
}

} // namespace qv
