#include "model/aircraft_description.h"

#include "base/ascii_case.h"
#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace qv {

namespace {

using Description = AircraftDescription;

// Reads one line's words with the stream's own number syntax: a number ends at the first
// character that cannot continue it, and what follows is the next word.
class AircraftLine {
public:
    AircraftLine(Description& description, int number, const std::string& text)
        : d(description), lineNumber(number), in(text)
    {}

    void warn(const std::string& message)
    {
        d.warnings.push_back("aircraft.txt line " + std::to_string(lineNumber) + ": " + message);
    }
    bool word(std::string& out) { return bool(in >> out); }
    bool number(float& out) { return bool(in >> out); }
    bool count(uint32_t& out)
    {
        // A minus sign is no count (the stream would wrap it round).
        std::string text;
        std::streampos at = in.tellg();
        if (!(in >> text) || text[0] == '-') {
            in.clear();
            in.seekg(at);
            in.setstate(std::ios::failbit);
            return false;
        }
        in.clear();
        in.seekg(at);
        return bool(in >> out);
    }
    bool three(float* out) { return bool(in >> out[0] >> out[1] >> out[2]); }
    // The characters after the directive, blanks cut at both ends.
    std::string rest()
    {
        std::string text;
        std::getline(in, text);
        size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos)
            return {};
        size_t last = text.find_last_not_of(" \t\r");
        return text.substr(first, last - first + 1);
    }
    std::streampos mark() { return in.tellg(); }
    void back(std::streampos at)
    {
        in.clear();
        in.seekg(at);
    }
    void clear() { in.clear(); }

    Description& d;
    int lineNumber;
    std::istringstream in;
};

std::string floatText(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(value));
    return text;
}

// A half of a T:V word that is wholly a number.
bool wholeFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    std::istringstream in(text);
    return bool(in >> out) && in.peek() == std::char_traits<char>::eof();
}

// T:V split at the first ':', both halves non-empty and wholly numbers.
bool splitPoint(const std::string& word, float& t, float& v)
{
    size_t colon = word.find(':');
    return colon != std::string::npos && wholeFloat(word.substr(0, colon), t) && wholeFloat(word.substr(colon + 1), v);
}

// T read from the start up to exactly the first ':', V the whole rest; an empty half is 0.
bool prefixPoint(const std::string& word, float& t, float& v)
{
    size_t colon = word.find(':');
    if (colon == std::string::npos)
        return false;
    std::string first = word.substr(0, colon);
    std::string second = word.substr(colon + 1);
    t = 0.0f;
    v = 0.0f;
    return (first.empty() || wholeFloat(first, t)) && (second.empty() || wholeFloat(second, v));
}

bool hexWord(const std::string& word, uint64_t& out)
{
    if (word.empty() || word.size() > 16)
        return false;
    uint64_t value = 0;
    for (char c : word) {
        int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        value = value << 4 | uint64_t(digit);
    }
    out = value;
    return true;
}

bool normaliseAxis(float* v, float least = 0.0f)
{
    double length = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    if (!(length > least))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] = float(v[i] / length);
    return true;
}

// Appends t:v when t rises above the table's last input.
bool addRising(std::vector<float>& inputs, std::vector<float>& outputs, float t, float v)
{
    if (!inputs.empty() && !(t > inputs.back()))
        return false;
    inputs.push_back(t);
    outputs.push_back(v);
    return true;
}

float heldToRange(float value, float lo, float hi)
{
    return std::min(std::max(value, lo), hi);
}

void readConsoleLight(AircraftLine& line)
{
    Description::ConsoleLight light;
    bool lights = false, colours = false, back = false, fault = false;
    std::string w;
    while (!fault && line.word(w)) {
        if (w == "lights") {
            lights = line.three(light.lights) && line.three(light.lights + 3) && line.three(light.lights + 6);
            fault = !lights;
        } else if (w == "colours") {
            colours = line.three(light.colours) && line.three(light.colours + 3) && line.three(light.colours + 6);
            fault = !colours;
        } else if (w == "back") {
            back = line.three(light.back);
            fault = !back;
        } else if (w == "sun") {
            uint32_t row = 0;
            fault = !line.count(row) || row > 2;
            light.sunRow = int32_t(row);
        } else if (w == "power") {
            fault = !line.number(light.power) || light.power < 1.0f || light.power > 128.0f;
        } else {
            fault = true;
        }
    }
    if (fault || !lights || !colours || !back) {
        line.warn("console_light needs lights (nine numbers), colours (nine) and back (three), `sun` a row 0 to 2 and "
                  "`power` 1 to 128");
        return;
    }
    light.set = true;
    line.d.consoleLight = light;
}

