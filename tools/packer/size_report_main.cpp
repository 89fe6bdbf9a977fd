// selvatrix-size-report SHOW MAP [--top N]
// The size-built show by subsystem: the bytes each one's code and data take
// in the file (from gold's link map) and what they cost packed: how much
// smaller the payload gets when those bytes are all zero. The costs do not
// add up to the payload exactly (what one part shares with another is
// priced with each), but they rank the parts honestly. "linking" is
// everything no input section holds: ELF headers, the dynamic symbols and
// their names, the PLT, relocations, unwind tables. --top N also lists the
// N costliest input sections.
#include "tools/packer/pack.h"

#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct Piece {
    std::string section;   // input section name
    std::string file;      // the object or archive member it came from
    std::string part;      // subsystem, "runtime" or "linking"
    bool code;
    uint64_t address, size;
    int64_t offset;        // in the file; -1 when the piece takes no file bytes (bss)
};

std::string partOf(const std::string& file)
{
    static const char* const subsystems[] = {"app_show", "app",   "overlay", "scene",   "music",
                                             "synth",    "content", "texgen", "platform"};
    for (const char* s : subsystems) {
        if (file.find("lib" + std::string(s) + ".a(") != std::string::npos)
            return std::strcmp(s, "app_show") == 0 ? "app" : s;
    }
    if (file.find("/selvatrix.dir/") != std::string::npos) return "app";   // the entry point
    return "runtime";
}

bool isCode(const std::string& outputSection)
{
    return outputSection.rfind(".text", 0) == 0 || outputSection == ".init" || outputSection == ".fini";
}

// The input sections of a gold map: " .name 0xADDRESS 0xSIZE file", the
// name alone on its line when it is long.
std::vector<Piece> readMap(const std::string& path, bool* ok)
{
    std::vector<Piece> pieces;
    std::ifstream in(path);
    *ok = bool(in);
    std::string line, output, pendingName;
    bool inMap = false;
    while (std::getline(in, line)) {
        if (line.rfind("Memory map", 0) == 0) {
            inMap = true;
            continue;
        }
        if (!inMap || line.empty()) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (line[0] == '.') {   // an output section
            output = w[0];
            pendingName.clear();
            continue;
        }
        if (!pendingName.empty()) {
            w.insert(w.begin(), pendingName);
            pendingName.clear();
        }
        if (w.size() == 1 && w[0][0] == '.') {
            pendingName = w[0];
            continue;
        }
        if (w.size() < 4 || w[0][0] != '.' || w[1].rfind("0x", 0) != 0 || w[2].rfind("0x", 0) != 0) continue;
        Piece p;
        p.section = w[0];
        p.file = w[3];
        p.part = partOf(p.file);
        p.code = isCode(output);
        p.address = std::strtoull(w[1].c_str(), nullptr, 16);
        p.size = std::strtoull(w[2].c_str(), nullptr, 16);
        p.offset = -1;
        if (p.size) pieces.push_back(p);
    }
    return pieces;
}

// File offsets from the program headers; a piece outside every segment's
// file bytes (bss) keeps -1.
bool placePieces(const std::vector<uint8_t>& elf, std::vector<Piece>* pieces)
{
    Elf64_Ehdr header;
    if (elf.size() < sizeof header) return false;
    std::memcpy(&header, elf.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return false;
    std::vector<Elf64_Phdr> segments;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr s;
        const size_t at = header.e_phoff + size_t(i) * sizeof s;
        if (at + sizeof s > elf.size()) return false;
        std::memcpy(&s, elf.data() + at, sizeof s);
        if (s.p_type == PT_LOAD) segments.push_back(s);
    }
    for (Piece& p : *pieces) {
        for (const Elf64_Phdr& s : segments) {
            if (p.address >= s.p_vaddr && p.address + p.size <= s.p_vaddr + s.p_filesz) {
                p.offset = int64_t(p.address - s.p_vaddr + s.p_offset);
                if (uint64_t(p.offset) + p.size > elf.size()) return false;
            }
        }
    }
    return true;
}

