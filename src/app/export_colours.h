// The colours of an exported video: the colour matrix and range the rendered RGB frames are
// converted back with into the encoder's pictures, and the colour description the file is tagged
// with, chosen from the source's as the decoder converted it, so that a player (ffmpeg's own decode
// is the reference) shows the export in the source's colours.
//
// MP4, MOV and MKV (H.264, which writes full range and every tag) take the source's matrix, range,
// primaries and transfer; a source that names no matrix or range was shown as BT.601 at limited
// range and is written and tagged so. AVI (MPEG-4 Part 2: neither the stream as ffmpeg writes it
// nor the container carries a colour tag) and the animated GIF (ffmpeg turns its pictures into RGB
// again, reading untagged pictures as BT.601 at limited range) get BT.601 at limited range with no
// tags, which is how ffmpeg and players read an untagged file: the bytes of before.
// Pure functions, no state.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

// A source's colour description as the decoder converted its frames (VideoProps' colour fields):
// the libraries' AVColorSpace, AVColorRange, AVColorPrimaries and AVColorTransferCharacteristic
// values, unspecified where nothing is known (an image).
struct SourceColours {
    int matrix = AVCOL_SPC_UNSPECIFIED;
    int range = AVCOL_RANGE_UNSPECIFIED;
    int primaries = AVCOL_PRI_UNSPECIFIED;
    int transfer = AVCOL_TRC_UNSPECIFIED;
};

// How an export writes its colours. The default is BT.601 at limited range without tags.
struct ExportColours {
    int matrix = AVCOL_SPC_BT470BG;          // AVColorSpace of the conversion
    bool fullRange = false;                  // the pictures' range: full or limited
    int primaries = AVCOL_PRI_UNSPECIFIED;   // AVColorPrimaries the file is tagged with (unspecified: none)
    int transfer = AVCOL_TRC_UNSPECIFIED;    // AVColorTransferCharacteristic the file is tagged with
    bool tagged = false;                     // whether the file is tagged with the matrix, range and these

    bool operator==(const ExportColours& o) const {
        return matrix == o.matrix && fullRange == o.fullRange && primaries == o.primaries &&
               transfer == o.transfer && tagged == o.tagged;
    }
};

// The colours of an export of `source` into a file of this extension (any case).
ExportColours ExportColoursFor(const SourceColours& source, const wxString& extension);

// The encoder's colour options: what its raw input pictures are (before the input, for the
// conversions ffmpeg makes of them) or what the file is tagged with (after it); each value a
// number. Empty for colours that are not tagged.
std::vector<std::string> ExportColourOptions(const ExportColours& colours);
