// Damage the video decoders find in a stream, as they tell it in their log. FFmpeg's decoders
// conceal damage inside the picture data (an H.264 slice whose macroblocks do not decode, a JPEG
// scan that ends too early) and say so in their log: an error, or the concealment's note. Frame
// threads set no error flag on such frames, so the log is what shows the damage, whatever
// thread decoded it. The messages are counted per decoder: each decoder context (and every copy
// of it a frame thread decodes with) carries its owner's key in AVCodecContext::opaque.
//
// Thread-safe: the counting runs on the decoders' threads, the other calls on any thread. The
// log callback is installed for the whole process at the first watch; it passes every message on
// to the library's own callback (its level still decides what is printed).
#pragma once

#include <stdint.h>

// Counts the damage the decoders whose opaque is `key` tell of, from now on.
void damageLogWatch(const void* key);
// Stops counting for `key` (before the key's memory is freed).
void damageLogForget(const void* key);
// The messages of damage counted for `key` since the last call (0 when not watched).
int64_t damageLogTake(const void* key);
// While set, a decoder's word that a picture refers to one it does not hold is neither counted
// nor printed: after a seek the pictures of the first group may refer to pictures before its key
// frame, in an intact stream too.
void damageLogIgnoreMissingReferences(const void* key, bool ignore);
// Whether a message is one of damage: an error (or worse) of a decoder, or the note a decoder
// writes when it conceals damaged parts of a picture.
bool damageLogIsDamage(int level, const char* format);
