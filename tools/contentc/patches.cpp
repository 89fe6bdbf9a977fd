// The "patches" kind: one text file per instrument patch, compiled into the
// patch byte strings and the patchTable the synthesizer reads. The records
// and keys are the rows of the patch format (synth/patch_format.h); the
// text form is described in content/patches/README.md.
//
//   patch instrument=0 sampleLength=11025
//   osc0 wave=sine pitch=90 route.pitch=0 route.level=1
//   env1 decay=240 base=1
//
// Oscillators and envelopes not listed are off (one zero byte each).
#include "tools/contentc/contentc.h"

#include <cstring>
#include <map>

namespace {

int recordCount(PatchRecord record) { return patchRecordKinds[int(record)].count; }

// Counts the zero bits below the lowest set bit: 0x30 is halved four times to reach 0x03, giving
// 4. The test on mask itself ends the loop for an empty mask, which gives 0.
int shiftOf(uint8_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask = uint8_t(mask >> 1);
        ++shift;
    }
    return shift;
}

// The text key of one stored value: the row's name, or name.item for a row of several.
std::string keyOf(const PatchField& field, int item)
{
    // Compiler and printer both build their keys here, so printed text uses the same spelling the
    // compiler looks up. A row with itemNames needs one name for each of its count items.
    if (field.count == 1 || !field.itemNames) return field.name;
    return std::string(field.name) + "." + field.itemNames[item];
}

// Every value of a patch by row, record and item, and whether the layout stores it.
struct PatchValues {
    // Held by reference, so the format must outlive the values.
    const PatchFormat& format;
    std::vector<std::vector<uint32_t>> values;
    std::vector<std::vector<bool>> stored;

    explicit PatchValues(const PatchFormat& f) : format(f)
    {
        for (int i = 0; i < f.fieldCount; ++i) {
            const PatchField& field = f.fields[i];
            // One flat vector per row holds the items of record 0, then those of record 1, and so
            // on.
            const size_t n = size_t(recordCount(field.record)) * field.count;
            // A gate starts at 0, so a record the text never lists stays off. Other rows start at
            // their fallback, which is what rows skipped by readRecord keep.
            values.emplace_back(n, field.role == PatchRole::Gate ? 0 : field.fallback);
            stored.emplace_back(n, false);
        }
    }
    // For a row of 2 items, item 1 of record 3 lands in slot 3 * 2 + 1 = 7.
    size_t slot(int f, int record, int item) const { return size_t(record * format.fields[f].count + item); }
    uint32_t& at(int f, int record, int item) { return values[size_t(f)][slot(f, record, item)]; }
    bool isStored(int f, int record, int item) const { return stored[size_t(f)][slot(f, record, item)]; }
    // Used when reading a compiled patch. The text compiler writes through at() instead and leaves
    // the stored flags false.
    void store(int f, int record, int item, uint32_t value)
    {
        at(f, record, item) = value;
        stored[size_t(f)][slot(f, record, item)] = true;
    }
};

// ---- text to values ---------------------------------------------------------

struct PatchCompiler {
    const std::string& file;
    const PatchFormat& format;
    Diagnostics& diag;
    PatchValues values;
    int closedBy = -1;   // a format tag other than PatchFormatTag: nothing after it is stored

    std::string closedMessage() const
    {
        return "a patch of format " + std::to_string(closedBy) + " holds nothing after its tag";
    }

    // Gives the group's value unshifted; modeValue moves it into place. After an error it returns
    // 0 so that reading can go on and find further errors, and the recorded message stops the
    // compile later.
    uint32_t bitsValue(RecordReader& r, const PatchBits& bits)
    {
        // The largest value is the mask moved down to bit 0: 0x30 >> 4 allows 0..3.
        const int64_t largest = bits.mask >> shiftOf(bits.mask);
        const Field* f = r.find(bits.name);
        if (!f) {
            if (bits.required) r.error("'" + r.record.name + "' needs the field '" + bits.name + "'");
            return 0;
        }
        // A value's name stands for its index in valueNames. Names are tried before numbers, and a
        // plain number in range is accepted too.
        for (int i = 0; i < bits.valueNameCount; ++i)
            if (f->value == bits.valueNames[i]) return uint32_t(i);
        int64_t v = 0;
        if (parseInteger(f->value, &v) && v >= 0 && v <= largest) return uint32_t(v);
        std::string names;
        for (int i = 0; i < bits.valueNameCount; ++i) names += std::string(bits.valueNames[i]) + ", ";
        // Turns the last ", " into " or ", so two names a and b read "a, b or 0..3" once the range
        // is appended.
        if (!names.empty()) names.replace(names.size() - 2, 2, " or ");
        r.error("'" + std::string(bits.name) + "' must be " + names + "0.." + std::to_string(largest) + ", found '" +
                f->value + "'");
        return 0;
    }

