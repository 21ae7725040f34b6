#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The arguments of one stage-file line, read left to right the way C reads numbers:
// blanks skipped, then an optional sign, digits, a fraction and an exponent for reals.
// A read that finds no number fails and leaves the value and the place unchanged.
class StageArgs {
public:
    explicit StageArgs(std::string_view text) : text_(text) {}

    [[nodiscard]] bool real(double& out);
    [[nodiscard]] bool real(float& out);
    // Signed numbers beyond 32 bits keep their low 32 bits, as C's conversion leaves them.
    [[nodiscard]] bool integer(int32_t& out);
    // Unsigned numbers take a minus sign and wrap round, as C's conversion does.
    [[nodiscard]] bool number(uint32_t& out);
    [[nodiscard]] bool number64(uint64_t& out);
    // The next blank-separated word; at most `limit` characters are kept.
    [[nodiscard]] bool word(std::string& out, size_t limit = 255);
    // The character right after the last read, taken when it is `c`.
    [[nodiscard]] bool take(char c);

    // Reads all n (at most 32) reals only when every one parses.
    template <typename Real>
    [[nodiscard]] bool reals(Real* out, size_t n)
    {
        StageArgs copy = *this;
        Real values[32];
        if (n > 32)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (!copy.real(values[i]))
                return false;
        for (size_t i = 0; i < n; ++i)
            out[i] = values[i];
        *this = copy;
        return true;
    }

private:
    std::string rest() const;

    std::string_view text_;
    size_t at_ = 0;
};

// Text without leading spaces and tabs and without trailing spaces, tabs and "\r".
std::string trimText(std::string_view text);
// The text for a log line: every byte outside printable ASCII written as \xNN.
std::string printableText(std::string_view text);
// Begins with "/" or "\", or is a drive path such as C:/ or C:\.
[[nodiscard]] bool isAbsolutePath(std::string_view text);
// Stores three reals only when all three parse.
[[nodiscard]] bool readFloat3(std::string_view arguments, float* out);

} // namespace qv
