// The gamepads' news in the log and their report for the "input" command.

#include "app/input/gamepads.h"

#include <cmath>

#include "base/format_text.h"
#include "platform/log.h"

namespace qv {

namespace {

constexpr size_t lineLimit = 400;

const char* transportName(bool bluetooth)
{
    return bluetooth ? "Bluetooth" : "USB";
}

std::string reportsState(const sony::SharedState& state)
{
    if (state.present)
        return state.lastReport == sony::ReportKind::shortReport ? "its short report" : "its full report";
    return state.lastReport == sony::ReportKind::noPad ? "no pad paired with it" : "no report yet";
}

std::string rumbleNote(const sony::SharedState& state)
{
    if (state.kind != sony::kindDualSense || (state.motorWrites == 0 && state.motorWritesFailed == 0))
        return {};
    if (state.edge)
        return "; the Edge's newer rumble";
    if (state.firmwareRead)
        return formatCut(lineLimit + 1, "; firmware %04X, %s rumble", unsigned(state.firmwareVersion),
                         state.newerRumble ? "the newer" : "the first");
    return "; firmware not read, the newer rumble";
}

} // namespace

void Gamepads::announce()
{
    const sony::SharedState& state = snapshot;
    const bool changed = state.present != announced_.present ||
                         (state.present && (state.kind != announced_.kind || state.adapter != announced_.adapter ||
                                            state.edge != announced_.edge || state.bluetooth != announced_.bluetooth));
    if (changed) {
        if (state.present)
            logStatus("gamepad", "%s connected over %s (%s)",
                      sony::padName(state.kind, state.adapter, state.edge).c_str(), transportName(state.bluetooth),
                      state.transportReason.c_str());
        else
            logStatus("gamepad", "the %s has gone",
                      sony::padName(announced_.kind, announced_.adapter, announced_.edge).c_str());
        announced_.present = state.present;
        announced_.kind = state.kind;
        announced_.adapter = state.adapter;
        announced_.edge = state.edge;
        announced_.bluetooth = state.bluetooth;
    }
    if (state.statusChanges != announced_.statusChanges) {
        announced_.statusChanges = state.statusChanges;
        const std::string text = reader.status();
        if (!text.empty())
            logStatus("gamepad", "%s", text.c_str());
    }
}

std::string Gamepads::describe(const std::string& gamepadSetting)
{
    if (!library_ && !reader.running())
        return "gamepad: not read (input.gamepad = " + gamepadSetting + ")\n";
    std::string text = formatCut(
        lineLimit + 1, "gamepad: sensitivity %.0f%%  deadzone %.0f%%  trigger %.0f%%  rumble %.0f%%\n",
        double(sensitivity * 100), double(deadzone * 100), double(trigger * 100), double(rumble * 100));
    text += describeXInput();
    text += describePlayStation(reader.snapshot());
    return text;
}

std::string Gamepads::describeXInput() const
{
    if (!library_)
        return "  XInput: not on this machine\n";
    std::string text = "  XInput: " + library_->name() + (user_ >= 0 ? ", connected\n" : ", none connected\n");
    if (user_ < 0)
        return text;
    const plat::GamepadReading& raw = last_.raw;
    const auto stick = [&](const char* format, int16_t x, int16_t y, uint8_t padX, uint8_t padY) {
        const double fx = x / 32767.0, fy = y / 32767.0;
        text += formatCut(lineLimit + 1, format, int(x), int(y), fx, fy, std::hypot(fx, fy), unsigned(padX),
                          unsigned(padY));
    };
    stick("    sticks now: left raw %6d,%6d (%.3f,%.3f |%.3f|) -> pad %02X,%02X\n", raw.leftX, raw.leftY,
          last_.bytes[2], last_.bytes[3]);
    stick("                right raw %6d,%6d (%.3f,%.3f |%.3f|) -> pad %02X,%02X\n", raw.rightX, raw.rightY,
          last_.bytes[0], last_.bytes[1]);
    text += formatCut(lineLimit + 1, "                triggers %u,%u\n", unsigned(raw.leftTrigger),
                      unsigned(raw.rightTrigger));
    return text;
}

std::string Gamepads::describePlayStation(const sony::SharedState& state)
{
    std::string text = "  PlayStation: ";
    if (!state.lookedFor) {
        text += "not looked for\n";
    } else if (!state.open) {
        text += state.passedOver ? "none open\n" : "none connected\n";
    } else {
        text += formatCut(lineLimit + 1, "%s over %s (%s), %s; %llu reports read%s",
                          sony::padName(state.kind, state.adapter, state.edge).c_str(), transportName(state.bluetooth),
                          state.transportReason.c_str(), reportsState(state).c_str(),
                          (unsigned long long)state.reportsRead, state.reportsDropped ? "" : "\n");
        if (state.reportsDropped)
            text += formatCut(lineLimit + 1, ", %u dropped by their CRC\n", unsigned(state.reportsDropped));
        text += formatCut(lineLimit + 1, "    motors: %s; told %u,%u (large, small) in %u writes, %u failed",
                          state.writable ? "written when the game runs them" : "not writable",
                          unsigned(state.lastLarge), unsigned(state.lastSmall), unsigned(state.motorWrites),
                          unsigned(state.motorWritesFailed));
        text += rumbleNote(state) + "\n";
        if (state.present) {
            const sony::PadReading& pad = state.pad;
            const auto stick = [&](const char* format, uint8_t x, uint8_t y) {
                const float fx = padAxisToFloat(x), fy = padAxisToFloat(y);
                uint8_t padX = 0x80, padY = 0x80;
                stickOfSettings(fx, fy, padX, padY);
                text += formatCut(lineLimit + 1, format, unsigned(x), unsigned(y), double(fx), double(fy),
                                  std::hypot(double(fx), double(fy)), unsigned(padX), unsigned(padY));
            };
            stick("    sticks now: left raw %3u,%3u (%.3f,%.3f |%.3f|) -> pad %02X,%02X\n", pad.leftX, pad.leftY);
            stick("                right raw %3u,%3u (%.3f,%.3f |%.3f|) -> pad %02X,%02X\n", pad.rightX, pad.rightY);
            text += formatCut(lineLimit + 1, "                triggers %u,%u  buttons %04X\n", unsigned(pad.l2),
                              unsigned(pad.r2), unsigned(pad.buttons));
        }
    }
    if (state.passedOver)
        text += formatCut(lineLimit + 1, "    passed over %u times: a device sent no pad while another was there\n",
                          unsigned(state.passedOver));
    if (reader.running()) {
        const std::string problem = reader.status();
        if (!problem.empty())
            text += "    last problem: " + problem + "\n";
    }
    return text;
}

} // namespace qv
