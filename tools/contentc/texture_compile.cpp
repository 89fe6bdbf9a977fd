// Texture script sources (NAME.ptx.txt) to the stored script bytes: each
// record's fields are written as its row in the format lists them.
#include "tools/contentc/contentc.h"

#include <cmath>
#include <cstring>

namespace {

// Compiles a texture script from text to bytes: a marker byte, a record count, then for each
// record its opcode, its target layer and its fields. Fields are looked up by name but stored in
// the order of the format's row, so their order on the text line does not matter. Records collect
// in a separate buffer while errors go to the diagnostics. A bad field does not stop the run, so
// one pass can report several errors, and the bytes reach the caller only if no message was added.
bool parseHexColour(const std::string& text, uint32_t* colour)
{
    std::string digits = text;
    // An eight-character "0x123456" loses its prefix here and goes on as six digits. A bare "0x"
    // keeps it and fails the length test.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    // Eight digits are exactly 32 bits, so the shifts below lose nothing. Six digits leave the top
    // byte zero.
    if (digits.size() != 6 && digits.size() != 8) return false;
    uint32_t value = 0;
    for (char c : digits) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        // Each digit moves the earlier ones up four bits: "1F" at the end gives 1, then 1 << 4 |
        // 15 = 31.
        value = value << 4 | uint32_t(d);
    }
    *colour = value;
    return true;
}

// On failure the error is already reported and *colour keeps the value the caller gave it, because
// parseHexColour assigns only after the last digit has passed.
bool requiredColour(RecordReader& reader, const char* key, uint32_t* colour)
{
    const Field* field = reader.find(key);
    if (!field) {
        reader.error("'" + reader.record.name + "' needs the field '" + key + "'");
        return false;
    }
    if (!parseHexColour(field->value, colour)) {
        reader.error(std::string("'") + key + "' wants a hex colour RRGGBB, found '" + field->value + "'");
        return false;
    }
    return true;
}

