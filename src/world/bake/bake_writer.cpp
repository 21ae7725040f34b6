#include "world/bake/bake_writer.h"

namespace qv {

namespace {

constexpr size_t kWritePiece = 0x100000;

} // namespace

void BakeWriter::start(std::FILE* file)
{
    file_ = file;
    buffer_.reserve(kWritePiece);
}

void BakeWriter::write(const void* source, size_t count)
{
    if (count == 0)
        return;
    hash_.update(source, count);
    written_ += count;
    const auto* bytes = static_cast<const uint8_t*>(source);
    if (count < kWritePiece) {
        if (buffer_.size() + count > kWritePiece)
            flush();
        buffer_.insert(buffer_.end(), bytes, bytes + count);
        return;
    }
    // Large pieces go straight to the file, without a copy through the buffer.
    flush();
    if (!file_ || std::fwrite(bytes, 1, count, file_) != count)
        good_ = false;
}

void BakeWriter::flush()
{
    if (buffer_.empty())
        return;
    if (!file_ || std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        good_ = false;
    buffer_.clear();
}

void BakeWriter::writeBool(bool value)
{
    const uint8_t byte = value ? 1 : 0;
    write(&byte, 1);
}

void BakeWriter::writeString(const std::string& text)
{
    write(uint32_t(text.size()));
    write(text.data(), text.size());
}

} // namespace qv
