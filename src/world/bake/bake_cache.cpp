#include "world/bake/bake_cache.h"

#include "world/bake/bake_key.h"
#include "world/bake/bake_reader.h"
#include "world/bake/bake_writer.h"
#include "world/bake/cache_folder.h"

#include "platform/new_file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kStandardFnvStart = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

// The writing thread's number: FNV-1a 64 over its 32-bit id, least significant byte first,
// cut to 24 bits.
uint32_t threadNumber()
{
    const uint32_t id = uint32_t(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    uint64_t h = kStandardFnvStart;
    for (int i = 0; i < 4; ++i)
        h = (h ^ uint8_t(id >> (8 * i))) * kFnvPrime;
    return uint32_t(h & 0xFFFFFFu);
}

// Whether the file name is one of the stem's bakes (stem-<16 hex digits>.bin) or their
// temporary files (… .bin.tmp<digits>), and not a file of another ground whose name merely
// starts with the same words.
bool ofStem(const std::string& file, const std::string& stem, bool& temporary)
{
    const size_t digits = stem.size() + 1;
    if (file.size() < digits + 20 || file.compare(0, stem.size(), stem) != 0 || file[stem.size()] != '-')
        return false;
    for (size_t i = digits; i < digits + 16; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(file[i])) || std::isupper(static_cast<unsigned char>(file[i])))
            return false;
    }
    if (file.compare(digits + 16, 4, ".bin") != 0)
        return false;
    const std::string rest = file.substr(digits + 20);
    temporary = !rest.empty();
    if (!temporary)
        return true;
    if (rest.compare(0, 4, ".tmp") != 0 || rest.size() == 4)
        return false;
    return std::all_of(rest.begin() + 4, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Listed {
    fs::path path;
    std::string name;
    fs::file_time_type time;
    bool temporary = false;
};

// The stem's bakes and temporary files whose times can be read, in the folder's order;
// nothing when it cannot be listed.
std::vector<Listed> entriesOf(const fs::path& folder, const std::string& stem)
{
    std::vector<Listed> out;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return out;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        bool temporary = false;
        if (!ofStem(name, stem, temporary))
            continue;
        std::error_code timeError;
        const fs::file_time_type time = fs::last_write_time(entry.path(), timeError);
        if (timeError)
            continue;
        out.push_back({entry.path(), name, time, temporary});
    }
    return out;
}

bool readHeader(BakeReader& in, const BakeFormat& format, std::string& storedKey, uint64_t& storedHash)
{
    char magic[4] = {};
    uint32_t number = 0;
    in.read(magic, 4);
    in.read(number);
    if (!in.good() || std::memcmp(magic, format.magic, 4) != 0 || number != format.number)
        return false;
    in.readString(storedKey);
    in.read(storedHash);
    return in.good();
}

void setText(std::string* out, const std::string& text)
{
    if (out)
        *out = text;
}

} // namespace

fs::path groundCacheFolder()
{
    static const fs::path folder = cacheFolderOrNone("ground-cache", "ground-cache");
    return folder;
}

std::string safeBakeName(const std::string& name)
{
    if (name.empty())
        return "ground";
    std::string stem = name;
    for (char& c : stem) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                          u == '_';
        if (!kept)
            c = '_';
    }
    return stem;
}

fs::path bakePathIn(const fs::path& folder, const std::string& name, uint64_t keyHash)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, keyHash);
    return folder / (safeBakeName(name) + "-" + digits + ".bin");
}

fs::path bakeTemporaryPath(const fs::path& finalPath)
{
    fs::path temporary = finalPath;
    temporary += ".tmp" + std::to_string(threadNumber());
    return temporary;
}

bool writeBakeFile(const fs::path& path, const BakeFormat& format, const std::string& keyText,
                   const std::function<void(BakeWriter&)>& payload, std::string* error, uint64_t* bytes)
{
    std::error_code ignored;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ignored);
    const fs::path temporary = bakeTemporaryPath(path);
    // The thread's own passing name: one a write of this thread left when its run was cut
    // short goes first, then the file is made anew, never written through a link.
    fs::remove(temporary, ignored);
    std::string reason;
    std::FILE* file = plat::createNewFile(temporary, reason);
    if (!file) {
        setText(error, "cannot create " + temporary.string());
        return false;
    }
    BakeWriter out;
    out.start(file);
    out.write(format.magic, 4);
    out.write(format.number);
    out.writeString(keyText);
    out.write(bakeKeyHash(keyText));
    payload(out);
    out.flush();
    bool written = out.good();
    const uint64_t hashed = out.bytesWritten();
    if (written) {
        // The trailer lies outside the running hash: the bytes before it and their digest.
        const uint64_t trailer[2] = {hashed, out.hash().digest()};
        written = std::fwrite(trailer, 1, sizeof trailer, file) == sizeof trailer;
    }
    written = std::fclose(file) == 0 && written;
    if (!written) {
        setText(error, "cannot write " + temporary.string());
        fs::remove(temporary, ignored);
        return false;
    }
    std::error_code moved;
    fs::rename(temporary, path, moved);
    if (moved) {
        setText(error, "cannot replace " + path.string() + " (" + moved.message() + ")");
        fs::remove(temporary, ignored);
        return false;
    }
    if (bytes)
        *bytes = hashed + 16;
    return true;
}

