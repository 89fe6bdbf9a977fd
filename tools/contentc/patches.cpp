// The "patches" kind: one text file per instrument patch, compiled into the
// patch byte strings and the patchTable the synthesizer reads.
//
//   patch instrument=0 length=11025            # format=1 channels=2 by default
//   osc0 wave=sine pitch=90 route.pitch=0 route.level=1
//   env1 decay=240 base=1
//
// Oscillators and envelopes not listed are off (one zero byte each).
#include "tools/contentc/contentc.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr int Oscillators = 8;
constexpr int Envelopes = 8;
constexpr int PatchInstruments = 10;

const char* const waveNames[4] = {"sine", "saw", "triangle", "noise"};
const char* const slotKeys[8] = {"route.pitch", "route.level", "route.drive", "route.fold",
                                 "route.4",     "route.5",     "route.6",     "route.7"};

struct EnvelopeField {
    const char* key;
    uint8_t fallback;
};
const EnvelopeField envelopeFields[9] = {{"delay", 0},        {"attack", 0},       {"hold", 0},
                                         {"decay", 255},      {"sustainTime", 0},  {"sustainLevel", 0},
                                         {"release", 0},      {"peak", 255},       {"base", 0}};

// "osc3" -> 3 for prefix "osc"; -1 when the name is not prefix + one digit
int indexedName(const std::string& name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (name.size() != n + 1 || name.compare(0, n, prefix) != 0) return -1;
    const char digit = name[n];
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

int waveNumber(RecordReader& r)
{
    const Field* f = r.find("wave");
    if (!f) {
        r.error("'" + r.record.name + "' needs the field 'wave'");
        return 0;
    }
    for (int i = 0; i < 4; ++i)
        if (f->value == waveNames[i]) return i;
    int64_t v = 0;
    if (parseInteger(f->value, &v) && v >= 0 && v <= 7) return int(v);
    r.error("'wave' must be sine, saw, triangle, noise or 0..7, found '" + f->value + "'");
    return 0;
}

void writeOscillator(RecordReader& r, ByteWriter& out)
{
    const int active = int(r.integerOr("active", 1, 1, 255));
    const int wave = waveNumber(r);
    const int level = int(r.integerOr("level", 255, 0, 255));
    const int gain = int(r.integerOr("gain", 128, 0, 255));
    const int drive = int(r.integerOr("drive", 0, 0, 255));
    const int fold = int(r.integerOr("fold", 0, 0, 255));
    const int invert = int(r.integerOr("invert", 0, 0, 1));
    const int spare = int(r.integerOr("spareBits", 0, 0, 3));
    const bool echo = r.has("echoDelay") || r.has("echoMix");
    const bool chorus = r.has("chorusDepth") || r.has("chorusMix");
    const int mode = wave | invert << 3 | (echo ? 0x10 : 0) | (chorus ? 0x20 : 0) | spare << 6;
    out.u8(active);
    out.u8(level);
    out.u8(mode);
    out.u8(gain);
    out.u8(drive);
    out.u8(fold);
    if (echo) {
        out.u8(uint32_t(r.integer("echoDelay", 0, 255)));
        out.u8(uint32_t(r.integer("echoMix", 0, 255)));
    }
    if (chorus) {
        out.u8(uint32_t(r.integer("chorusDepth", 0, 255)));
        out.u8(uint32_t(r.integer("chorusMix", 0, 255)));
    }
    out.u16(uint32_t(r.integerOr("pitch", 10, 0, 65535)));
    for (const char* key : slotKeys) out.u8(uint32_t(r.integerOr(key, 9, 0, 7)));
    r.finish();
}

void writeEnvelope(RecordReader& r, ByteWriter& out)
{
    out.u8(uint32_t(r.integerOr("present", 1, 1, 255)));
    for (const EnvelopeField& f : envelopeFields) out.u8(uint32_t(r.integerOr(f.key, f.fallback, 0, 255)));
    r.finish();
}

}  // namespace

