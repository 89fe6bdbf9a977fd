// Stored texture script bytes back to the text form, one record a line, each
// record's fields read as its row in the format lists them.
#include "tools/contentc/contentc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Walks a stored script from front to back and prints each record as a line of key=value pairs.
// One cursor is shared by all records and its reads do not check bounds, so need() has to succeed
// before each of them. Optional fields that hold their default are left out, because the compiler
// puts the same bytes back. The first failure leaves its message in the decoder and returns false
// up to the entry function, which hands over text only when every record was read.
struct Cursor {
    const uint8_t* bytes;
    size_t size;
    size_t at;
    // Subtracting cannot wrap as long as at never passes size, which holds when each read is
    // checked first. A sum of at + n could overflow.
    bool need(size_t n) const { return size - at >= n; }
    uint32_t u8() { return bytes[at++]; }
    // The low byte comes first: 34 12 reads as 0x1234.
    uint32_t u16() { uint32_t v = bytes[at] | bytes[at + 1] << 8; at += 2; return v; }
    // The low half is read in a statement of its own, because two calls within one expression
    // could run in either order. 78 56 34 12 reads as 0x12345678.
    uint32_t u32() { uint32_t v = u16(); return v | u16() << 16; }
};

// Eight digits appear only when the top byte is set: 0x00FF8000 prints as ff8000 and 0x80FF8000 as
// 80ff8000. The compiler accepts both lengths.
std::string hexColour(uint32_t colour)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, colour >> 24 ? "%08x" : "%06x", colour);
    return buffer;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // A quote or backslash inside the text gets a backslash in front, so a"b is printed as
        // "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Decimal when it reads back to the same bits, else the bits in hex.
std::string amountText(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    char buffer[32];
    if (std::isfinite(value)) {
        // Nine significant digits are enough to tell any two floats apart: the float nearest 0.1
        // prints as 0.100000001.
        std::snprintf(buffer, sizeof buffer, "%.9g", double(value));
        float back = float(std::strtod(buffer, nullptr));
        // Comparing bytes and not values keeps -0 and 0 distinct, which compare equal as floats.
        if (std::memcmp(&back, &value, 4) == 0) return buffer;
    }
    // Always ten characters, the form in which writeReal takes the digits as raw bits.
    std::snprintf(buffer, sizeof buffer, "0x%08x", bits);
    return buffer;
}

// Holds the state of one run: the read position, the number of the current record for messages,
// the line being built and the message of the failure. The caller starts a new line for each
// record, while the cursor carries on from one to the next.
struct Decoder {
    Cursor cursor;
    int record;
    std::string line;
    std::string error;

    // Returns false in all cases, so a check can record its message and leave in one statement.
    bool fail(const std::string& message)
    {
        error = "record " + std::to_string(record) + ": " + message;
        return false;
    }
    bool range(const char* key, int64_t value, int64_t min, int64_t max)
    {
        if (value >= min && value <= max) return true;
        return fail(std::string("'") + key + "' = " + std::to_string(value) + " is out of range " +
                    std::to_string(min) + ".." + std::to_string(max));
    }
    void field(const char* key, const std::string& value) { line += std::string(" ") + key + "=" + value; }