void readLod(AircraftLine& line)
{
    std::vector<float> list;
    float value = 0.0f;
    while (line.number(value))
        list.push_back(value);
    bool falling = !list.empty() && list.size() <= 7 && list.back() > 0.0f;
    for (size_t i = 1; falling && i < list.size(); ++i)
        falling = list[i] < list[i - 1];
    if (!falling) {
        line.warn("lod needs one to seven falling positive thresholds");
        return;
    }
    std::copy(list.begin(), list.end(), line.d.lodThresholds);
    line.d.lodCount = int32_t(list.size());
}

void readTexelDensity(AircraftLine& line)
{
    float density = 0.0f;
    if (!line.number(density) || !(density > 0.0f)) {
        line.warn("texel_density needs texels a metre");
        density = 512.0f;
        line.clear();
    }
    line.d.texelDensity = density;
    line.d.decalTexelDensity = density;
    std::string w;
    while (line.word(w)) {
        if (w != "decal") {
            line.warn("texel_density: unknown word '" + w + "'");
            continue;
        }
        float decal = 0.0f;
        if (!line.number(decal) || !(decal > 0.0f)) {
            line.warn("texel_density: decal needs texels a metre");
            line.clear();
            continue;
        }
        line.d.decalTexelDensity = decal;
    }
}

void readControl(AircraftLine& line)
{
    Description::Control control;
    if (!line.word(control.name) || !line.number(control.lo) || !line.number(control.hi) || control.lo > control.hi) {
        line.warn("control needs a name and LO <= HI");
        return;
    }
    const std::string head = "control " + control.name + ": ";
    control.rest = heldToRange(0.0f, control.lo, control.hi);
    std::string w;
    while (line.word(w)) {
        float* target = w == "rest"   ? &control.rest
                        : w == "gear" ? &control.gear
                        : w == "open" ? &control.open
                                      : nullptr;
        if (!target) {
            line.warn(head + "unknown word '" + w + "'");
            continue;
        }
        if (!line.number(*target)) {
            line.warn(head + w + " needs a number");
            break;
        }
        control.hasGear |= w == "gear";
        control.hasOpen |= w == "open";
    }
    control.rest = heldToRange(control.rest, control.lo, control.hi);
    if (control.hasOpen && (control.open < control.lo || control.open > control.hi)) {
        line.warn(head + "open " + floatText(control.open) + " is outside its range; held to it");
        control.open = heldToRange(control.open, control.lo, control.hi);
    }
    line.d.controls.push_back(std::move(control));
}

void readDrive(AircraftLine& line)
{
    Description::Drive drive;
    std::string w;
    if (!line.word(drive.target) || !line.word(w)) {
        line.warn("drive needs a target");
        return;
    }
    const std::string head = "drive " + drive.target + ": ";
    bool parameter = w != "by";
    if (parameter) {
        drive.parameter = w;
        drive.kind = Description::Parameter;
        if (!line.word(w) || w != "by") {
            line.warn("drive " + drive.target + " " + drive.parameter + ": `by CONTROL` expected");
            return;
        }
    }
    if (!line.word(drive.control)) {
        line.warn(head + "by which control?");
        return;
    }
    if (!parameter) {
        if (!line.word(w) || (w != "rot" && w != "move" && w != "morph")) {
            line.warn(head + "rot, move or morph expected");
            return;
        }
        drive.kind = w == "rot" ? Description::Rot : w == "move" ? Description::Move : Description::Morph;
        if (drive.kind == Description::Morph && !line.word(drive.parameter)) {
            line.warn(head + "morph target expected");
            return;
        }
    } else if (driveParameterIndex(drive.parameter) < 0) {
        line.warn(head + "parameter '" + drive.parameter +
                  "' is not one this reader knows (emissive_strength, temperature, heat)");
    }
    while (line.word(w)) {
        float t = 0.0f, v = 0.0f;
        if (w == "axis") {
            if (!line.three(drive.axis)) {
                line.warn(head + "axis needs three numbers");
                return;
            }
        } else if (!splitPoint(w, t, v)) {
            line.warn(head + "'" + w + "' is not T:V");
            return;
        } else if (!addRising(drive.inputs, drive.outputs, t, v)) {
            line.warn(head + "the table's control values must rise");
            return;
        }
    }
    if (!normaliseAxis(drive.axis))
        line.warn(head + "a zero axis");
    else if (drive.inputs.empty())
        line.warn(head + "no table");
    else
        line.d.drives.push_back(std::move(drive));
}