bool compilePatchText(const std::string& file, const std::string& text, std::vector<uint8_t>* bytes,
                      int* instrument, Diagnostics& diag)
{
    const size_t errorsBefore = diag.messages.size();
    std::vector<Record> records;
    for (const SourceLine& line : splitSourceLines(text)) {
        Record record;
        if (parseRecord(file, line, &record, diag)) records.push_back(record);
    }
    if (diag.messages.size() != errorsBefore) return false;
    if (records.empty() || records[0].name != "patch") {
        diag.error(file, records.empty() ? 0 : records[0].line, "a patch starts with a 'patch' record");
        return false;
    }
    RecordReader head{file, records[0], diag};
    *instrument = int(head.integer("instrument", 0, PatchInstruments - 1));
    const int format = int(head.integerOr("format", 1, 0, 255));
    int channels = 2;
    int64_t length = 0;
    if (format == 1) {
        channels = int(head.integerOr("channels", 2, 0, 255));
        length = head.integer("length", 0, 0xFFFFFFFF);
    } else if (head.has("channels") || head.has("length")) {
        head.error("a patch of format " + std::to_string(format) + " holds nothing after its tag");
        head.find("channels");
        head.find("length");
    }
    head.finish();

    const Record* oscillators[Oscillators] = {};
    const Record* envelopes[Envelopes] = {};
    for (size_t i = 1; i < records.size(); ++i) {
        const Record& r = records[i];
        const int osc = indexedName(r.name, "osc");
        const int env = indexedName(r.name, "env");
        const Record** slot = osc >= 0 && osc < Oscillators   ? &oscillators[osc]
                              : env >= 0 && env < Envelopes ? &envelopes[env]
                                                            : nullptr;
        if (r.name == "patch") {
            diag.error(file, r.line, "only one 'patch' record per file");
        } else if (!slot) {
            diag.error(file, r.line, "unknown record '" + r.name + "' (patch, osc0..osc7, env0..env7)");
        } else if (format != 1) {
            diag.error(file, r.line, "a patch of format " + std::to_string(format) + " holds nothing after its tag");
        } else if (*slot) {
            diag.error(file, r.line, "'" + r.name + "' given twice (first at line " + std::to_string((*slot)->line) + ")");
        } else {
            *slot = &r;
        }
    }

    ByteWriter out;
    out.u8(uint32_t(format));
    if (format == 1) {
        for (const Record* r : oscillators) {
            if (!r) {
                out.u8(0);
                continue;
            }
            Record copy = *r;
            RecordReader reader{file, copy, diag};
            writeOscillator(reader, out);
        }
        out.u8(uint32_t(channels));
        out.u32(uint32_t(length));
        for (const Record* r : envelopes) {
            if (!r) {
                out.u8(0);
                continue;
            }
            Record copy = *r;
            RecordReader reader{file, copy, diag};
            writeEnvelope(reader, out);
        }
    }
    if (diag.messages.size() != errorsBefore) return false;
    *bytes = out.bytes;
    return true;
}

