// Precondition checks of the decoder: always on (also in release builds); a failed check
// prints its expression text with the source file and line and stops the program.
#pragma once

[[noreturn]] void codecCheckFailed(const char* expression, const char* file, int line);

#define CODEC_CHECK(expression) \
    ((expression) ? (void)0 : codecCheckFailed(#expression, __FILE__, __LINE__))