    // A Mode value: the named bit groups, and the bits of every row the text gives.
    uint32_t modeValue(RecordReader& r, const PatchField& field)
    {
        uint32_t mode = 0;
        for (int b = 0; b < field.bitCount; ++b) {
            const PatchBits& bits = field.bits[b];
            mode |= (bitsValue(r, bits) << shiftOf(bits.mask)) & bits.mask;
        }
        // A row with storedWhen bits is present only when the mode has them. Giving any one of its
        // items in the text sets those bits, so the author need not state them separately.
        for (int g = 0; g < format.fieldCount; ++g) {
            const PatchField& gated = format.fields[g];
            if (gated.record != field.record || !gated.storedWhen) continue;
            for (int item = 0; item < gated.count; ++item)
                if (r.has(keyOf(gated, item).c_str())) mode |= gated.storedWhen;
        }
        return mode;
    }

    // The values of one record of `kind` from its source line.
    void readRecord(RecordReader& r, PatchRecord kind, int index)
    {
        // Rows are read in format order and the mode starts at 0, so a Mode row must come before
        // the rows whose storedWhen depends on it.
        uint32_t mode = 0;
        for (int f = 0; f < format.fieldCount; ++f) {
            const PatchField& field = format.fields[f];
            if (field.record != kind) continue;
            // Once a foreign tag has closed the patch, later rows take no values; any key given
            // for them is an error, including the bit group names of a Mode row.
            if (closedBy >= 0) {
                for (int item = 0; item < field.count; ++item) {
                    const std::string key = keyOf(field, item);
                    if (r.has(key.c_str())) {
                        r.error(closedMessage());
                        r.find(key.c_str());
                    }
                }
                if (field.role == PatchRole::Mode)
                    for (int b = 0; b < field.bitCount; ++b)
                        if (r.find(field.bits[b].name)) r.error(closedMessage());
                continue;
            }
            // All bits of storedWhen must be set; a row with storedWhen 0 always passes. A skipped
            // row keeps its starting values.
            if ((mode & field.storedWhen) != field.storedWhen) continue;
            for (int item = 0; item < field.count; ++item) {
                const std::string key = keyOf(field, item);
                uint32_t value = 0;
                if (field.role == PatchRole::Mode) {
                    // Kept in mode as well as value, because the following rows are tested against
                    // it.
                    value = mode = modeValue(r, field);
                } else if (field.role == PatchRole::Gate) {
                    value = uint32_t(r.integerOr(key.c_str(), 1, field.min, field.max));   // listed: on
                } else if (field.required) {
                    value = uint32_t(r.integer(key.c_str(), field.min, field.max));
                } else {
                    value = uint32_t(r.integerOr(key.c_str(), field.fallback, field.min, field.max));
                }
                values.at(f, index, item) = value;
                // Tested after the value is set, so the tag itself is kept and only what comes
                // after it is refused, both in this record and in later ones.
                if (field.role == PatchRole::Tag && value != PatchFormatTag) closedBy = int(value);
            }
        }
        r.finish();
    }
};

// "osc3" -> kind Oscillator, index 3; false when the name is no record of the format.
bool recordOf(const std::string& name, PatchRecord* kind, int* index)
{
    // Starts at 1 because kind 0 is the head record, which has no index and is handled by the
    // caller.
    for (int k = 1; k < int(std::size(patchRecordKinds)); ++k) {
        const PatchRecordKind& candidate = patchRecordKinds[k];
        const size_t n = std::strlen(candidate.name);
        // The name must be the kind's name plus exactly one character: "osc3" has 3 + 1, while
        // "osc12" is too long and matches no such kind. An index therefore cannot exceed 9.
        if (name.size() != n + 1 || name.compare(0, n, candidate.name) != 0) continue;
        const int digit = name[n] - '0';
        if (digit < 0 || digit >= candidate.count) return false;
        *kind = PatchRecord(k);
        *index = digit;
        return true;
    }
    return false;
}

// Lists the accepted names for the unknown-record message; a kind "osc" with a count of 4 appears
// as "osc0..osc3".
std::string recordList()
{
    std::string list = patchRecordKinds[0].name;
    for (int k = 1; k < int(std::size(patchRecordKinds)); ++k)
        list += std::string(", ") + patchRecordKinds[k].name + "0.." + patchRecordKinds[k].name +
                std::to_string(patchRecordKinds[k].count - 1);
    return list;
}

// Writes the low byte first: 0x1234 with width 2 gives 0x34, 0x12. The width must not exceed 4,
// since shifting a 32-bit value by 32 is undefined.
void writeValue(ByteWriter& out, int width, uint32_t value)
{
    for (int i = 0; i < width; ++i) out.u8(value >> (8 * i));
}

