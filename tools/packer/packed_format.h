/* The packed show's payload, shared by the packer (C++) and the loader stub (C).
 *
 * Byte 0: the LZMA properties byte, (pb x 5 + lp) x 9 + lc. Then a raw
 * stream (no container, no checksum) through two filters: the x86 branch
 * converter, which turns relative call and jump targets into absolute ones
 * so repeated calls look alike, and LZMA1 with an end marker. The stub
 * knows the filters; the packer picks the properties that pack smallest. */
#ifndef SELVATRIX_PACKED_FORMAT_H
#define SELVATRIX_PACKED_FORMAT_H

/* The most the stub unpacks into: a stub's bss array of this size. */
#define PACKED_SHOW_MAX_BYTES (1u << 20)
/* The LZMA dictionary: the whole show fits, so every match reaches back to its start. */
#define PACKED_SHOW_DICTIONARY PACKED_SHOW_MAX_BYTES
/* The 64 KiB category. */
#define PACKED_SHOW_LIMIT 65536

#endif