void readSchedule(AircraftLine& line)
{
    Description::Schedule schedule;
    std::string by;
    if (!line.word(schedule.target) || !line.word(by) || by != "by" || !line.word(schedule.source)) {
        line.warn("schedule needs TARGET by SOURCE");
        return;
    }
    const std::string head = "schedule " + schedule.target;
    std::string w;
    while (line.word(w)) {
        float t = 0.0f, v = 0.0f;
        if (w == "lag") {
            if (!line.number(schedule.lag) || schedule.lag < 0.0f) {
                line.warn(head + ": lag needs seconds");
                return;
            }
            // A falling lag is a number word of its own; a table's first point is not one.
            std::streampos at = line.mark();
            float falling = 0.0f;
            std::string next;
            if (line.word(next) && wholeFloat(next, falling)) {
                if (falling < 0.0f) {
                    line.warn(head + ": a falling lag of " + floatText(falling));
                    return;
                }
                schedule.fallingLag = falling;
            } else {
                line.back(at);
                schedule.fallingLag = schedule.lag;
            }
        } else if (w == "rate") {
            if (!line.number(schedule.rate) || !(schedule.rate > 0.0f)) {
                line.warn(head + ": rate needs a positive share a second");
                return;
            }
        } else if (!splitPoint(w, t, v)) {
            line.warn(head + ": '" + w + "' is not T:V");
            return;
        } else if (!addRising(schedule.inputs, schedule.outputs, t, v)) {
            line.warn(head + ": the table's source values must rise");
            return;
        }
    }
    auto& schedules = line.d.schedules;
    bool second = std::any_of(schedules.begin(), schedules.end(),
                              [&](const Description::Schedule& s) { return s.target == schedule.target; });
    if (schedule.inputs.empty())
        line.warn(head + ": no table");
    else if (schedule.target == schedule.source)
        line.warn(head + " follows itself");
    else if (second)
        line.warn(head + ": a second schedule for one target");
    else
        schedules.push_back(std::move(schedule));
}

void readPreset(AircraftLine& line)
{
    Description::Preset preset;
    if (!line.word(preset.name)) {
        line.warn("preset needs a name");
        return;
    }
    std::string control;
    while (line.word(control)) {
        float value = 0.0f;
        if (!line.number(value)) {
            line.warn("preset " + preset.name + ": " + control + " needs a value");
            return;
        }
        preset.controls.push_back(control);
        preset.values.push_back(value);
    }
    auto& presets = line.d.presets;
    if (preset.controls.empty())
        line.warn("preset " + preset.name + " sets nothing");
    else if (std::any_of(presets.begin(), presets.end(),
                         [&](const Description::Preset& p) { return p.name == preset.name; }))
        line.warn("preset " + preset.name + ": a second preset of one name");
    else
        presets.push_back(std::move(preset));
}