bool decompilePatch(const uint8_t* bytes, size_t size, int instrument, std::string* text, std::string* error)
{
    size_t at = 0;
    auto take = [&](size_t n) -> const uint8_t* {
        if (at + n > size) return nullptr;
        const uint8_t* p = bytes + at;
        at += n;
        return p;
    };
    auto cut = [&]() {
        *error = "patch ends early at byte " + std::to_string(at);
        return false;
    };
    std::string out;
    const uint8_t* tag = take(1);
    if (!tag) return cut();
    out += "patch instrument=" + std::to_string(instrument);
    if (tag[0] != 1) {
        *text = out + " format=" + std::to_string(tag[0]) + "\n";
        return true;
    }
    std::string body;
    for (int o = 0; o < Oscillators; ++o) {
        const uint8_t* active = take(1);
        if (!active) return cut();
        if (active[0] == 0) continue;
        const uint8_t* f = take(5);
        if (!f) return cut();
        const int mode = f[1];
        const int wave = mode & 7;
        body += "osc" + std::to_string(o);
        if (active[0] != 1) body += " active=" + std::to_string(active[0]);
        body += " wave=" + (wave < 4 ? std::string(waveNames[wave]) : std::to_string(wave));
        body += " level=" + std::to_string(f[0]) + " gain=" + std::to_string(f[2]);
        if (f[3]) body += " drive=" + std::to_string(f[3]);
        if (f[4]) body += " fold=" + std::to_string(f[4]);
        if (mode & 0x08) body += " invert=1";
        if (mode >> 6) body += " spareBits=" + std::to_string(mode >> 6);
        if (mode & 0x10) {
            const uint8_t* e = take(2);
            if (!e) return cut();
            body += " echoDelay=" + std::to_string(e[0]) + " echoMix=" + std::to_string(e[1]);
        }
        if (mode & 0x20) {
            const uint8_t* c = take(2);
            if (!c) return cut();
            body += " chorusDepth=" + std::to_string(c[0]) + " chorusMix=" + std::to_string(c[1]);
        }
        const uint8_t* p = take(10);
        if (!p) return cut();
        body += " pitch=" + std::to_string(p[0] | p[1] << 8);
        for (int slot = 0; slot < 8; ++slot) {
            const int route = p[2 + slot];
            if (route == 9) continue;
            if (route > 7) {
                *error = "oscillator " + std::to_string(o) + " routes slot " + std::to_string(slot) +
                         " from envelope " + std::to_string(route) + ", which does not exist";
                return false;
            }
            body += std::string(" ") + slotKeys[slot] + "=" + std::to_string(route);
        }
        body += "\n";
    }
    const uint8_t* h = take(5);
    if (!h) return cut();
    out += " length=" + std::to_string(uint32_t(h[1]) | uint32_t(h[2]) << 8 | uint32_t(h[3]) << 16 |
                                       uint32_t(h[4]) << 24);
    if (h[0] != 2) out += " channels=" + std::to_string(h[0]);
    out += "\n" + body;
    for (int e = 0; e < Envelopes; ++e) {
        const uint8_t* present = take(1);
        if (!present) return cut();
        if (present[0] == 0) continue;
        const uint8_t* f = take(9);
        if (!f) return cut();
        out += "env" + std::to_string(e);
        if (present[0] != 1) out += " present=" + std::to_string(present[0]);
        for (int i = 0; i < 9; ++i) out += std::string(" ") + envelopeFields[i].key + "=" + std::to_string(f[i]);
        out += "\n";
    }
    *text = out;
    return true;
}

bool compilePatches(const KindJob& job, std::string* cpp, Diagnostics& diag)
{
    std::map<int, std::pair<std::string, std::vector<uint8_t>>> patches;
    for (const std::string& source : job.sources) {
        std::string text;
        if (!readWholeFile(source, &text)) {
            diag.error(source, 0, "cannot read");
            continue;
        }
        std::vector<uint8_t> bytes;
        int instrument = 0;
        if (!compilePatchText(source, text, &bytes, &instrument, diag)) continue;
        auto found = patches.find(instrument);
        if (found != patches.end()) {
            diag.error(source, 1, "instrument " + std::to_string(instrument) + " already has a patch in " +
                                      found->second.first);
            continue;
        }
        patches[instrument] = {source, bytes};
    }
    if (diag.failed()) return false;
    std::string out = "// Generated by selvatrix-contentc patches; edit content/patches/ instead.\n"
                      "#include \"content/content.h\"\n\n";
    std::string table = "const uint8_t* const patchTable[PatchTableSize] = {";
    std::string sizes = "const uint32_t patchSizes[PatchTableSize] = {";
    for (int i = 0; i < PatchInstruments; ++i) {
        auto found = patches.find(i);
        const std::string name = "patch" + std::to_string(i);
        if (found != patches.end()) {
            const std::string& path = found->second.first;
            out += "// " + path.substr(path.find_last_of('/') + 1) + "\n" + cppByteArray(name, found->second.second) + "\n";
            table += name;
            sizes += std::to_string(found->second.second.size());
        } else {
            table += "nullptr";
            sizes += "0";
        }
        if (i + 1 < PatchInstruments) {
            table += ", ";
            sizes += ", ";
        }
    }
    *cpp = out + table + "};\n" + sizes + "};\n";
    return true;
}
