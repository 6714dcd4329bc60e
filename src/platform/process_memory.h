// How the process's memory allocator is set up, once, at the start of the program (before any
// thread is made).
//
// The C library's allocator gives every thread that meets a busy arena an arena of its own, up to
// eight per core: the program's many threads (the decoder's, the detection lanes', the export's
// stages, the toolkit's) then each keep the pictures they freed in their own arena, tens of MiB in
// all that no other thread reuses. The program's allocations that matter are few and large (a
// frame's picture, mask or buffer), and small ones go through each thread's own cache without a
// lock, so a couple of arenas serve it as fast.
//
// Errors: none to report (the allocator keeps its defaults where the setting is refused).
// Threads: call on the main thread before other threads start.
#pragma once

// The most arenas the allocator makes for the program's threads.
constexpr int kProcessMemoryArenas = 2;

// Limits the allocator to kProcessMemoryArenas arenas, unless the user chose a limit of their own
// in the environment (MALLOC_ARENA_MAX, or arena_max in GLIBC_TUNABLES), which then stays. True
// when the program's limit was set.
bool SetUpProcessMemory();