void readPart(AircraftLine& line)
{
    Description::Part part;
    if (!line.word(part.node)) {
        line.warn("part needs a node name");
        return;
    }
    const std::string head = "part " + part.node + ": ";
    std::string w;
    while (line.word(w)) {
        if (w == "axis") {
            if (!line.three(part.axis)) {
                line.warn(head + "axis needs three numbers");
                break;
            }
        } else if (w == "range") {
            bool read = line.number(part.lo) && line.number(part.hi);
            if (!read || part.lo > part.hi)
                line.warn(head + "range needs LO <= HI");
            if (!read)
                break;
        } else if (w == "rest" || w == "down" || w == "open") {
            float* target = w == "rest" ? &part.rest : w == "down" ? &part.down : &part.open;
            if (!line.number(*target)) {
                line.warn(head + w + " needs a number");
                break;
            }
            part.hasDown |= w == "down";
            part.hasOpen |= w == "open";
        } else if (w == "morph") {
            if (!line.word(part.morph)) {
                line.warn(head + "morph needs a target name");
                break;
            }
        } else if (w == "drive") {
            part.drive = line.rest();
            break;
        } else {
            line.warn(head + "unknown word '" + w + "'");
        }
    }
    if (!part.morph.empty() && part.lo == -30.0f && part.hi == 30.0f) {
        part.lo = 0.0f;
        part.hi = 1.0f;
    }
    if (!(part.axis[0] != 0.0f || part.axis[1] != 0.0f || part.axis[2] != 0.0f)) {
        line.warn(head + "a zero axis");
        part.axis[0] = 1.0f;
        part.axis[1] = part.axis[2] = 0.0f;
    }
    part.rest = std::min(std::max(part.rest, part.lo), part.hi);
    if (part.hasOpen && (part.open < part.lo || part.open > part.hi)) {
        line.warn(head + "open " + floatText(part.open) + " is outside its range; held to it");
        part.open = std::min(std::max(part.open, part.lo), part.hi);
    }
    line.d.parts.push_back(std::move(part));
}

void readLivery(AircraftLine& line)
{
    Description::Livery livery;
    if (!line.word(livery.name) || !line.word(livery.path)) {
        line.warn("livery needs a name and a file or folder");
        return;
    }
    size_t dot = livery.path.rfind('.');
    livery.isFolder = dot == std::string::npos || !equalsIgnoringCase(livery.path.substr(dot + 1), "png");
    line.d.liveries.push_back(std::move(livery));
}

Description::Livery* liveryNamed(Description& d, const std::string& name)
{
    for (auto& livery : d.liveries)
        if (livery.name == name)
            return &livery;
    return nullptr;
}

void readLiverySelect(AircraftLine& line, bool palettes)
{
    std::string name;
    (void)line.word(name);
    const std::string directive = palettes ? "livery_palettes " : "livery_select ";
    Description::Livery* livery = liveryNamed(line.d, name);
    if (!livery) {
        line.warn(directive + name + ": no livery of that name before it");
        return;
    }
    std::string w;
    while (line.word(w)) {
        uint64_t hash = 0;
        if (!palettes)
            livery->select.push_back(w);
        else if (hexWord(w, hash))
            livery->paletteHashes.push_back(hash);
        else
            line.warn(directive + name + ": " + w + " is not a hexadecimal hash");
    }
}

void readLamp(AircraftLine& line)
{
    Description::Lamp lamp;
    if (!line.word(lamp.name)) {
        line.warn("lamp needs a name");
        return;
    }
    const std::string head = "lamp " + lamp.name;
    bool node = false, at = false, size = false, table = false, reach = false, by = false, fault = false;
    std::string w;
    while (!fault && line.word(w)) {
        if (w == "node")
            fault = !(node = line.word(lamp.node));
        else if (w == "at")
            fault = !(at = line.three(lamp.position));
        else if (w == "axis")
            fault = !line.three(lamp.axis);
        else if (w == "up")
            fault = !line.three(lamp.up);
        else if (w == "size")
            fault = !(size = line.number(lamp.size[0]) && line.number(lamp.size[1]) && lamp.size[0] > 0.0f &&
                             lamp.size[1] > 0.0f);
        else if (w == "table")
            fault = !(table = line.word(lamp.table));
        else if (w == "colour")
            fault = !line.three(lamp.colour) || lamp.colour[0] < 0.0f || lamp.colour[1] < 0.0f || lamp.colour[2] < 0.0f;
        else if (w == "reach")
            fault = !(reach = line.number(lamp.reach) && lamp.reach > 0.0f);
        else if (w == "by") {
            fault = !line.word(lamp.control);
            float v = 0.0f, cd = 0.0f;
            while (!fault && line.word(w))
                fault = !prefixPoint(w, v, cd) || cd < 0.0f || !addRising(lamp.inputs, lamp.candelas, v, cd);
            by = !fault && !lamp.inputs.empty();
        } else
            fault = true;
    }
    if (fault || !node || !at || !size || !table || !reach || !by) {
        line.warn(head +
                  " needs node, at, size, table, reach and by CONTROL V:CD ... (rising, candelas from nothing up)");
        return;
    }
    if (!normaliseAxis(lamp.axis)) {
        line.warn(head + ": a zero axis");
        return;
    }
    float along = lamp.up[0] * lamp.axis[0] + lamp.up[1] * lamp.axis[1] + lamp.up[2] * lamp.axis[2];
    for (int i = 0; i < 3; ++i)
        lamp.up[i] -= lamp.axis[i] * along;
    if (!normaliseAxis(lamp.up, 0.001f)) {
        line.warn(head + ": its up runs along its axis");
        return;
    }
    line.d.lamps.push_back(std::move(lamp));
}