struct Pricer {
    const std::vector<uint8_t>& show;
    int lc, lp, pb;
    size_t whole;
    // The payload's shrink when every byte `zero` marks is cleared.
    long cost(const std::vector<bool>& zero) const
    {
        std::vector<uint8_t> copy = show;
        for (size_t i = 0; i < copy.size(); ++i)
            if (zero[i]) copy[i] = 0;
        return long(whole) - long(packShowWith(copy, lc, lp, pb).size());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    int top = 0;
    if (argc == 5 && std::strcmp(argv[3], "--top") == 0) top = std::atoi(argv[4]);
    if (argc != 3 && !(argc == 5 && top > 0)) {
        std::fprintf(stderr, "usage: selvatrix-size-report SHOW MAP [--top N]\n");
        return 2;
    }
    std::vector<uint8_t> show;
    if (!readWholeFile(argv[1], &show)) {
        std::fprintf(stderr, "selvatrix-size-report: cannot read %s\n", argv[1]);
        return 1;
    }
    bool mapRead = false;
    std::vector<Piece> pieces = readMap(argv[2], &mapRead);
    if (!mapRead || pieces.empty()) {
        std::fprintf(stderr, "selvatrix-size-report: %s is not a gold link map\n", argv[2]);
        return 1;
    }
    if (!placePieces(show, &pieces)) {
        std::fprintf(stderr, "selvatrix-size-report: %s does not match its map\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> payload = packShow(show);
    if (payload.empty()) {
        std::fprintf(stderr, "selvatrix-size-report: %s does not pack\n", argv[1]);
        return 1;
    }
    const Pricer pricer{show, payload[0] % 9, payload[0] / 9 % 5, payload[0] / 45, payload.size()};

    struct Row {
        uint64_t code = 0, data = 0, bss = 0;
        std::vector<bool> bytes;
    };
    std::map<std::string, Row> rows;
    std::vector<bool> covered(show.size(), false);
    for (const Piece& p : pieces) {
        Row& row = rows[p.part];
        if (row.bytes.empty()) row.bytes.assign(show.size(), false);
        if (p.offset < 0) {
            row.bss += p.size;
            continue;
        }
        (p.code ? row.code : row.data) += p.size;
        for (uint64_t i = 0; i < p.size; ++i) row.bytes[size_t(p.offset) + i] = covered[size_t(p.offset) + i] = true;
    }
    Row& linking = rows["linking"];
    linking.bytes.assign(show.size(), false);
    for (size_t i = 0; i < show.size(); ++i) {
        linking.bytes[i] = !covered[i];
        if (!covered[i]) ++linking.data;
    }

    std::printf("%s: %zu bytes, packed %zu (lc %d, lp %d, pb %d)\n", argv[1], show.size(), payload.size(), pricer.lc,
                pricer.lp, pricer.pb);
    std::printf("%-10s %8s %8s %8s %8s\n", "part", "code", "data", "bss", "packed");
    for (const auto& [name, row] : rows)
        std::printf("%-10s %8llu %8llu %8llu %8ld\n", name.c_str(), (unsigned long long)row.code,
                    (unsigned long long)row.data, (unsigned long long)row.bss, pricer.cost(row.bytes));

    if (top > 0) {
        std::vector<std::pair<long, const Piece*>> priced;
        std::vector<Piece*> bySize;
        for (Piece& p : pieces)
            if (p.offset >= 0) bySize.push_back(&p);
        // Only the largest are priced: each costs one compression.
        std::sort(bySize.begin(), bySize.end(), [](const Piece* a, const Piece* b) { return a->size > b->size; });
        if (bySize.size() > size_t(3 * top)) bySize.resize(size_t(3 * top));
        for (const Piece* p : bySize) {
            std::vector<bool> bytes(show.size(), false);
            for (uint64_t i = 0; i < p->size; ++i) bytes[size_t(p->offset) + i] = true;
            priced.push_back({pricer.cost(bytes), p});
        }
        std::sort(priced.begin(), priced.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (priced.size() > size_t(top)) priced.resize(size_t(top));
        std::printf("\n%8s %8s  %-9s %s\n", "packed", "bytes", "part", "section");
        for (const auto& [cost, p] : priced)
            std::printf("%8ld %8llu  %-9s %s\n", cost, (unsigned long long)p->size, p->part.c_str(),
                        p->section.c_str());
    }
    return 0;
}
