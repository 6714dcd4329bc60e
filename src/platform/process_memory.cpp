/*
 * Caps the number of malloc arenas unless the environment already does; mallopt returns 1 when it
 * accepts the value.
 */
#include "platform/process_memory.h"

#include <cstdlib>
#include <cstring>

#include <malloc.h>

bool SetUpProcessMemory() {
    if (std::getenv("MALLOC_ARENA_MAX")) return false;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "arena_max")) return false;
    return mallopt(M_ARENA_MAX, kProcessMemoryArenas) == 1;
}
