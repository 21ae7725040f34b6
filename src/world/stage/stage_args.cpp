#include "world/stage/stage_args.h"

#include <cstdlib>

namespace qv {

namespace {

// Only a bounded piece of the line is handed to the C conversions: a number never needs more.
constexpr size_t kPiece = 400;

} // namespace

std::string StageArgs::rest() const
{
    return std::string(text_.substr(at_, kPiece));
}

bool StageArgs::real(double& out)
{
    const std::string piece = rest();
    char* end = nullptr;
    const double value = std::strtod(piece.c_str(), &end);
    if (end == piece.c_str())
        return false;
    at_ += size_t(end - piece.c_str());
    out = value;
    return true;
}

bool StageArgs::real(float& out)
{
    double value = 0.0;
    if (!real(value))
        return false;
    out = float(value);
    return true;
}

bool StageArgs::integer(int32_t& out)
{
    const std::string piece = rest();
    char* end = nullptr;
    const long long value = std::strtoll(piece.c_str(), &end, 10);
    if (end == piece.c_str())
        return false;
    at_ += size_t(end - piece.c_str());
    out = int32_t(uint32_t(uint64_t(value)));
    return true;
}

bool StageArgs::number64(uint64_t& out)
{
    const std::string piece = rest();
    char* end = nullptr;
    const unsigned long long value = std::strtoull(piece.c_str(), &end, 10);
    if (end == piece.c_str())
        return false;
    at_ += size_t(end - piece.c_str());
    out = value;
    return true;
}

bool StageArgs::number(uint32_t& out)
{
    uint64_t value = 0;
    if (!number64(value))
        return false;
    out = uint32_t(value);
    return true;
}

bool StageArgs::word(std::string& out, size_t limit)
{
    size_t begin = at_;
    while (begin < text_.size() && (text_[begin] == ' ' || text_[begin] == '\t' || text_[begin] == '\r'))
        ++begin;
    size_t end = begin;
    while (end < text_.size() && text_[end] != ' ' && text_[end] != '\t' && text_[end] != '\r')
        ++end;
    if (end == begin)
        return false;
    out = std::string(text_.substr(begin, std::min(end - begin, limit)));
    at_ = end;
    return true;
}

bool StageArgs::take(char c)
{
    if (at_ < text_.size() && text_[at_] == c) {
        ++at_;
        return true;
    }
    return false;
}

std::string trimText(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string printableText(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto byte = uint8_t(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
    }
    return out;
}

bool isAbsolutePath(std::string_view text)
{
    if (!text.empty() && (text[0] == '/' || text[0] == '\\'))
        return true;
    return text.size() >= 3 && text[1] == ':' && (text[2] == '/' || text[2] == '\\');
}

bool readFloat3(std::string_view arguments, float* out)
{
    StageArgs args(arguments);
    return args.reals(out, 3);
}

} // namespace qv
