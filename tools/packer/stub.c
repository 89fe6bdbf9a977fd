/* The packed show's loader: unpacks the show embedded below into memory and
 * runs it in this process, without a file on any disk (a memfd, then
 * fexecve). Nothing of the C runtime's start files: _start hands the stack
 * to stubMain, which never returns. liblzma and libc are the system's.
 * Any failure ends the process with -1, as a show that cannot start does. */
#define _GNU_SOURCE
#include "tools/packer/packed_format.h"

#include <lzma.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U /* kernels from 6.3 on ask for it where memfds are not executable by default */
#endif

/* PACKED_SHOW is the payload's path, given by the build. */
__asm__(".section .rodata\n"
        "packedShow:\n"
        ".incbin \"" PACKED_SHOW "\"\n"
        "packedShowEnd:\n"
        ".previous\n");
extern const unsigned char packedShow[], packedShowEnd[];

static unsigned char show[PACKED_SHOW_MAX_BYTES];
static lzma_options_lzma options;

__attribute__((noreturn, used)) static void stubMain(long* stack)
{
    char** argv = (char**)(stack + 1);
    char** envp = argv + stack[0] + 1;
    const unsigned props = packedShow[0];
    options.dict_size = PACKED_SHOW_DICTIONARY;
    options.lc = props % 9;
    options.lp = props / 9 % 5;
    options.pb = props / 45;
    const lzma_filter filters[] = {
        {LZMA_FILTER_X86, NULL}, {LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, NULL}};
    size_t in = 1, out = 0;
    if (lzma_raw_buffer_decode(filters, NULL, packedShow, &in, (size_t)(packedShowEnd - packedShow), show, &out,
                               sizeof show) == LZMA_OK) {
        int fd = memfd_create("selvatrix", MFD_CLOEXEC | MFD_EXEC);
        if (fd < 0) fd = memfd_create("selvatrix", MFD_CLOEXEC);   /* a kernel before 6.3 */
        size_t done = 0;
        while (fd >= 0 && done < out) {
            const ssize_t n = write(fd, show + done, out - done);
            if (n <= 0) break;
            done += (size_t)n;
        }
        if (done == out) fexecve(fd, argv, envp);
    }
    _exit(-1);
}

/* The kernel's entry: the stack holds argc, argv, NULL, envp, NULL. */
__asm__(".text\n"
        ".globl _start\n"
        "_start:\n"
        "  mov %rsp, %rdi\n"
        "  and $-16, %rsp\n"
        "  call stubMain\n");
