// Matroska files joined end to end (with cat, as a user joins the parts of a recording): each part
// is a whole Matroska file (an EBML header and a segment of known size) and its timestamps start
// again. The library's reader reads on into the next part, but a seek by timestamp lands in
// whichever part its index last named, and after a seek it does not read on past the part's end.
// The stream reader therefore opens each part as an input of its own (a window of the file) and
// goes on to the next part at a part's end; the parts' timestamps are made to follow each other
// (each part's are moved by its offset), so that a timestamp names one place in the file, and a
// seek opens the part that holds it.
#pragma once

#include <stdint.h>

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

struct JoinedPart {
    int64_t start;   // byte range of the part in the file
    int64_t end;
    int64_t offset;  // added to the part's timestamps (in the video stream's time base)
    int64_t first;   // the part's first timestamp, offset added
    // The video stream's parameter sets as the part's header holds them (its codec's extradata).
    std::vector<uint8_t> extradata;
};

struct JoinedParts {
    std::vector<JoinedPart> parts;
    int current = 0;  // the part now open
    // The parts were made with other encoder settings: their parameter sets differ, and each part
    // is decoded with its own (the reader hands them to the decoder with the first video packet it
    // reads of a part it opened, when parametersDue is set).
    bool ownParameters = false;
    bool parametersDue = false;
};

// The parts of `path` when it is two or more Matroska files joined end to end, with the offsets that
// make their video timestamps follow each other (the video stream `videoIndex` of each part; every
// part must have it, of the same codec and time base; its parameter sets may differ, see
// JoinedParts::ownParameters); null otherwise (one file, another container,
// a segment of unknown size, parts that do not match).
JoinedParts* joinedPartsFind(const char* path, int videoIndex);

// Opens part `part` of `path` as an input of its own (a window of the file's bytes; the positions of
// its packets count from the part's start). 0, or a negative error (*format stays null).
int joinedPartsOpen(const char* path, const JoinedPart& part, AVFormatContext** format);
// Closes an input joinedPartsOpen opened (its window too); sets *format to null.
void joinedPartsClose(AVFormatContext** format);

// The part that holds timestamp `stamp` (offsets added): the last one whose first timestamp is not
// after it (the first part for an earlier one).
int joinedPartsAt(const JoinedParts* parts, int64_t stamp);
