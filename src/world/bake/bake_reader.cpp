#include "world/bake/bake_reader.h"
#include "world/bake/bake_budget.h"

#include "platform/file_read.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr uint64_t kPiece = 0x100000;
constexpr uint64_t kTrailer = 16;

} // namespace

void BakeReader::start(std::FILE* file, uint64_t streamBytes)
{
    file_ = file;
    unbuffered_ = streamBytes;
}

void BakeReader::read(void* destination, size_t count)
{
    if (count == 0)
        return;
    if (!good_ || bytesLeft() < count) {
        good_ = false;
        return;
    }
    auto* out = static_cast<uint8_t*>(destination);
    const size_t fromBuffer = size_t(std::min<uint64_t>(count, filled_ - position_));
    if (fromBuffer > 0)
        std::memcpy(out, buffer_.data() + position_, fromBuffer);
    position_ += fromBuffer;
    const size_t rest = count - fromBuffer;
    if (rest >= kPiece) {
        if (std::fread(out + fromBuffer, 1, rest, file_) != rest) {
            good_ = false;
            return;
        }
        unbuffered_ -= rest;
    } else if (rest > 0) {
        buffer_.resize(kPiece);
        const size_t want = size_t(std::min(kPiece, unbuffered_));
        if (std::fread(buffer_.data(), 1, want, file_) != want) {
            good_ = false;
            return;
        }
        unbuffered_ -= want;
        filled_ = want;
        std::memcpy(out + fromBuffer, buffer_.data(), rest);
        position_ = rest;
    }
    hash_.update(out, count);
}

void BakeReader::readBool(bool& field)
{
    uint8_t byte = 0;
    read(&byte, 1);
    field = good_ && byte != 0;
}

void BakeReader::readString(std::string& text)
{
    uint32_t count = 0;
    if (!beginCounted(count, 1, 1)) {
        text.clear();
        return;
    }
    text.assign(count, '\0');
    read(text.data(), count);
    if (!good_)
        text.clear();
}

bool BakeReader::beginCounted(uint32_t& count, uint64_t smallestEach, uint64_t memoryEach)
{
    read(count);
    if (!good_)
        return false;
    // A damaged count must not size an allocation: it has to fit the bytes that are left,
    // and all counts together may not claim more memory than twice the stream plus 64 MiB.
    const uint64_t left = bytesLeft();
    if (uint64_t(count) * smallestEach > left) {
        good_ = false;
        return false;
    }
    if (budget_ == 0)
        budget_ = 2 * left + kBakeBudgetExtra;
    const uint64_t charge = uint64_t(count) * memoryEach;
    if (budget_ - charged_ < charge) {
        good_ = false;
        return false;
    }
    charged_ += charge;
    return true;
}

bool openBakeFile(const std::filesystem::path& path, BakeReader& reader, std::FILE*& file)
{
    // A pipe or a folder under a bake's name is refused at once: opening a pipe to read would
    // wait for a writer that never comes.
    std::string reason;
    const int descriptor = plat::openRegularFile(path, reason);
    if (descriptor < 0)
        return false;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || status.st_size <= 31) {
        ::close(descriptor);
        return false;
    }
    file = ::fdopen(descriptor, "rb");
    if (!file) {
        ::close(descriptor);
        return false;
    }
    const uint64_t stream = uint64_t(status.st_size) - kTrailer;
    reader.start(file, stream);
    reader.setBudget(2 * stream + kBakeBudgetExtra);
    return true;
}

} // namespace qv
