// selvatrix-pack SHOW -o PAYLOAD
//   Compresses the size-built show into the payload the loader stub embeds,
//   and checks that it unpacks to the very same bytes.
// selvatrix-pack --cut-section-headers ELF -o OUT
//   Copies an executable without its section headers and whatever follows
//   its last segment: the kernel and the dynamic loader read neither.
#include "tools/packer/pack.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

static int packPayload(const char* showPath, const char* payloadPath)
{
    std::vector<uint8_t> show;
    if (!readWholeFile(showPath, &show)) {
        std::fprintf(stderr, "selvatrix-pack: cannot read %s\n", showPath);
        return 1;
    }
    const std::vector<uint8_t> payload = packShow(show);
    if (payload.empty()) {
        std::fprintf(stderr, "selvatrix-pack: %s (%zu bytes) does not pack\n", showPath, show.size());
        return 1;
    }
    std::vector<uint8_t> unpacked;
    if (!unpackShow(payload, &unpacked) || unpacked != show) {
        std::fprintf(stderr, "selvatrix-pack: the payload does not unpack to %s\n", showPath);
        return 1;
    }
    if (!writeWholeFile(payloadPath, payload)) {
        std::fprintf(stderr, "selvatrix-pack: cannot write %s\n", payloadPath);
        return 1;
    }
    const int props = payload[0];
    std::printf("selvatrix-pack: %zu bytes packed into %zu (lc %d, lp %d, pb %d)\n", show.size(), payload.size(),
                props % 9, props / 9 % 5, props / 45);
    return 0;
}

// The file's length up to the end of its program headers and segments; 0
// when it is not a 64-bit little-endian executable whose headers lie inside it.
static size_t loadedLength(const std::vector<uint8_t>& elf)
{
    Elf64_Ehdr header;
    if (elf.size() < sizeof header) return 0;
    std::memcpy(&header, elf.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_phentsize != sizeof(Elf64_Phdr))
        return 0;
    uint64_t end = header.e_phoff + uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
    if (header.e_phoff > elf.size() || end > elf.size()) return 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, elf.data() + header.e_phoff + size_t(i) * sizeof segment, sizeof segment);
        if (segment.p_offset > elf.size() || segment.p_filesz > elf.size() - segment.p_offset) return 0;
        if (segment.p_offset + segment.p_filesz > end) end = segment.p_offset + segment.p_filesz;
    }
    return size_t(end);
}

static int cutSectionHeaders(const char* inPath, const char* outPath)
{
    std::vector<uint8_t> elf;
    if (!readWholeFile(inPath, &elf)) {
        std::fprintf(stderr, "selvatrix-pack: cannot read %s\n", inPath);
        return 1;
    }
    const size_t length = loadedLength(elf);
    if (length == 0) {
        std::fprintf(stderr, "selvatrix-pack: %s is not a 64-bit little-endian ELF file\n", inPath);
        return 1;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, elf.data(), sizeof header);
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shstrndx = SHN_UNDEF;
    std::memcpy(elf.data(), &header, sizeof header);
    const size_t before = elf.size();
    elf.resize(length);
    if (!writeWholeFile(outPath, elf) || chmod(outPath, 0755) != 0) {
        std::fprintf(stderr, "selvatrix-pack: cannot write %s\n", outPath);
        return 1;
    }
    std::printf("selvatrix-pack: %s is %zu bytes (%zu cut)\n", outPath, elf.size(), before - elf.size());
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--cut-section-headers") == 0 && std::strcmp(argv[3], "-o") == 0)
        return cutSectionHeaders(argv[2], argv[4]);
    if (argc == 4 && argv[1][0] != '-' && std::strcmp(argv[2], "-o") == 0) return packPayload(argv[1], argv[3]);
    std::fprintf(stderr, "usage: selvatrix-pack SHOW -o PAYLOAD\n"
                         "       selvatrix-pack --cut-section-headers ELF -o OUT\n");
    return 2;
}
