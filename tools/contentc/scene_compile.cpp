// Scene sources (NAME.scn.txt) to stored scene streams: one record a line,
// records and fields as the format table names them, each field checked
// against its width and range, then every check of checkSceneRecord the
// loader makes (and the compiler's own) reported at its line.
#include "scene/scene_format.h"
#include "tools/contentc/contentc.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {
// Turns the text of one scene into stream bytes. compileSceneSource parses each line into a Record
// and hands it to compileRecord, which fills a SceneRecord through compileField and readField,
// checks it and appends its bytes to `out`. This struct carries what lasts from one record to the
// next: the check state and the growing bytes. An error does not stop the walk, so one run reports
// as many as it can. The caller's stream is touched only when no message was added.
struct SceneCompiler {
    const SceneFormat& format;
    const std::vector<std::string>& textures;
    SceneCheckState state;
    std::vector<uint8_t> out;
};

// Callback for SceneTextures: `names` must point to a vector of strings, as compileRecord passes
// it. The match is exact, case included.
bool inList(const void* names, const char* name)
{
    for (const std::string& t : *static_cast<const std::vector<std::string>*>(names))
        if (t == name) return true;
    return false;
}

std::string recordNames(const SceneFormat& format)
{
    std::string names;
    for (int i = 0; i < format.rowCount; ++i) names += std::string(format.rows[i].name) + ", ";
    return names + SceneOtherRecordName;
}

// Gives the digits when the value has no name, either past the table or at a null entry in it.
std::string modeText(const SceneField& f, uint32_t v)
{
    if (v < uint32_t(f.modeCount) && f.modeNames[v]) return f.modeNames[v];
    return std::to_string(v);
}

// An object index 0..127 from `key`; 0 when it is left out or bad.
uint32_t objectIndex(RecordReader& in, const char* key, bool required)
{
    const Field* f = in.has(key) ? in.find(key) : nullptr;
    if (!f) {
        if (required) in.error("'" + in.record.name + "' needs the field '" + key + "'");
        return 0;
    }
    // Parsed as 64-bit so that a large number is still compared at its true size: 127 passes, 128
    // is reported. The 0 returned after an error is only a filler, since any error keeps the
    // stream from being written.
    int64_t v = 0;
    if (!parseInteger(f->value, &v) || v < 0) {
        in.error(std::string("'") + key + "' must be an object index 0..127, found '" + f->value + "'");
        return 0;
    }
    if (v > SceneObjectSlots - 1) {
        in.error(std::string("'") + key + "' = " + f->value + ": object index above 127");
        return 0;
    }
    return uint32_t(v);
}

// A mode by name or as a stored number.
uint32_t modeValue(RecordReader& in, const SceneField& f)
{
    // Used without a null check: readField calls this only once it knows the field is given.
    const Field* given = in.find(f.name);
    for (int i = 0; i < f.modeCount; ++i)
        if (f.modeNames[i] && given->value == f.modeNames[i]) return uint32_t(i);
    int64_t v = 0;
    if (parseInteger(given->value, &v) && v >= 0 && v <= int64_t(f.max)) return uint32_t(v);
    std::string known;
    for (int i = 0; i < f.modeCount; ++i)
        if (f.modeNames[i]) known += std::string(known.empty() ? "" : ", ") + f.modeNames[i];
    in.error(std::string("'") + f.name + "' is " + known + " or a number 0.." + std::to_string(f.max) + ", not '" +
             given->value + "'");
    return 0;
}

// One field from the text into the record; `fallback` when it is left out.
void readField(RecordReader& in, const SceneField& f, double fallback, bool required, SceneRecord& r)
{
    // A default goes in as raw bits, a float one rounded to 32 bits first. A name left out is not
    // written at all and stays as clearSceneRecord left it.
    if (!in.has(f.name)) {
        if (required) in.error("'" + in.record.name + "' needs the field '" + f.name + "'");
        else if (f.kind == SceneF32) setSceneFieldBits(r, f, std::bit_cast<uint32_t>(float(fallback)));
        else if (f.kind != SceneName) setSceneFieldBits(r, f, uint32_t(fallback));
        return;
    }
    if (f.kind == SceneName) {
        const std::string text = in.text(f.name);
        if (text.size() > size_t(SceneMaxNameBytes)) {
            in.error("a name has at most 255 bytes, this one " + std::to_string(text.size()));
        } else if (text.find('\0') != std::string::npos) {
            in.error("a name cannot hold a zero byte");   // the reader would end it there
        } else {
            // No terminator is copied, so the bytes after the name stay as clearSceneRecord left
            // them.
            std::memcpy(sceneFieldName(r, f), text.data(), text.size());
        }
    } else if (f.kind == SceneF32) {
        const double v = in.real(f.name);
        // Both widths are tested: 1e39 is finite as a double but beyond the largest float, about
        // 3.4e38.
        if (!std::isfinite(v) || !std::isfinite(float(v)))
            in.error(std::string("'") + f.name + "' does not fit a 32-bit float");
        else
            setSceneFieldBits(r, f, std::bit_cast<uint32_t>(float(v)));
    } else if (f.role == FieldObject) {
        setSceneFieldBits(r, f, objectIndex(in, f.name, true));
    } else if (f.role == FieldMode) {
        setSceneFieldBits(r, f, modeValue(in, f));
    } else {
        setSceneFieldBits(r, f, uint32_t(in.integer(f.name, 0, f.max)));
    }
}

