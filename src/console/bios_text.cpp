#include <algorithm>
#include <cstdio>
#include <vector>

#include "console/bios.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

namespace {

constexpr uint32_t ttyWriteLimit = 4096;
constexpr uint32_t formatLimit = 4096;
constexpr uint32_t stringArgumentLimit = 2048;
// One conversion yields at most this many characters.
constexpr int conversionLimit = 511;

bool inRun(char c)
{
    return std::string_view("-+ #0123456789.lhz*").find(c) != std::string_view::npos;
}

// printf's arguments after the format: a1 to a3, then the words above the caller's
// home slots on the stack.
class Arguments {
public:
    Arguments(const CPU& cpu, Bus& bus) : cpu(cpu), bus(bus) {}
    uint32_t next()
    {
        ++n;
        return n <= 3 ? cpu.regs[a0 + n] : bus.read32(cpu.regs[sp] + 4 * n);
    }

private:
    const CPU& cpu;
    Bus& bus;
    uint32_t n = 0;
};

// A conversion's run rebuilt as flags, width and precision the host formatter can take:
// a "*" takes its value from the next argument, as in C, and width and precision are
// held to what one conversion may yield, so nothing the guest writes reaches the host
// formatter unchecked.
std::string conversionSpec(std::string_view run, Arguments& args)
{
    std::string flags;
    size_t at = 0;
    while (at < run.size() && std::string_view("-+ #0").find(run[at]) != std::string_view::npos)
        flags.push_back(run[at++]);
    auto number = [&](bool& given) {
        int64_t value = 0;
        given = false;
        if (at < run.size() && run[at] == '*') {
            ++at;
            given = true;
            return int64_t(int32_t(args.next()));
        }
        while (at < run.size() && run[at] >= '0' && run[at] <= '9') {
            given = true;
            value = std::min<int64_t>(value * 10 + (run[at++] - '0'), conversionLimit);
        }
        return value;
    };
    bool hasWidth = false, hasPrecision = false;
    int64_t width = number(hasWidth);
    int64_t precision = 0;
    if (at < run.size() && run[at] == '.') {
        ++at;
        bool digits = false;
        precision = number(digits);
        hasPrecision = true;
    }
    if (width < 0) {
        flags.push_back('-');
        width = -width;
    }
    std::string spec = "%" + flags;
    if (hasWidth)
        spec += std::to_string(std::min<int64_t>(width, conversionLimit));
    // A negative precision from "*" counts as none, as in C.
    if (hasPrecision && precision >= 0)
        spec += "." + std::to_string(std::min<int64_t>(precision, conversionLimit));
    return spec;
}

} // namespace

std::string Bios::printf(CPU& cpu, uint32_t formatAddress)
{
    const std::string format = readString(formatAddress, formatLimit);
    Arguments args(cpu, *bus);
    std::string out;
    char buffer[conversionLimit + 1];
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < format.size() && inRun(format[end]))
            ++end;
        if (end >= format.size())
            break;
        std::string run;
        for (size_t k = i + 1; k < end; ++k)
            if (format[k] != 'l' && format[k] != 'h' && format[k] != 'z')
                run.push_back(format[k]);
        const char conversion = format[end];
        i = end;
        switch (conversion) {
        case 'd':
        case 'i': {
            const std::string spec = conversionSpec(run, args) + "d";
            std::snprintf(buffer, sizeof buffer, spec.c_str(), int(int32_t(args.next())));
            out += buffer;
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            const std::string spec = conversionSpec(run, args) + conversion;
            std::snprintf(buffer, sizeof buffer, spec.c_str(), unsigned(args.next()));
            out += buffer;
            break;
        }
        case 'c': out.push_back(char(args.next() & 0xFF)); break;
        case 's': {
            const uint32_t address = args.next();
            out += address == 0 ? std::string("(null)") : readString(address, stringArgumentLimit);
            break;
        }
        case 'p':
            std::snprintf(buffer, sizeof buffer, "%08X", unsigned(args.next()));
            out += buffer;
            break;
        case 'e':
        case 'f':
        case 'g':
            args.next();
            out += "<float>";
            break;
        default:
            out.push_back('%');
            out.push_back(conversion);
            break;
        }
    }
    return out;
}

void Bios::print(const std::string& text)
{
    ttyCapture += text;
    if (ttyEcho)
        std::fputs(text.c_str(), stdout);
}

bool Bios::serveText(CPU& cpu, uint32_t key)
{
    uint32_t* r = cpu.regs;
    switch (key) {
    case 0xA03C:
    case 0xA03D: {
        const char c = char(r[a0] & 0xFF);
        ttyCapture.push_back(c);
        if (ttyEcho)
            std::fputc(c, stdout);
        r[v0] = r[a0];
        return true;
    }
    case 0xA03E:
    case 0xB03F:
        print(readString(r[a0], 1024) + "\n");
        r[v0] = 0;
        return true;
    case 0xA03F: {
        const std::string text = printf(cpu, r[a0]);
        print(text);
        r[v0] = uint32_t(text.size());
        return true;
    }
    case 0xA003:
        if (r[a0] > 1)
            return false;
        {
            const uint32_t count = std::min(r[a2], ttyWriteLimit);
            std::string bytes(count, '\0');
            for (uint32_t i = 0; i < count; ++i)
                bytes[i] = char(bus->read8(r[a1] + i));
            print(bytes);
            if (ttyEcho)
                std::fflush(stdout);
            r[v0] = r[a2];
        }
        return true;
    default: return false;
    }
}

} // namespace qv
