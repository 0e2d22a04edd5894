// Preloaded into the test's Xorg: gives the dummy video driver the server's own DPMS handling.
//
// The dummy driver runs Xorg headless but never registers DPMS, so the server offers no DPMS
// extension. When Xorg loads the driver, this redirects the driver's call of
// xf86CrtcScreenInit (at the end of its screen set-up) to one that also calls xf86DPMSInit with
// the server's generic xf86DPMSSet, as drivers for real hardware do. Everything a client sees
// (the extension, its enabled flag, forced levels, the level read back) is then the real
// server's. The call is redirected in the driver's own table of imported functions because the
// server defines the function itself, where a preloaded definition cannot take its place.

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using ScreenInit = int (*)(void*);
using DpmsSet = void (*)(void*, int, int);
using DpmsInit = int (*)(void*, DpmsSet, int);

ScreenInit gCrtcScreenInit = nullptr;

int CrtcScreenInitWithDpms(void* screen) {
    const int done = gCrtcScreenInit(screen);
    auto init = reinterpret_cast<DpmsInit>(dlsym(RTLD_DEFAULT, "xf86DPMSInit"));
    auto set = reinterpret_cast<DpmsSet>(dlsym(RTLD_DEFAULT, "xf86DPMSSet"));
    if (done && init && set)
        init(screen, set, 0);
    return done;
}

// Points the library's imported `name` at `to`.
void Redirect(void* library, const char* name, void* to) {
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return;
    const ElfW(Rela)* relocations = nullptr;
    size_t size = 0;
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_JMPREL)
            relocations = reinterpret_cast<const ElfW(Rela)*>(entry->d_un.d_ptr);
        else if (entry->d_tag == DT_PLTRELSZ)
            size = entry->d_un.d_val;
        else if (entry->d_tag == DT_SYMTAB)
            symbols = reinterpret_cast<const ElfW(Sym)*>(entry->d_un.d_ptr);
        else if (entry->d_tag == DT_STRTAB)
            names = reinterpret_cast<const char*>(entry->d_un.d_ptr);
    }
    if (!relocations || !symbols || !names)
        return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    for (size_t i = 0; i < size / sizeof(ElfW(Rela)); ++i) {
        const ElfW(Sym)& symbol = symbols[ELF64_R_SYM(relocations[i].r_info)];
        if (std::strcmp(names + symbol.st_name, name) != 0)
            continue;
        auto* slot = reinterpret_cast<void**>(map->l_addr + relocations[i].r_offset);
        // The table is read-only once bound (RELRO).
        mprotect(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(slot) & ~(page - 1)), page,
                 PROT_READ | PROT_WRITE);
        *slot = to;
    }
}

} // namespace

extern "C" void* dlopen(const char* file, int mode) {
    static auto real = reinterpret_cast<void* (*)(const char*, int)>(dlsym(RTLD_NEXT, "dlopen"));
    void* library = real(file, mode);
    if (library && file && std::strstr(file, "dummy_drv.so")) {
        gCrtcScreenInit = reinterpret_cast<ScreenInit>(dlsym(RTLD_DEFAULT, "xf86CrtcScreenInit"));
        if (gCrtcScreenInit)
            Redirect(library, "xf86CrtcScreenInit",
                     reinterpret_cast<void*>(&CrtcScreenInitWithDpms));
    }
    return library;
}