// "RRGGBB@POSITION,..." with 2 to 8 stops; a stop without @ sits at index x 8192.
void writeRamp(RecordReader& reader, const ScriptField& desc, ByteWriter& out)
{
    const Field* field = reader.find(desc.name);
    if (!field) {
        reader.error("'" + reader.record.name + "' needs the field '" + desc.name + "'");
        return;
    }
    std::vector<std::string> stops;
    size_t start = 0;
    // A piece is pushed before the test for a further comma, so an empty value gives one empty
    // stop and a trailing comma gives an empty last one. Both then count as stops, and an empty
    // stop fails the colour check.
    for (;;) {
        size_t comma = field->value.find(',', start);
        stops.push_back(field->value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (int64_t(stops.size()) < desc.min || int64_t(stops.size()) > desc.max) {
        reader.error("a ramp has " + std::to_string(desc.min) + " to " + std::to_string(desc.max) +
                     " stops, this one " + std::to_string(stops.size()));
        return;
    }
    // The stops go to a buffer of their own, so a bad stop halfway through adds no partial ramp to
    // the record.
    ByteWriter ramp;
    ramp.u8(uint32_t(stops.size()));
    for (size_t i = 0; i < stops.size(); ++i) {
        const std::string& stop = stops[i];
        size_t at = stop.find('@');
        uint32_t colour = 0;
        // This default stands unless the stop has an @ part: the third stop (i = 2) without one
        // sits at 16384.
        int64_t position = int64_t(i) * RampSegment;
        if (!parseHexColour(stop.substr(0, at), &colour) ||
            (at != std::string::npos && !parseInteger(stop.substr(at + 1), &position))) {
            reader.error("ramp stop '" + stop + "' is not RRGGBB@POSITION");
            return;
        }
        // The position is stored in 16 bits, so it must be checked before the narrowing cast
        // below.
        if (position < 0 || position > 0xFFFF) {
            reader.error("ramp position " + std::to_string(position) + " is out of range 0..65535");
            return;
        }
        ramp.u32(colour);
        ramp.u16(uint32_t(position));
    }
    out.raw(ramp.bytes.data(), ramp.bytes.size());
}


// Builds one 32-bit word from several text fields, each found by its part's own name and limits.
// With bias 1 and shift 24, a value of 256 is stored as 255 << 24. Nothing is masked, so a part's
// min and max must keep value minus bias within its bits, or it would spill into its neighbours.
void writePacked(RecordReader& reader, const ScriptField& desc, ByteWriter& out)
{
    uint32_t word = 0;
    for (int p = 0; p < desc.partCount; ++p) {
        const ScriptFieldPart& part = desc.parts[p];
        int64_t value = reader.integer(part.name, part.min, part.max);
        word |= uint32_t(value - part.bias) << part.shift;
    }
    out.u32(word);
}

// Stores four bytes on success and nothing on failure. The gap does no harm, because the reported
// error makes the compile discard the whole buffer.
void writeReal(RecordReader& reader, const ScriptField& desc, ByteWriter& out)
{
    const Field* field = reader.find(desc.name);
    if (!field) {
        reader.error("'" + reader.record.name + "' needs the field '" + desc.name + "'");
        return;
    }
    // 0x and eight hex digits give the bits themselves (for values no decimal writes).
    const std::string& v = field->value;
    uint32_t bits = 0;
    float value = 0;
    // Only the full ten-character form counts as raw bits. Any other text, shorter hex included,
    // goes to parseReal.
    if (v.size() == 10 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X') && parseHexColour(v, &bits)) {
        // Copying the bytes keeps the exact bit pattern, where a cast would convert the integer's
        // value: 0x3F800000 becomes 1.0.
        std::memcpy(&value, &bits, sizeof value);
    } else {
        double real = 0;
        if (!parseReal(v, &real)) {
            reader.error(std::string("'") + desc.name + "' must be a number, found '" + v + "'");
            return;
        }
        // Halfway past the largest float rounds to infinity.
        if (std::isfinite(real) && std::fabs(real) >= 3.4028235677973366e38) {
            reader.error(std::string("'") + desc.name + "' = " + v + " does not fit a single-precision float");
            return;
        }
        // Doubles slightly above the largest float but under the limit round down to it. An
        // infinity or NaN passes the test above and is left to the finite check below.
        value = float(real);
    }
    // The show refuses a script whose amount is no number.
    if (!std::isfinite(value)) {
        // Raw bits can end here too: 0x7F800000 is infinity.
        reader.error(std::string("'") + desc.name + "' = " + v + " is not a finite number");
        return;
    }
    out.f32(value);
}

void writeText(RecordReader& reader, const ScriptField& desc, ByteWriter& out)
{
    const Field* field = reader.find(desc.name);
    if (!field) {
        reader.error("'" + reader.record.name + "' needs the field '" + desc.name + "'");
        return;
    }
    const std::string& text = field->value;
    // The size is in bytes, so a UTF-8 character outside ASCII counts more than once. The limit
    // must stay at or below 255, because the length is stored in one byte.
    if (text.size() > size_t(desc.max)) {
        reader.error("text of " + std::to_string(text.size()) + " characters; at most " + std::to_string(desc.max));
        return;
    }
    // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and count
    // as below 0x20.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            reader.error("text holds a control character");
            return;
        }
    }
    out.u8(uint32_t(text.size()));
    out.raw(text.data(), text.size());
}

// Returns an index that fits the layer range whatever the text holds. After an error that is 0, so
// the caller can write its byte without a check of its own.
uint32_t layerField(RecordReader& reader, const char* key)
{
    const Field* field = reader.find(key);
    int64_t layer = 0;
    if (!field) {
        reader.error("'" + reader.record.name + "' needs the field '" + key + "'");
    } else if (!parseInteger(field->value, &layer) || layer < 0) {
        reader.error(std::string("'") + key + "' wants a layer index 0..7, found '" + field->value + "'");
    } else if (layer >= TextureLayerCount) {
        reader.error("layer " + field->value + " is above " + std::to_string(TextureLayerCount - 1));
    }
    return layer >= 0 && layer < TextureLayerCount ? uint32_t(layer) : 0;
}

// What a field the text leaves out stores: its default (the default ramp, no text).
void writeDefault(const ScriptField& desc, ByteWriter& out)
{
    // The cast wraps a negative default to its two's complement form, so -1 becomes 0xFFFFFFFF.
    const uint32_t value = uint32_t(desc.defaultValue);
    switch (desc.kind) {
    case ScriptFieldKind::Ramp:
        out.u8(2);   // black at 0, white at 8192
        out.u32(0);
        out.u16(0);
        out.u32(0xFFFFFF);
        out.u16(RampSegment);
        break;
    case ScriptFieldKind::Layer:
    case ScriptFieldKind::Byte: out.u8(value); break;
    case ScriptFieldKind::Half: out.u16(value); break;
    case ScriptFieldKind::Text: out.u8(0); break;
    default: out.u32(value); break;   // the four-byte kinds; a Real's default is 0.0
    }
}

