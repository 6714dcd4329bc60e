/*
 * Decides how an export's colours are written and spells that out as ffmpeg arguments.
 * ExportColoursFor turns the source and the file extension into one value, and ExportColourOptions
 * turns that value into option and number pairs, checking the primaries and transfer again with
 * the same helpers.
 */
#include "app/export_colours.h"

#include "codec/simple_decoder.h"

namespace {

// Primaries and transfers with a meaning of their own (not reserved, not unspecified).
bool NamedPrimaries(int p) {
    // Codes 2 (unspecified) and 3 (reserved) fall between the accepted 1 and 4.
    return p == AVCOL_PRI_BT709 || (p >= AVCOL_PRI_BT470M && p <= AVCOL_PRI_SMPTE432) || p == AVCOL_PRI_EBU3213;
}
bool NamedTransfer(int t) { return t == AVCOL_TRC_BT709 || (t >= AVCOL_TRC_GAMMA22 && t < AVCOL_TRC_NB); }

}  // namespace

ExportColours ExportColoursFor(const SourceColours& source, const wxString& extension) {
    ExportColours colours;
    const wxString e = extension.Lower();
    if (e != "mp4" && e != "mov" && e != "mkv") return colours;
    colours.tagged = true;
    colours.matrix = sdConversionMatrix(source.matrix);  // the decoder's matrices, BT.601 for any other
    colours.fullRange = source.range == AVCOL_RANGE_JPEG;
    if (NamedPrimaries(source.primaries)) colours.primaries = source.primaries;
    if (NamedTransfer(source.transfer)) colours.transfer = source.transfer;
    return colours;
}

std::vector<std::string> ExportColourOptions(const ExportColours& colours) {
    if (!colours.tagged) return {};
    std::vector<std::string> options = {
        "-colorspace", std::to_string(colours.matrix), "-color_range",
        std::to_string(colours.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG)};
    // An unnamed code is left out rather than passed on, so a tagged result holds four to eight
    // strings.
    if (NamedPrimaries(colours.primaries))
        options.insert(options.end(), {"-color_primaries", std::to_string(colours.primaries)});
    if (NamedTransfer(colours.transfer)) options.insert(options.end(), {"-color_trc", std::to_string(colours.transfer)});
    return options;
}