bool readBakeFile(const fs::path& path, const BakeFormat& format, const std::string& keyText,
                  const std::function<bool(BakeReader&)>& payload, std::string* reason, const std::atomic<bool>* cancel)
{
    BakeReader in;
    std::FILE* file = nullptr;
    if (!openBakeFile(path, in, file)) {
        setText(reason, "cannot open it");
        return false;
    }
    // The file is closed on every way out.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    std::string storedKey;
    uint64_t storedHash = 0;
    if (!readHeader(in, format, storedKey, storedHash)) {
        setText(reason, "it is another format");
        return false;
    }
    if (storedKey != keyText || storedHash != bakeKeyHash(keyText)) {
        setText(reason, "its key is another");
        return false;
    }
    const bool read = payload(in);
    if (cancel && cancel->load()) {
        setText(reason, "abandoned");
        return false;
    }
    // The trailer counts the bytes that went through the running hash. They are counted as
    // they were read, from the file this reader holds open: another load may have moved a new
    // bake over the name meanwhile, and the name's size would be that file's.
    uint64_t trailer[2] = {};
    const bool sound = read && in.good() && in.bytesLeft() == 0 &&
                       std::fread(trailer, 1, sizeof trailer, file) == sizeof trailer &&
                       trailer[0] == in.hash().total() && trailer[1] == in.hash().digest();
    if (!sound) {
        setText(reason, "it is damaged");
        return false;
    }
    return true;
}

std::string explainBakeMiss(const fs::path& folder, const std::string& name, const BakeFormat& format,
                            const std::string& keyText)
{
    const Listed* newest = nullptr;
    const std::vector<Listed> entries = entriesOf(folder, safeBakeName(name));
    for (const Listed& entry : entries) {
        if (entry.temporary)
            continue;
        // Of files of equal times the first listed stays.
        if (!newest || entry.time > newest->time)
            newest = &entry;
    }
    if (!newest)
        return "no bake of this ground";
    BakeReader in;
    std::FILE* file = nullptr;
    std::string storedKey;
    uint64_t storedHash = 0;
    bool header = false;
    if (openBakeFile(newest->path, in, file)) {
        header = readHeader(in, format, storedKey, storedHash);
        std::fclose(file);
    }
    if (!header)
        return "the newest bake of this ground is another format";
    return "the newest bake of this ground is stale: " + describeKeyChanges(storedKey, keyText) + " changed";
}

void pruneBakes(const fs::path& folder, const std::string& name)
{
    const fs::file_time_type now = fs::file_time_type::clock::now();
    std::vector<Listed> bakes;
    std::error_code ignored;
    for (Listed& entry : entriesOf(folder, safeBakeName(name))) {
        if (entry.temporary) {
            // Another writer's file while it is young; a leftover of a stopped run once old.
            if (now - entry.time > std::chrono::seconds(600))
                fs::remove(entry.path, ignored);
            continue;
        }
        bakes.push_back(std::move(entry));
    }
    std::stable_sort(bakes.begin(), bakes.end(), [](const Listed& a, const Listed& b) { return a.time > b.time; });
    for (size_t i = 3; i < bakes.size(); ++i)
        fs::remove(bakes[i].path, ignored);
}

BakeFileStamp bakeFileStamp(const fs::path& path)
{
    BakeFileStamp stamp;
    std::error_code sizeError, timeError;
    stamp.size = fs::file_size(path, sizeError);
    stamp.written = fs::last_write_time(path, timeError);
    stamp.known = !sizeError && !timeError;
    return stamp;
}

void removeBakeIfUnchanged(const fs::path& path, const BakeFileStamp& stamp)
{
    if (!stamp.known || bakeFileStamp(path) != stamp)
        return;
    std::error_code ignored;
    fs::remove(path, ignored);
}

} // namespace qv