// ---- values to text -----------------------------------------------------------

struct PatchPrinter {
    const PatchFormat& format;
    PatchValues& values;
    std::string* error;

    // Appends " key=value" for the record's stored values the text must say; false when one cannot be said.
    bool printRecord(PatchRecord kind, int index, const std::string& where, std::string* out)
    {
        for (int f = 0; f < format.fieldCount; ++f) {
            const PatchField& field = format.fields[f];
            if (field.record != kind) continue;
            for (int item = 0; item < field.count; ++item) {
                if (!values.isStored(f, index, item)) continue;
                const uint32_t v = values.at(f, index, item);
                const std::string key = keyOf(field, item);
                if (field.role == PatchRole::Mode) {
                    if (!printMode(field, kind, v, where, out)) return false;
                    continue;
                }
                // These are the values readRecord supplies for a missing key: 1 for the gate of a
                // listed record, the fallback for other rows.
                const uint32_t omitted = field.role == PatchRole::Gate ? 1 : field.fallback;
                // A row with storedWhen is written even at its fallback, because the presence of
                // its key is what makes modeValue set the mode bits again.
                const bool shown = field.required || field.listed || field.storedWhen || v != omitted;
                if (!shown) continue;
                // The compiler holds the key to the same limits, so text with this value could not
                // be compiled back.
                if (v < field.min || v > field.max) {
                    *error = where + ": '" + key + "' = " + std::to_string(v) + " is out of range " +
                             std::to_string(field.min) + ".." + std::to_string(field.max);
                    return false;
                }
                *out += " " + key + "=" + std::to_string(v);
            }
        }
        return true;
    }

    // Writes the named bit groups and checks that the text can reproduce the whole mode. The
    // variable said gathers each bit that some key accounts for.
    bool printMode(const PatchField& field, PatchRecord kind, uint32_t mode, const std::string& where, std::string* out)
    {
        uint32_t said = 0;
        for (int b = 0; b < field.bitCount; ++b) {
            const PatchBits& bits = field.bits[b];
            said |= bits.mask;
            const uint32_t v = (mode & bits.mask) >> shiftOf(bits.mask);
            // An optional group at 0 can be left out, since bitsValue returns 0 for a missing one.
            if (!bits.required && v == 0) continue;
            *out += std::string(" ") + bits.name + "=" +
                    (int(v) < bits.valueNameCount ? std::string(bits.valueNames[v]) : std::to_string(v));
        }
        // These bits need no key of their own; the keys of the rows they control bring them back.
        for (int g = 0; g < format.fieldCount; ++g)
            if (format.fields[g].record == kind) said |= format.fields[g].storedWhen;
        // Fails rather than drop a bit silently: mode 0x13 with said 0x03 leaves 0x10, reported as
        // bits 16.
        if (mode & ~said) {
            *error = where + ": '" + field.name + "' bits " + std::to_string(mode & ~said) + " have no key";
            return false;
        }
        return true;
    }
};

}  // namespace

bool compilePatchText(const std::string& file, const std::string& text, std::vector<uint8_t>* bytes,
                      int* instrument, Diagnostics& diag, const PatchFormat& format)
{
    // The diagnostics are shared by all sources, so only messages added from here on count against
    // this file.
    const size_t errorsBefore = diag.messages.size();
    std::vector<Record> records;
    for (const SourceLine& line : splitSourceLines(text)) {
        Record record;
        if (parseRecord(file, line, &record, diag)) records.push_back(record);
    }
    // Stops only after each line has been parsed, so one run reports the syntax errors of the
    // whole file.
    if (diag.messages.size() != errorsBefore) return false;
    const std::string head = patchRecordKinds[0].name;
    if (records.empty() || records[0].name != head) {
        diag.error(file, records.empty() ? 0 : records[0].line, "a patch starts with a '" + head + "' record");
        return false;
    }

    // Starts with the defaults for every record. The records below overwrite them, and those not
    // listed keep gate 0.
    PatchCompiler compiler{file, format, diag, PatchValues(format)};
    // The instrument is taken from the same reader that readRecord then uses and finishes, so it
    // must be read first.
    RecordReader headReader{file, records[0], diag};
    *instrument = int(headReader.integer("instrument", 0, PatchTableSize - 1));   // the table index, not stored
    compiler.readRecord(headReader, PatchRecord::Patch, 0);

    std::map<std::pair<PatchRecord, int>, int> firstLine;
    for (size_t i = 1; i < records.size(); ++i) {
        Record& r = records[i];
        PatchRecord kind;
        int index = 0;
        if (r.name == head) {
            diag.error(file, r.line, "only one '" + head + "' record per file");
            continue;
        }
        if (!recordOf(r.name, &kind, &index)) {
            diag.error(file, r.line, "unknown record '" + r.name + "' (" + recordList() + ")");
            continue;
        }
        // A new map entry starts at 0, which means not seen yet; otherwise it holds the line of
        // the first use for the duplicate message.
        int& first = firstLine[{kind, index}];
        if (first) {
            diag.error(file, r.line, "'" + r.name + "' given twice (first at line " + std::to_string(first) + ")");
            continue;
        }
        first = r.line;
        if (compiler.closedBy >= 0) {
            diag.error(file, r.line, compiler.closedMessage());
            continue;
        }
        RecordReader reader{file, r, diag};
        compiler.readRecord(reader, kind, index);   // a listed record is on unless its gate says otherwise
    }
    // No bytes are produced unless every record was read without an error.
    if (diag.messages.size() != errorsBefore) return false;

    ByteWriter out;
    // The walk decides which values are asked for and in what order. The callback hands each one
    // back through value and appends it in the row's width, low byte first.
    walkPatchLayout(format, [&](int f, int record, int item, uint32_t* value) {
        *value = compiler.values.at(f, record, item);
        writeValue(out, format.fields[f].width, *value);
        return true;
    });
    *bytes = out.bytes;
    return true;
}