void readLight(AircraftLine& line)
{
    Description::Light light;
    if (!line.word(light.name) || !line.three(light.position) || !line.three(light.colour)) {
        line.warn("light needs a name, a place and a colour");
        return;
    }
    float value = 0.0f;
    if (line.number(value))
        light.value = value;
    line.d.lights.push_back(std::move(light));
}

void readNozzle(AircraftLine& line)
{
    Description::Nozzle nozzle;
    if (!line.word(nozzle.name) || !line.three(nozzle.position) || !line.number(nozzle.radius)) {
        line.warn("nozzle needs a name, a place and a radius");
        return;
    }
    const std::string head = "nozzle " + nozzle.name + ": ";
    bool refused = false;
    std::string w;
    auto fault = [&](const std::string& message) {
        line.warn(head + message);
        refused = true;
    };
    while (line.word(w)) {
        if (w == "axis") {
            if (!line.three(nozzle.axis)) {
                fault("axis needs three numbers");
                break;
            }
        } else if (w == "depth") {
            if (!line.number(nozzle.depth) || nozzle.depth < 0.0f) {
                fault("depth needs metres");
                break;
            }
        } else if (w == "exit") {
            if (!line.word(nozzle.exitControl)) {
                fault("exit needs a control");
                break;
            }
            bool tableFault = false;
            for (;;) {
                std::streampos at = line.mark();
                float t = 0.0f, v = 0.0f;
                if (!line.word(w))
                    break;
                if (w.find(':') == std::string::npos) {
                    line.back(at);
                    break;
                }
                if (!splitPoint(w, t, v)) {
                    fault("'" + w + "' is not T:V");
                    tableFault = true;
                    break;
                }
                if (!addRising(nozzle.exitInputs, nozzle.exitOutputs, t, v)) {
                    fault("the exit's control values must rise");
                    tableFault = true;
                    break;
                }
            }
            if (!tableFault && nozzle.exitInputs.empty())
                fault("exit needs a table");
        } else if (w == "holders") {
            if (!line.number(nozzle.holders) || nozzle.holders < 0.0f) {
                fault("holders needs metres");
                break;
            }
        } else if (w == "gutters") {
            if (!line.count(nozzle.gutters) || nozzle.gutters > 64) {
                fault("gutters needs a count, 0..64");
                break;
            }
        } else if (w == "phase") {
            if (!line.number(nozzle.phase)) {
                fault("phase needs degrees");
                break;
            }
        } else if (w == "rings") {
            bool ringFault = false;
            for (;;) {
                std::streampos at = line.mark();
                float radius = 0.0f;
                if (!line.word(w))
                    break;
                if (!wholeFloat(w, radius)) {
                    line.back(at);
                    break;
                }
                if (!(radius > 0.0f) || nozzle.rings.size() == 2) {
                    fault("rings takes up to two radii in metres");
                    ringFault = true;
                    break;
                }
                nozzle.rings.push_back(radius);
            }
            if (!ringFault && nozzle.rings.empty())
                fault("rings needs a radius");
        } else if (w == "flame" || w == "gas") {
            if (!line.word(w == "flame" ? nozzle.flameControl : nozzle.gasControl)) {
                fault(w + " needs a control");
                break;
            }
        } else if (w == "kelvin") {
            if (!line.number(nozzle.kelvin) || !(nozzle.kelvin > 288.0f)) {
                fault("kelvin needs the gas's temperature at maximum dry");
                break;
            }
        } else {
            fault("unknown word '" + w + "'");
            break;
        }
    }
    if (!normaliseAxis(nozzle.axis))
        line.warn(head + "a zero axis");
    else if (!refused)
        line.d.nozzles.push_back(std::move(nozzle));
}

