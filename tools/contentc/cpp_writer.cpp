// Writing the generated C++ tables.
#include "tools/contentc/contentc.h"

#include <cstdio>
#include <cstring>
#include <fstream>

void ByteWriter::f32(float v)
{
    // Copying the bytes keeps the exact bit pattern without reading a float through an integer
    // pointer.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
}

void ByteWriter::raw(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

std::string cppByteArray(const std::string& name, const std::vector<uint8_t>& bytes, size_t padTo)
{
    size_t padded = bytes.size();
    // Rounds up to a multiple of padTo: 5 bytes with padTo 4 give (5 + 3) / 4 * 4 = 8.
    if (padTo > 1) padded = (padded + padTo - 1) / padTo * padTo;
    // C++ has no zero-length arrays, so empty input becomes padTo zero bytes, or a single one.
    if (padded == 0) padded = padTo > 0 ? padTo : 1;
    std::string out = "alignas(4) static const uint8_t " + name + "[" + std::to_string(padded) + "] = {";
    // The longest entry, " 255,", takes 5 characters and the terminator.
    char number[8];
    for (size_t i = 0; i < padded; ++i) {
        if (i % 16 == 0) out += "\n   ";
        std::snprintf(number, sizeof number, " %u,", i < bytes.size() ? unsigned(bytes[i]) : 0u);
        out += number;
    }
    out += "\n};\n";
    return out;
}

std::string cppStringLiteral(const std::string& text)
{
    std::string out = "\"";
    char octal[8];
    for (unsigned char c : text) {
        // Quotes and backslashes get a backslash. A '?' goes to the octal branch, so two in a row
        // cannot begin a trigraph.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 32 && c < 127 && c != '?') {
            out += char(c);
        } else {
            // All three digits are written because an octal escape ends after three; byte 10
            // followed by the text '7' becomes \0127, and the 7 stays a character.
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    return out + "\"";
}

bool writeFileAtomically(const std::string& path, const std::string& contents)
{
    // The temporary sits beside the target, so the rename stays within one directory and readers
    // of path do not meet a half-written file.
    const std::string temporary = path + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(contents.data(), std::streamsize(contents.size()));
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
