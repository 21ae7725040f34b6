#include "model/gltf_document.h"

#include "base/bytes.h"
#include "base/number_text.h"

namespace qv::gltf {

namespace {

// 0 to 63, -1 for a character to skip, -2 for one that does not belong. Both the standard
// and the URL-safe alphabets are taken.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    if (c == ' ' || c == '\n' || c == '\r')
        return -1;
    return -2;
}

bool readDataUri(const std::string& uri, std::vector<uint8_t>& bytes, std::string* mediaType, std::string& reason)
{
    const size_t comma = uri.find(',', 5);
    if (comma == std::string::npos) {
        reason = "a data URI with no data";
        return false;
    }
    const std::string head = uri.substr(5, comma - 5);
    if (mediaType)
        *mediaType = head.substr(0, head.find(';'));
    if (head.size() < 7 || head.find(";base64") == std::string::npos) {
        reason = "a data URI that is not base64";
        return false;
    }
    bytes.clear();
    bytes.reserve((uri.size() - comma) / 4 * 3 + 3);
    uint32_t pending = 0;
    int bits = 0;
    for (size_t i = comma + 1; i < uri.size() && uri[i] != '='; ++i) {
        const int value = base64Value(uri[i]);
        if (value == -1)
            continue;
        if (value < 0) {
            reason = "a data URI whose base64 is malformed";
            return false;
        }
        pending = (pending << 6 | uint32_t(value)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(uint8_t(pending >> bits));
        }
    }
    return true;
}

// Whether a file name stays inside the model's folder: not absolute, no drive, and no ".."
// that climbs above where it starts.
bool staysInside(const std::string& name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    int depth = 0;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

std::string decodePercents(const std::string& uri)
{
    std::string out;
    out.reserve(uri.size());
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && hexDigitValue(uri[i + 1]) >= 0 && hexDigitValue(uri[i + 2]) >= 0) {
            out += char(hexDigitValue(uri[i + 1]) << 4 | hexDigitValue(uri[i + 2]));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

bool readUri(const std::string& uri, const ReadFile& resources, std::vector<uint8_t>& bytes, std::string* mediaType,
             std::string& reason)
{
    if (uri.size() > 4 && uri.compare(0, 5, "data:") == 0)
        return readDataUri(uri, bytes, mediaType, reason);
    const std::string name = decodePercents(uri);
    // The document names files beside itself; one that leads elsewhere is not read.
    if (!staysInside(name)) {
        reason = name + " lies outside the model's folder";
        return false;
    }
    if (resources(name, bytes, &reason))
        return true;
    if (reason.empty())
        reason = "cannot read " + name;
    return false;
}

bool pngSize(const std::vector<uint8_t>& bytes, int32_t& width, int32_t& height)
{
    if (bytes.size() < 24 || bytes[0] != 0x89 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G' ||
        bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R')
        return false;
    const uint32_t w = be32(bytes.data() + 16);
    const uint32_t h = be32(bytes.data() + 20);
    if (w == 0 || h == 0)
        return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

} // namespace qv::gltf