// Numbers in a row; false when one is missing.
bool readNumbers(AircraftLine& line, std::initializer_list<float*> out)
{
    for (float* value : out)
        if (!line.number(*value))
            return false;
    return true;
}

// The motor's words after its place; false with the warning given at the first fault.
bool readMotorWords(AircraftLine& line, Description::Motor& m, const std::string& head)
{
    std::string w;
    while (line.word(w)) {
        if (w == "axis") {
            if (!line.three(m.axis))
                return line.warn(head + "axis needs three numbers"), false;
        } else if (w == "by") {
            if (!line.word(m.control))
                return line.warn(head + "by needs a control"), false;
        } else if (w == "flame") {
            if (!readNumbers(line, {&m.flameLength, &m.flameColour[0], &m.flameColour[1], &m.flameColour[2]}) ||
                m.flameLength < 0.0f)
                return line.warn(head + "flame needs a length and a colour"), false;
        } else if (w == "light") {
            float* c = m.lightColour;
            if (!readNumbers(line, {&c[0], &c[1], &c[2], &m.lightTime, &m.lightReach}) || c[0] < 0.0f || c[1] < 0.0f ||
                c[2] < 0.0f || m.lightTime < 0.0f || !(m.lightReach > 0.0f))
                return line.warn(head + "light needs a colour, a time and a reach"), false;
        } else if (w == "puffs") {
            if (!readNumbers(line, {&m.puffSpacing, &m.puffSize[0], &m.puffSize[1], &m.puffLife[0], &m.puffLife[1],
                                    &m.puffGrowth, &m.puffDrift, &m.puffDrag, &m.puffOpacity}) ||
                !(m.puffSpacing > 0.0f) || !(m.puffSize[0] > 0.0f) || m.puffSize[0] > m.puffSize[1] ||
                !(m.puffLife[0] > 0.0f) || m.puffLife[0] > m.puffLife[1] || !(m.puffGrowth > 0.0f) ||
                m.puffDrift < 0.0f || m.puffDrag < 0.0f || m.puffOpacity < 0.0f)
                return line.warn(head +
                                 "puffs needs a spacing, two rising sizes, two rising lives, a growth, a drift, a "
                                 "drag and an opacity"),
                       false;
        } else if (w == "wisps") {
            if (!readNumbers(line, {&m.wispRate, &m.wispBack, &m.wispSize[0], &m.wispSize[1], &m.wispLife[0],
                                    &m.wispLife[1], &m.wispGrowth, &m.wispDrift, &m.wispOpacity}) ||
                !(m.wispRate > 0.0f) || !(m.wispSize[0] > 0.0f) || m.wispSize[0] > m.wispSize[1] ||
                !(m.wispLife[0] > 0.0f) || m.wispLife[0] > m.wispLife[1] || !(m.wispGrowth > 0.0f) ||
                m.wispDrift < 0.0f || m.wispOpacity < 0.0f)
                return line.warn(head + "wisps needs a rate, a distance back, two rising sizes, two rising lives, a "
                                        "growth, a drift and an opacity"),
                       false;
        } else if (w == "ribbon") {
            if (!readNumbers(line, {&m.ribbonSpacing, &m.ribbonWidth, &m.ribbonLife, &m.ribbonOpacity}) ||
                !(m.ribbonSpacing > 0.0f) || !(m.ribbonWidth > 0.0f) || !(m.ribbonLife > 0.0f) ||
                m.ribbonOpacity < 0.0f)
                return line.warn(head + "ribbon needs a spacing, a width, a life and an opacity"), false;
        } else if (w == "console") {
            float* c = m.consoleColour;
            if (!line.three(c))
                return line.warn(head + "console needs a colour R G B"), false;
            for (int i = 0; i < 3; ++i)
                c[i] = heldToRange(c[i], 0.0f, 255.0f) / 255.0f;
            m.hasConsole = true;
            m.consoleCount = 0;
            for (;;) {
                std::streampos at = line.mark();
                float t = 0.0f, v = 0.0f;
                if (!line.word(w))
                    break;
                if (!prefixPoint(w, t, v)) {
                    line.back(at);
                    break;
                }
                if (m.consoleCount == 8 || (m.consoleCount > 0 && !(t > m.consoleTimes[m.consoleCount - 1])))
                    return line.warn(head + "console's table holds up to 8 rising times"), false;
                m.consoleTimes[m.consoleCount] = t;
                m.consoleValues[m.consoleCount++] = v;
            }
            if (m.consoleCount == 0)
                return line.warn(head + "console needs its table T:V ..."), false;
        } else {
            return line.warn(head + "unknown word '" + w + "'"), false;
        }
    }
    if (m.control.empty())
        return line.warn(head + "no control lights it (by CONTROL)"), false;
    return true;
}