    bool ramp(const ScriptField& desc)
    {
        if (!cursor.need(1)) return fail("ends inside its " + std::string(desc.name));
        const uint32_t count = cursor.u8();
        if (int64_t(count) < desc.min || int64_t(count) > desc.max)
            return fail("a " + std::string(desc.name) + " of " + std::to_string(count) + " stops");
        // Checks the room for all stops at once, six bytes each, so the loop can read without
        // further tests.
        if (!cursor.need(count * 6)) return fail("ends inside its " + std::string(desc.name));
        std::string text;
        // Stays true only for black at 0 and white at 8192, the ramp writeDefault stores. The two
        // must change together, or a ramp left out here would compile to different bytes.
        bool isDefault = count == 2;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t colour = cursor.u32();
            const uint32_t position = cursor.u16();
            if (colour != (i == 1 ? 0xFFFFFFu : 0u) || position != i * RampSegment) isDefault = false;
            if (i) text += ',';
            text += hexColour(colour) + "@" + std::to_string(position);
        }
        if (!(desc.optional && isDefault)) field(desc.name, text);
        return true;
    }

    // Reads exactly the bytes of one field and adds it to the line. A false result means error is
    // set and the position in the script can no longer be used.
    bool item(const ScriptField& desc)
    {
        const std::string key = desc.name;
        switch (desc.kind) {
        case ScriptFieldKind::Ramp: return ramp(desc);
        case ScriptFieldKind::RampColour:
        case ScriptFieldKind::Colour: {
            if (!cursor.need(4)) return fail("ends inside '" + key + "'");
            const uint32_t colour = cursor.u32();
            if (!(desc.optional && colour == uint32_t(desc.defaultValue))) field(desc.name, hexColour(colour));
            return true;
        }
        case ScriptFieldKind::Real: {
            if (!cursor.need(4)) return fail("ends inside '" + key + "'");
            const uint32_t bits = cursor.u32();
            float value;
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value)) return fail("'" + key + "' is not a finite number");
            // Tests the bits and not the value: negative zero equals 0.0 but has its sign bit set,
            // so it must be printed to survive a recompile.
            if (!(desc.optional && bits == 0)) field(desc.name, amountText(bits));
            return true;
        }
        case ScriptFieldKind::Layer:
        case ScriptFieldKind::Byte:
        case ScriptFieldKind::Half:
        case ScriptFieldKind::Word:
        case ScriptFieldKind::SignedWord: {
            const size_t width = size_t(storedBytes(desc.kind));
            if (!cursor.need(width)) return fail("ends inside '" + key + "'");
            // The 64-bit type holds the full unsigned range, so 0xFFFFFFFF is still 4294967295 at
            // this point.
            int64_t value = width == 1 ? cursor.u8() : width == 2 ? cursor.u16() : cursor.u32();
            // Reads the same four bytes as two's complement, which turns 0xFFFFFFFF into -1.
            if (desc.kind == ScriptFieldKind::SignedWord) value = int32_t(uint32_t(value));
            if (desc.kind == ScriptFieldKind::Layer && value >= TextureLayerCount)
                return fail("layer " + std::to_string(value) + " is above " + std::to_string(TextureLayerCount - 1));
            // Packed words leave before the range check, since the limits belong to the parts and
            // not to the word.
            if (desc.partCount) return parts(desc, uint32_t(value));
            if (!range(desc.name, value, desc.min, desc.max)) return false;
            if (!(desc.optional && value == desc.defaultValue)) field(desc.name, std::to_string(value));
            return true;
        }
        case ScriptFieldKind::Text: {
            if (!cursor.need(1)) return fail("ends inside its " + key);
            const uint32_t length = cursor.u8();
            if (length > uint32_t(desc.max)) return fail(key + " of " + std::to_string(length) + " characters");
            if (!cursor.need(length)) return fail("ends inside its " + key);
            // The length is passed explicitly, so a zero byte stays in the string and is caught as
            // a control character instead of cutting the text short.
            std::string text(reinterpret_cast<const char*>(cursor.bytes + cursor.at), length);
            cursor.at += length;
            for (unsigned char c : text)
                if (c < 0x20 || c == 0x7F) return fail(key + " holds a control character");
            if (!(desc.optional && text.empty())) field(desc.name, quoted(text));
            return true;
        }
        }
        return fail("unknown field kind");
    }

    // A packed word as its parts, each by its own name.
    bool parts(const ScriptField& desc, uint32_t word)
    {
        for (int p = 0; p < desc.partCount; ++p) {
            const ScriptFieldPart& part = desc.parts[p];
            // Undoes writePacked: for 0xFF000000 with shift 24, 8 bits and bias 1, the shift and
            // mask give 255 and the bias makes it 256. A part must be narrower than 32 bits,
            // because shifting 1u by 32 is undefined.
            const int64_t value = int64_t((word >> part.shift) & ((1u << part.bits) - 1)) + part.bias;
            if (!range(part.name, value, part.min, part.max)) return false;
            field(part.name, std::to_string(value));
        }
        return true;
    }
};

}   // namespace

// On failure *error is set and *text is left alone. Bytes after the last record are no error:
// *used, if the caller passes a pointer, tells where the script ended.
bool decompileTextureScript(const uint8_t* bytes, size_t size, std::string* text, std::string* error,
                            size_t* used, const TextureScriptFormat& format)
{
    Decoder d{{bytes, size, 0}, 0, {}, {}};
    if (size < 2) {
        *error = "a texture script has at least 2 bytes";
        return false;
    }
    std::string out;
    const uint32_t marker = d.cursor.u8();
    // The standard marker is not printed, as the compiler supplies it. Any other value comes out
    // first, because the compiler rejects a marker line after a record.
    if (marker != TextureScriptMarker) out += "marker value=" + std::to_string(marker) + "\n";
    const uint32_t count = d.cursor.u8();
    if (count == 0) {
        *error = "a texture script needs at least one record";
        return false;
    }
    char nameBuffer[8];
    // The decoder's own record number is the loop counter, so messages from nested calls name the
    // right record. A script that announces 3 records but stops after the first reports record 2
    // as missing, after 1 of 3.
    for (d.record = 1; d.record <= int(count); ++d.record) {
        if (!d.cursor.need(2)) {
            d.fail("missing; the script ends after " + std::to_string(d.record - 1) + " of " + std::to_string(count));
            *error = d.error;
            return false;
        }
        const int opcode = int(d.cursor.u8());
        const uint32_t target = d.cursor.u8();
        // The target is not in the format's row, so item() never sees it and its range has to be
        // checked here.
        if (target >= TextureLayerCount) {
            d.fail("layer " + std::to_string(target) + " is above " + std::to_string(TextureLayerCount - 1));
            *error = d.error;
            return false;
        }
        d.line = std::string(textureOperatorName(format, uint32_t(opcode), nameBuffer, sizeof nameBuffer)) +
                 " target=" + std::to_string(target);
        const TextureOperatorFormat& row = textureOperatorFormat(format, uint32_t(opcode));
        for (int i = 0; i < row.fieldCount; ++i) {
            if (!d.item(row.fields[i])) {
                *error = d.error;
                return false;
            }
        }
        out += d.line + "\n";
    }
    if (used) *used = d.cursor.at;
    *text = out;
    return true;
}