void writeField(RecordReader& reader, const ScriptField& desc, ByteWriter& out)
{
    // A packed field is excluded because its text keys are those of its parts, so looking for the
    // field's own name would not show whether they were given.
    if (desc.optional && desc.partCount == 0 && !reader.has(desc.name)) {
        writeDefault(desc, out);
        return;
    }
    switch (desc.kind) {
    case ScriptFieldKind::Layer: out.u8(layerField(reader, desc.name)); break;
    case ScriptFieldKind::Ramp: writeRamp(reader, desc, out); break;
    case ScriptFieldKind::RampColour:
    case ScriptFieldKind::Colour: {
        uint32_t colour = 0;
        // The result can be ignored: after a failure colour is still 0, and the reported error
        // rejects the script anyway.
        requiredColour(reader, desc.name, &colour);
        out.u32(colour);
        break;
    }
    case ScriptFieldKind::Byte: out.u8(uint32_t(reader.integer(desc.name, desc.min, desc.max))); break;
    case ScriptFieldKind::Half: out.u16(uint32_t(reader.integer(desc.name, desc.min, desc.max))); break;
    case ScriptFieldKind::Word:
        if (desc.partCount) {
            writePacked(reader, desc, out);
            break;
        }
        // A word without parts is stored just like a signed one. Only the limits in desc differ.
        [[fallthrough]];
    case ScriptFieldKind::SignedWord: out.u32(uint32_t(reader.integer(desc.name, desc.min, desc.max))); break;
    case ScriptFieldKind::Real: writeReal(reader, desc, out); break;
    case ScriptFieldKind::Text: writeText(reader, desc, out); break;
    }
}

}   // namespace

// On failure *script keeps its old contents, since it is cleared only after all checks have
// passed.
bool compileTextureSource(const std::string& file, const std::string& text, std::vector<uint8_t>* script,
                          Diagnostics& diag, const TextureScriptFormat& format)
{
    // The diagnostics may already hold messages from earlier work, so success is judged by whether
    // the count has grown.
    const size_t errorsBefore = diag.messages.size();
    ByteWriter records;
    int recordCount = 0;
    uint32_t marker = TextureScriptMarker;
    for (const SourceLine& line : splitSourceLines(text)) {
        Record record;
        if (!parseRecord(file, line, &record, diag)) continue;
        RecordReader reader{file, record, diag};
        if (record.name == "marker") {
            // The format byte is not interpreted; written out only to keep any blob's bytes.
            if (recordCount > 0) reader.error("'marker' must come before the first record");
            // The value replaces the standard marker. If several marker lines come before the
            // first record, the last one counts.
            marker = uint32_t(reader.integer("value", 0, 0xFF));
            reader.finish();
            continue;
        }
        const int opcode = textureOpcodeByName(format, record.name.c_str());
        if (opcode < 0) {
            reader.error("unknown operator '" + record.name + "'");
            continue;
        }
        ++recordCount;
        // Testing for equality reports the excess once, at the first record too many, and not
        // again for those after it.
        if (recordCount == MaxScriptRecords + 1)
            reader.error("more than " + std::to_string(MaxScriptRecords) + " records");
        records.u8(uint32_t(opcode));
        // The target is stored for every opcode, so it is written here and is not part of the
        // format's row.
        records.u8(layerField(reader, "target"));
        const TextureOperatorFormat& row = textureOperatorFormat(format, uint32_t(opcode));
        for (int i = 0; i < row.fieldCount; ++i) writeField(reader, row.fields[i], records);
        reader.finish();
    }
    if (recordCount == 0) diag.error(file, 1, "a texture script needs at least one record");
    if (diag.messages.size() != errorsBefore) return false;
    script->clear();
    script->push_back(uint8_t(marker));
    script->push_back(uint8_t(recordCount));
    script->insert(script->end(), records.bytes.begin(), records.bytes.end());
    return true;
}