void readMotor(AircraftLine& line)
{
    Description::Motor motor;
    if (!line.word(motor.name) || !line.three(motor.position) || !line.number(motor.radius) || motor.radius < 0.0f) {
        line.warn("motor needs a name, a place and a radius");
        return;
    }
    const std::string head = "motor " + motor.name + ": ";
    bool taken = readMotorWords(line, motor, head);
    if (!normaliseAxis(motor.axis))
        line.warn(head + "a zero axis");
    else if (taken)
        line.d.motors.push_back(std::move(motor));
}

void readCompare(AircraftLine& line)
{
    Description::Compare compare;
    if (!line.word(compare.name) || !line.word(compare.path)) {
        line.warn("compare needs a name and a path");
        return;
    }
    const std::string head = "compare " + compare.name + ": ";
    std::string w;
    while (line.word(w)) {
        if (w == "unlit") {
            compare.unlit = true;
        } else if (w == "units_per_metre" || w == "colour_scale" || w == "color_scale") {
            float* target = w == "units_per_metre" ? &compare.unitsPerMetre : &compare.colourScale;
            if (!line.number(*target)) {
                line.warn(head + (w == "units_per_metre" ? "units_per_metre" : "colour_scale") + " needs a number");
                break;
            }
        } else {
            line.warn(head + "unknown word '" + w + "'");
        }
    }
    line.d.compares.push_back(std::move(compare));
}

// One line's directive. False ends the reading (a version other than 1).
bool readDirective(AircraftLine& line, const std::string& directive, std::string* reason)
{
    Description& d = line.d;
    float value = 0.0f;
    if (directive == "version") {
        uint32_t version = 0;
        if (!line.count(version))
            version = 0;
        d.version = version;
        if (version != 1) {
            if (reason)
                *reason = "aircraft.txt version " + std::to_string(version) + "; this reader reads 1";
            return false;
        }
    } else if (directive == "name") {
        d.name = line.rest();
    } else if (directive == "gltf") {
        d.gltf = line.rest();
    } else if (directive == "stage") {
        d.stage = line.rest();
    } else if (directive == "units_per_metre") {
        bool read = line.number(value);
        if (!read || value < 0.0f)
            line.warn("units_per_metre needs a positive number");
        if (read)
            d.unitsPerMetre = value;
    } else if (directive == "palettes") {
        std::string w;
        uint64_t hash = 0;
        while (line.word(w)) {
            if (!hexWord(w, hash)) {
                line.warn("palettes: " + w + " is not a hexadecimal number");
                break;
            }
            d.palettes.push_back(hash);
        }
    } else if (directive == "console_light") {
        readConsoleLight(line);
    } else if (directive == "colour_scale") {
        bool good = line.number(value) && value > 0.0f;
        if (!good)
            line.warn("colour_scale needs a positive number");
        d.colourScale = good ? value : 1.0f;
    } else if (directive == "origin_m") {
        if (!line.three(d.origin))
            line.warn("origin_m needs three numbers");
    } else if (directive == "lod") {
        readLod(line);
    } else if (directive == "shadow_level") {
        uint32_t level = 0;
        bool good = line.count(level) && level <= 7;
        if (!good)
            line.warn("shadow_level needs a level, 0 to 7");
        d.shadowLevel = good ? int32_t(level) : -1;
    } else if (directive == "texel_density") {
        readTexelDensity(line);
    } else if (directive == "control") {
        readControl(line);
    } else if (directive == "drive") {
        readDrive(line);
    } else if (directive == "schedule") {
        readSchedule(line);
    } else if (directive == "preset") {
        readPreset(line);
    } else if (directive == "lod_band") {
        bool good = line.number(value) && value >= 0.0f && value <= 0.5f;
        if (!good)
            line.warn("lod_band needs 0..0.5");
        d.lodBand = good ? value : 0.12f;
    } else if (directive == "part") {
        readPart(line);
    } else if (directive == "livery") {
        readLivery(line);
    } else if (directive == "livery_select" || directive == "livery_palettes") {
        readLiverySelect(line, directive == "livery_palettes");
    } else if (directive == "lamp") {
        readLamp(line);
    } else if (directive == "light") {
        readLight(line);
    } else if (directive == "nozzle") {
        readNozzle(line);
    } else if (directive == "motor") {
        readMotor(line);
    } else if (directive == "decal_layer") {
        if (!line.word(d.decalLayer))
            line.warn("decal_layer needs a material name");
    } else if (directive == "compare") {
        readCompare(line);
    } else {
        line.warn("unknown directive '" + directive + "', skipped");
    }
    return true;
}