// The reverse of compilePatchText. The instrument comes from the caller because the bytes do not
// hold it, and text is set only on success.
bool decompilePatch(const uint8_t* bytes, size_t size, int instrument, std::string* text, std::string* error,
                    const PatchFormat& format)
{
    PatchValues values(format);
    uint32_t used = 0;
    // The layout reader is given a 32-bit size, so a larger one is capped instead of wrapping to a
    // small number.
    const uint32_t limit = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
    const bool whole = readPatchLayout(
        format, bytes, limit,
        [&](int f, int record, int item, uint32_t value) { values.store(f, record, item, value); },
        &used);
    if (!whole) {
        *error = "patch ends early at byte " + std::to_string(used);
        return false;
    }
    PatchPrinter printer{format, values, error};
    std::string out = std::string(patchRecordKinds[0].name) + " instrument=" + std::to_string(instrument);
    if (!printer.printRecord(PatchRecord::Patch, 0, patchRecordKinds[0].name, &out)) return false;
    out += "\n";
    for (int k = 1; k < int(std::size(patchRecordKinds)); ++k) {
        const PatchRecord kind = PatchRecord(k);
        for (int r = 0; r < patchRecordKinds[k].count; ++r) {
            // A record is written when anything of it is stored and its gate, if it has one, is on.
            bool any = false, on = true;
            // Item 0 is enough to tell whether a row is stored for this record. A stored gate of 0
            // turns the record off.
            for (int f = 0; f < format.fieldCount; ++f) {
                const PatchField& field = format.fields[f];
                if (field.record != kind || !values.isStored(f, r, 0)) continue;
                any = true;
                if (field.role == PatchRole::Gate && values.at(f, r, 0) == 0) on = false;
            }
            // A record left out compiles back with its gate at 0, so one that is switched off
            // needs no line.
            if (!any || !on) continue;
            const std::string name = patchRecordKinds[k].name + std::to_string(r);
            out += name;
            if (!printer.printRecord(kind, r, name, &out)) return false;
            out += "\n";
        }
    }
    *text = out;
    return true;
}

bool compilePatches(const KindJob& job, std::string* cpp, Diagnostics& diag)
{
    // Keyed by instrument, so the order of the sources on the command line does not change the
    // table.
    std::map<int, std::pair<std::string, std::vector<uint8_t>>> patches;
    for (const std::string& source : job.sources) {
        std::string text;
        if (!readWholeFile(source, &text)) {
            diag.error(source, 0, "cannot read");
            continue;
        }
        std::vector<uint8_t> bytes;
        int instrument = 0;
        // A failed source is skipped, not fatal, so the errors of the remaining sources are
        // reported in the same run.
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
    // Both tables get an entry for every index. An instrument without a patch has nullptr and size
    // 0, which keeps patchTable and patchSizes in step.
    for (int i = 0; i < PatchTableSize; ++i) {
        auto found = patches.find(i);
        const std::string name = "patch" + std::to_string(i);
        if (found != patches.end()) {
            const std::string& path = found->second.first;
            // Cuts the path to its file name. Without a '/', find_last_of returns npos, and npos +
            // 1 wraps to 0, which keeps the whole path.
            out += "// " + path.substr(path.find_last_of('/') + 1) + "\n" + cppByteArray(name, found->second.second) + "\n";
            table += name;
            sizes += std::to_string(found->second.second.size());
        } else {
            table += "nullptr";
            sizes += "0";
        }
        if (i + 1 < PatchTableSize) {
            table += ", ";
            sizes += ", ";
        }
    }
    *cpp = out + table + "};\n" + sizes + "};\n";
    return true;
}