void compileField(RecordReader& in, const SceneRecordFormat& row, int i, SceneRecord& r)
{
    const SceneField& f = row.fields[i];
    if (f.gate >= 0) {   // stored, and given, only with its gate open
        if (in.has(f.name)) readField(in, f, 0, true, r);
        return;
    }
    // The gate may be left out, as its default follows the gated field: 1 when that is given, 0
    // when not. Written out, it has to agree, so gate 0 beside a given field and gate 1 without
    // one are both errors.
    if (f.gates >= 0) {   // a gate: open exactly when the field it gates is given
        const SceneField& gated = row.fields[f.gates];
        const bool given = in.has(gated.name);
        readField(in, f, given ? 1 : 0, false, r);
        const uint32_t v = sceneFieldBits(r, f);
        if (given && v == 0)
            in.error(std::string("'") + gated.name + "' is given but '" + f.name + "' is " + modeText(f, 0));
        if (!given && v != 0) in.error(std::string("'") + f.name + "' needs '" + gated.name + "'");
        return;
    }
    // Looks at the record, not the text, so it also works when the other field took its own
    // default. That field must already be stored, which the two passes in compileRecord see to.
    double fallback = f.fallback;
    if (f.rule == RuleFallbackWhen && sceneFieldBits(r, row.fields[f.whenIndex]) == f.whenValue)
        fallback = f.whenFallback;
    readField(in, f, fallback, f.required, r);
}

void compileRecord(SceneCompiler& c, RecordReader& in)
{
    // Counts from here so that only this record's own errors mark it as bad, not those of earlier
    // lines.
    const size_t errorsBefore = in.diag.messages.size();
    SceneRecord r;
    clearSceneRecord(r);
    const std::string& kind = in.record.name;
    if (const SceneRecordFormat* row = findSceneRow(c.format, kind)) {
        r.type = row->type;
        r.objectIndex = uint16_t(objectIndex(in, "object", row->objectUse != ObjectUnused));
        // A field whose default follows another field's value comes after the others.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < row->fieldCount; ++i)
                if ((row->fields[i].rule == RuleFallbackWhen) == (pass == 1)) compileField(in, *row, i, r);
    } else if (kind == SceneOtherRecordName) {
        const uint32_t type = uint32_t(in.integer("type", 0, 255));
        if (const SceneRecordFormat* known = findSceneRow(c.format, type))
            in.error("type " + std::to_string(type) + " is '" + known->name + "': write it by its name");
        r.type = uint8_t(type);
        r.objectIndex = uint16_t(objectIndex(in, "object", true));
    } else {
        in.error("unknown record '" + kind + "' (" + recordNames(c.format) + ")");
        return;
    }
    // Has to come before the count is compared, so that anything it reports also marks the record
    // as bad.
    in.finish();
    // After a bad field the record's values are not the source's: its checks would only mislead.
    const bool clean = in.diag.messages.size() == errorsBefore;
    // The check runs for a bad record too, with no list to fill, so that the shared state still
    // meets it before the records that follow.
    std::vector<std::string> faults;
    checkSceneRecord(c.format, c.state, r, SceneTextures{inList, &c.textures}, CheckAuthor, clean ? &faults : nullptr);
    for (const std::string& fault : faults) in.error(fault);
    // Bytes of a bad record are appended as well; they never leave, because compileSceneSource
    // returns before using `out`.
    writeSceneRecord(c.format, r, c.out);
}
}

bool compileSceneSource(const std::string& file, const std::string& text, const std::vector<std::string>& textures,
                        std::vector<uint8_t>* stream, Diagnostics& diag, const SceneFormat& format)
{
    // `diag` may already hold messages from other files, so success means no new ones.
    const size_t errorsBefore = diag.messages.size();
    SceneCompiler c{format, textures, {}, {}};
    int records = 0;
    for (const SourceLine& line : splitSourceLines(text)) {
        Record record;
        if (!parseRecord(file, line, &record, diag)) continue;
        // Tested for equality so that the limit is reported once, at the first record over it, and
        // not again at each later one.
        if (++records == SceneMaxRecords + 1)
            diag.error(file, line.number, "more than " + std::to_string(SceneMaxRecords) + " records in one scene");
        RecordReader in{file, record, diag};
        compileRecord(c, in);
    }
    if (diag.messages.size() != errorsBefore) return false;
    stream->clear();
    stream->push_back(SceneLeadByte);
    // The count has a single byte, so SceneMaxRecords must not go above 255.
    stream->push_back(uint8_t(records));
    stream->insert(stream->end(), c.out.begin(), c.out.end());
    stream->push_back(SceneTailByte);
    // Rounds the size up to the alignment and fills with zeros. With 8, an empty scene's 3 bytes
    // (lead, count 0, tail) become (3 + 7) / 8 * 8 = 8, and 16 stays 16.
    stream->resize((stream->size() + SceneStreamAlignment - 1) / SceneStreamAlignment * SceneStreamAlignment, 0);
    return true;
}

bool compileSceneSource(const std::string& file, const std::string& text, const std::vector<std::string>& textures,
                        std::vector<uint8_t>* stream, Diagnostics& diag)
{
    return compileSceneSource(file, text, textures, stream, diag, sceneFormat);
}