// The names of controls the file uses but never declares, one warning each.
void checkControlNames(Description& d)
{
    auto declared = [&](const std::string& name) {
        return std::any_of(d.controls.begin(), d.controls.end(),
                           [&](const Description::Control& c) { return c.name == name; });
    };
    auto check = [&](const std::string& head, const std::string& name) {
        if (!declared(name))
            d.warnings.push_back(head + ": no control named '" + name + "'");
    };
    for (const auto& drive : d.drives)
        check("drive " + drive.target, drive.control);
    for (const auto& schedule : d.schedules) {
        check("schedule " + schedule.target, schedule.target);
        check("schedule " + schedule.target, schedule.source);
    }
    for (const auto& preset : d.presets)
        for (const auto& name : preset.controls)
            check("preset " + preset.name, name);
    for (const auto& nozzle : d.nozzles)
        for (const std::string* name : {&nozzle.exitControl, &nozzle.flameControl, &nozzle.gasControl})
            if (!name->empty())
                check("nozzle " + nozzle.name, *name);
}

} // namespace

int32_t driveParameterIndex(const std::string& name)
{
    if (name == "emissive_strength")
        return 0;
    if (name == "temperature")
        return 1;
    if (name == "heat")
        return 2;
    return -1;
}

bool parseNonNegative(const std::string& word, float& out)
{
    out = 0.0f;
    if (word.empty())
        return true;
    std::istringstream in(word);
    in >> out;
    return !in.fail() && in.peek() == std::char_traits<char>::eof() && out >= 0.0f;
}

bool readAircraftTxt(AircraftDescription& description, const std::shared_ptr<const PackageSource>& source,
                     std::string* reason)
{
    description = AircraftDescription();
    if (!source) {
        if (reason)
            *reason = "no folder is open";
        return false;
    }
    description.folder = source->path();
    description.source = source;
    const std::string folder = source->path();
    if (!source->holds("aircraft.txt")) {
        if (reason)
            *reason = "no aircraft.txt in " + source->describe();
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!source->readFile("aircraft.txt", bytes, reason))
        return false;
    bool versionRead = false;
    size_t start = 0;
    for (int number = 1; start < bytes.size(); ++number) {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n')
            ++end;
        std::string text(bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(end));
        start = end + 1;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.resize(hash);
        AircraftLine line(description, number, text);
        std::string directive;
        if (!line.word(directive))
            continue;
        versionRead |= directive == "version";
        if (!readDirective(line, directive, reason))
            return false;
    }
    checkControlNames(description);
    if (!versionRead) {
        if (reason)
            *reason = folder + "/aircraft.txt names no version";
        return false;
    }
    if (description.gltf.empty()) {
        if (reason)
            *reason = folder + "/aircraft.txt names no gltf";
        return false;
    }
    return true;
}

} // namespace qv
