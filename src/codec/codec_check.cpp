/*
 * Reports a failed check on stderr, then aborts the process.
 */
#include "codec/codec_check.h"

#include <stdio.h>
#include <stdlib.h>

void codecCheckFailed(const char* expression, const char* file, int line)
{
    fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
    // abort() need not flush open streams.
    fflush(stderr);
    abort();
}
