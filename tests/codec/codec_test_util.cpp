/*
 * Makes test clips with the ffmpeg program, damages copies of them and reads back through the
 * decoder what comes out. Clips are generated once into a shared folder and reused, so they are
 * built to have the same bytes everywhere and are put in place in one step. The damaging functions
 * load a whole file into memory, change bytes and write a new file, leaving the source as it was.
 * To hit a chosen packet they ask ffprobe for its place and then walk the units inside it.
 * Failures come back as false, -1 or an empty result, so callers have to check them.
 */
#include "codec_test_util.h"

#include <gtest/gtest.h>
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "codec/frame_checksum.h"
#include "test_support.h"

extern "C" {
#include <libavutil/log.h>
}

namespace codectest {

// Turns a text into a legal googletest parameter name, which may hold only letters, digits and
// underscores: "h264_aac.mp4" becomes "h264_aac_mp4". Texts that differ only in punctuation end up
// the same.
std::string TestName(std::string text)
{
    for (char& c : text)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

uint64_t PictureChecksum(const VideoProps* props)
{
    return pictureChecksum(props);
}

// The arguments go through the shell, so callers put file names in single quotes. All output is
// discarded and the exit status is the only result.
bool Ffmpeg(const std::string& args)
{
    // The encoders on one thread: their bytes then do not follow the machine's cores (x264's frame
    // threads, the slices of the MPEG encoders). The option goes before the output, the last
    // quoted argument.
    std::string line = args;
    // Finds the quote that opens the last argument; the search starts before the closing quote so
    // as not to find that one. In "-i 'a.avi' 'b.mp4'" the option lands before 'b.mp4' and so
    // applies to the output. A line that does not end in a quote, or that already names -threads,
    // stays as it is.
    const size_t open = line.size() > 1 && line.back() == '\'' ? line.rfind('\'', line.size() - 2) : std::string::npos;
    if (open != std::string::npos && line.find("-threads ") == std::string::npos)
        line.insert(open, "-threads 1 ");
    // Without -nostdin ffmpeg could read the terminal of the test run, and without -y it would not
    // overwrite an existing output.
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + line + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

bool MakeClip(const std::string& path, const std::string& size, int frames, const std::string& encoder,
              const std::string& rate)
{
    // One encoder thread and exact arithmetic: the clip's bytes are the same on every machine (an
    // encoder's slices, frame threads and rate control follow its thread count).
    return Ffmpeg("-f lavfi -i testsrc2=size=" + size + ":rate=" + rate + " -frames:v " + std::to_string(frames) +
                  " -threads 1 -bitexact " + encoder + " '" + path + "'");
}

// Returns the clip's path, or an empty string when it could not be made. A clip already there is
// returned without calling `make`, so a changed recipe needs a new name. `make` must write to the
// path it is given, which is not the final one; `arg` is handed on untouched.
std::string CachedClip(const std::string& name, bool (*make)(const std::string& path, const void* arg), const void* arg)
{
    const std::string dir = CODEC_CLIP_DIR;
    const std::string path = dir + "/" + name;
    if (vptest::FileExists(path))
        return path;
    system(("mkdir -p '" + dir + "'").c_str());
    // The name must have an extension, and the part keeps it because ffmpeg chooses the container
    // by it: "clip.mp4" in process 42 is written as "clip.part42.mp4". The process number keeps
    // programs running side by side off each other's parts.
    const size_t dot = name.rfind('.');
    const std::string part = dir + "/" + name.substr(0, dot) + ".part" + std::to_string(getpid()) + name.substr(dot);
    if (!make(part, arg)) {
        remove(part.c_str());
        return std::string();
    }
    // A link, not a rename: a rename would put this clip over one another process made and is
    // reading (ffprobe for the packets' places, then the bytes).
    const bool placed = link(part.c_str(), path.c_str()) == 0 || errno == EEXIST;
    // Only the part's own name goes; a clip linked above keeps its data under the final name.
    remove(part.c_str());
    return placed ? path : std::string();
}

namespace {
struct TestClipArgs {
    std::string size;
    int frames;
    std::string encoder;
};
}  // namespace

std::string CachedTestClip(const std::string& name, const std::string& size, int frames, const std::string& encoder)
{
    // The maker is a plain function pointer, so the lambda can capture nothing and gets its values
    // through this struct. It may live on the stack because CachedClip calls the maker before it
    // returns.
    const TestClipArgs args{size, frames, encoder};
    return CachedClip(
        name,
        [](const std::string& path, const void* a) {
            const TestClipArgs* t = static_cast<const TestClipArgs*>(a);
            return MakeClip(path, t->size, t->frames, t->encoder);
        },
        &args);
}

// Counts frames by decoding the whole stream instead of trusting the container's number, which
// takes time on long clips. Gives -1 when ffprobe cannot be run or prints no number.
int64_t ProbeDecodedFrames(const std::string& path)
{
    std::string cmd = "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames "
                      "-of default=nokey=1:noprint_wrappers=1 '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    long long n = -1;
    if (fscanf(p, "%lld", &n) != 1)
        n = -1;
    pclose(p);
    return n;
}

// Decodes from the first frame on and stops at the first one that is not delivered as asked, so a
// result shorter than frameCount means a failure at the index equal to its size. `props` is
// fetched once and describes the picture delivered last.
std::vector<uint64_t> LinearChecksums(DecoderContext* dc)
{
    std::vector<uint64_t> sums;
    const VideoProps* props = decodeGetProps(dc);
    for (int64_t i = 0; i < props->frameCount; ++i) {
        if (decodeGetFrame(dc, i) != i)
            break;
        sums.push_back(PictureChecksum(props));
    }
    return sums;
}

// The log level is global to the process, so this silences libav for all later tests too.
void QuietFfmpeg()
{
    av_log_set_level(AV_LOG_QUIET);
}

}  // namespace codectest

#include <fstream>
#include <iterator>
#include <random>

namespace codectest {

static bool ReadFile(const std::string& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

static bool WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// Keeps the leading part of the file, rounded down to whole bytes: 0.5 of 1001 bytes leaves 500.
// The fraction is meant to lie between 0 and 1; a larger one would append zero bytes.
bool TruncatedCopy(const std::string& src, const std::string& dst, double fraction)
{
    std::string data;
    if (!ReadFile(src, data))
        return false;
    data.resize(static_cast<size_t>(data.size() * fraction));
    return WriteFile(dst, data);
}

// Overwrites bytes at random places behind the first `keep`, so that the start of the file stays
// intact. The file must be longer than `keep`, or there would be no place to choose. A place can
// come up twice and a new byte can equal the old one, so `flips` is an upper limit on the changes.
bool FlippedCopy(const std::string& src, const std::string& dst, unsigned seed, int flips, size_t keep)
{
    std::string data;
    if (!ReadFile(src, data) || data.size() <= keep)
        return false;
    // A fixed seed makes a failing copy reproducible.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<size_t> where(keep, data.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < flips; ++i)
        data[where(rng)] = static_cast<char>(byte(rng));
    return WriteFile(dst, data);
}

BrokenResult ExerciseDecoder(const std::string& path, unsigned seed)
{
    BrokenResult r;
    DecoderContext* dc = nullptr;
    r.openResult = decodeOpen(&dc, path.c_str(), false, nullptr, 50);
    // Without a context there is nothing to ask or close; openResult carries the error code to the
    // caller.
    if (!dc)
        return r;
    const VideoProps* props = decodeGetProps(dc);
    r.frameCount = props->frameCount;
    std::mt19937 rng(seed);
    // Start, end, middle and start again force jumps in both directions. Then come 25 random
    // frames and up to 60 in order, so at most 90 requests whatever the length of the video.
    std::vector<int64_t> asks = {0, 1, props->frameCount - 1, props->frameCount / 2, 0};
    for (int i = 0; i < 25; ++i)
        asks.push_back(std::uniform_int_distribution<int64_t>(0, props->frameCount - 1)(rng));
    for (int64_t n = 0; n < props->frameCount && n < 60; ++n)
        asks.push_back(n);
    for (int64_t n : asks) {
        const int64_t got = decodeGetFrame(dc, n);
        // A delivered picture must be there to its last byte: at 320x240 that is index 320 * 240 *
        // 3 - 1 = 230399. The volatile variable keeps the compiler from dropping the read.
        if (got == n) {
            ++r.delivered;
            // The picture is readable in full.
            volatile uint8_t sink = props->rgb[static_cast<size_t>(props->width) * props->height * 3 - 1];
            (void)sink;
        } else {
            // A negative result is an acceptable failure on broken input and is only counted. A
            // different frame in place of the one asked for is an error in any case.
            ++r.failed;
            if (got >= 0)
                ADD_FAILURE() << path << ": frame " << n << " asked, " << got << " delivered";
        }
    }
    decodeClose(&dc);
    return r;
}

}  // namespace codectest

namespace codectest {

namespace {

// Position and size in the file of every packet of the first video stream, in file order.
std::vector<std::pair<size_t, size_t>> PacketPlaces(const std::string& path)
{
    std::vector<std::pair<size_t, size_t>> places;
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries packet=pos,size -of compact=p=0 '" +
                            path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return places;
    char line[256];
    while (fgets(line, sizeof line, p)) {
        // Starts at -1 so that a line lacking a field is left out. The fields are matched by name,
        // so their order in the line does not matter.
        long long pos = -1, size = -1;
        for (char* field = strtok(line, "|\n"); field; field = strtok(nullptr, "|\n")) {
            if (strncmp(field, "pos=", 4) == 0)
                pos = atoll(field + 4);
            else if (strncmp(field, "size=", 5) == 0)
                size = atoll(field + 5);
        }
        if (pos >= 0 && size > 0)
            places.emplace_back(static_cast<size_t>(pos), static_cast<size_t>(size));
    }
    pclose(p);
    return places;
}

// The length in bytes of each slice segment header of video packet `packet` (in file order, from
// 0), its two NAL header bytes included and its emulation prevention bytes not, as ffmpeg's trace
// of the stream's headers ends it (its byte alignment); empty when the trace has none.
std::vector<size_t> HevcSliceHeaderBytes(const std::string& path, int packet)
{
    std::vector<size_t> lengths;
    // The trace is written to the error output, hence 2>&1. The stream is copied and not decoded;
    // the filter only parses the headers.
    const std::string cmd = "ffmpeg -nostdin -hide_banner -v trace -i '" + path +
                            "' -map 0:v:0 -c copy -bsf:v trace_headers -f null - 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return lengths;
    char line[512];
    // Raised by each packet line before use, so the first packet has number 0.
    int at = -1;
    while (fgets(line, sizeof line, p)) {
        if (!strstr(line, "[trace_headers @"))
            continue;
        if (strstr(line, "] Packet: ")) {
            ++at;
            continue;
        }
        const char* end = strstr(line, "alignment_bit_equal_to_one");
        const char* bracket = strchr(line, ']');
        // The number after the bracket is the bit position of the alignment bit, and the header
        // ends with the byte that holds it: bit 85 gives 85 / 8 + 1 = 11 bytes.
        if (at == packet && end && bracket)
            lengths.push_back(static_cast<size_t>(atoll(bracket + 1)) / 8 + 1);
    }
    pclose(p);
    return lengths;
}

}  // namespace

// Writes a copy of `src` in which one video packet, counted from 0, is damaged. Bytes are
// overwritten in place and the length never changes, so the container's own offsets still fit.
// Returns false when the packet does not exist or lacks the structure the chosen damage needs;
// nothing is written then.
bool SpoiledPacketCopy(const std::string& src, const std::string& dst, int packet, PacketDamage damage)
{
    std::string data;
    const std::vector<std::pair<size_t, size_t>> places = PacketPlaces(src);
    if (!ReadFile(src, data) || packet < 0 || static_cast<size_t>(packet) >= places.size())
        return false;
    const size_t pos = places[packet].first;
    const size_t size = places[packet].second;
    if (pos + size > data.size())
        return false;
    if (damage == PacketDamage::Zeroed) {
        memset(&data[pos], 0, size);
        return WriteFile(dst, data);
    }
    // Inverts half the bits of 200 bytes in the middle. With the minimum of 600 bytes these are
    // 200 to 399, so at least 200 stay intact on either side. XOR with 0x55 is sure to change each
    // byte, which a fixed value would not be.
    if (damage == PacketDamage::MiddleFlipped) {
        if (size < 600)
            return false;
        for (size_t k = pos + size / 2 - 100; k < pos + size / 2 + 100; ++k)
            data[k] = static_cast<char>(data[k] ^ 0x55);
        return WriteFile(dst, data);
    }
    // A JPEG picture: FF DA starts the scan. Tables and headers before it stay valid and only the
    // coded data is cleared.
    if (damage == PacketDamage::ScanZeroed) {
        const size_t at = data.find("\xFF\xDA", pos);
        if (at == std::string::npos || at + 4 > pos + size)
            return false;
        // The two bytes after the marker are a big-endian length that counts itself but not the
        // marker. A marker at 600 with length 12 puts the data at 600 + 2 + 12 = 614.
        const size_t scan = at + 2 + ((size_t(uint8_t(data[at + 2])) << 8) | uint8_t(data[at + 3]));
        if (scan >= pos + size)
            return false;
        memset(&data[scan], 0, pos + size - scan);
        return WriteFile(dst, data);
    }
    if (damage == PacketDamage::Sampling) {
        // FF C0 is the baseline frame header. After the marker come length (2 bytes), precision
        // (1), height (2), width (2), component count (1) and the first component's number (1),
        // which makes offset 11 its sampling factors; 0x33 sets both to 3.
        const size_t at = data.find("\xFF\xC0", pos);
        if (at == std::string::npos || at + 12 > pos + size)
            return false;
        data[at + 11] = '\x33';  // the first component's factors, after its number
        return WriteFile(dst, data);
    }
    if (damage == PacketDamage::HuffmanTable) {
        const size_t at = data.find("\xFF\xC4", pos);
        if (at == std::string::npos || at + 5 + 16 > pos + size)
            return false;
        // These 16 bytes say how many codes there are of each length. At 255 each they claim 4080
        // codes, far more than a table can hold.
        memset(&data[at + 5], 0xFF, 16);  // after the marker, the length and the table's class byte
        return WriteFile(dst, data);
    }
    // Length-prefixed NAL units (4-byte lengths): the first slice's header after its NAL header
    // byte is zeroed, which no decoder reads as a valid slice, or made of 0xFF bytes. Where the
    // container puts a header of its own before the data (Matroska's blocks), the data starts
    // where the NAL units' lengths add up to the packet's size.
    auto nalsFrom = [&data](size_t from, size_t size) {
        // True only if the lengths lead from `from` exactly to the end of the packet. A zero
        // length, a set top bit in the first NAL byte (it must be 0) or a unit running past the
        // end rules the position out.
        size_t at = from;
        while (at + 5 <= from + size && at + 4 <= data.size()) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&data[at]);
            const size_t length = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
            if (length == 0 || (p[4] & 0x80) || at + 4 + length > from + size)
                return false;
            at += 4 + length;
        }
        return at == from + size;
    };
    // Tries the packet's place and the 63 bytes after it. From here on the walks use `start` with
    // the same size and can rely on the lengths checked here.
    size_t start = pos;
    while (start < pos + 64 && !nalsFrom(start, size))
        ++start;
    if (start == pos + 64 || start + size > data.size())
        return false;
    if (damage == PacketDamage::HevcSliceDataZeroed || damage == PacketDamage::HevcSliceDataFlipped ||
        damage == PacketDamage::HevcThirdSliceDataZeroed) {
        const bool thirdOnly = damage == PacketDamage::HevcThirdSliceDataZeroed;
        // Measured on the source file, since the changes so far exist only in memory.
        const std::vector<size_t> headers = HevcSliceHeaderBytes(src, packet);
        size_t slice = 0;
        for (size_t at = start; at + 6 <= start + size;) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&data[at]);
            const size_t length = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
            // HEVC keeps the unit type in six bits above the lowest one, and types below 32 are
            // slice segments: a first byte of 0x26 gives 19, a key picture's slice. Parameter sets
            // and the like are passed over.
            if (((p[4] >> 1) & 0x3F) < 32) {
                if (slice >= headers.size())
                    return false;
                // The header's bytes in the stream: its emulation prevention bytes counted too.
                size_t k = at + 4, kept = 0;
                // The trace does not count a 3 inserted after two zero bytes, but the stream holds
                // it, so it is stepped over without raising `kept`. A header of 5 bytes stored as
                // 26 01 00 00 03 01 thus moves k on by 6.
                for (int zeros = 0; kept < headers[slice] && k < at + 4 + length; ++k) {
                    if (zeros >= 2 && data[k] == 3) {
                        zeros = 0;
                        continue;
                    }
                    zeros = data[k] == 0 ? zeros + 1 : 0;
                    ++kept;
                }
                // Starts right behind the header, so the decoder reads a valid header and meets
                // the damage in the slice data. Slices count from 0, so 2 is the third.
                for (; k < at + 4 + length && (!thirdOnly || slice == 2); ++k)
                    data[k] = damage == PacketDamage::HevcSliceDataFlipped ? static_cast<char>(data[k] ^ 0x55) : '\0';
                ++slice;
            }
            at += 4 + length;
        }
        // The number of slices found must equal the number in the trace, or the header lengths may
        // have been paired with the wrong slices. The variant for the third slice also needs at
        // least three.
        return slice > (thirdOnly ? 2u : 0u) && slice == headers.size() && WriteFile(dst, data);
    }
    if (damage == PacketDamage::SliceDataZeroed || damage == PacketDamage::SliceDataFlipped) {
        bool spoiled = false;
        for (size_t at = start; at + 5 <= start + size;) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&data[at]);
            const size_t length = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
            // H.264 has the type in the low five bits: 1 is a slice of an ordinary picture, 5 one
            // of an IDR picture.
            const int type = p[4] & 0x1F;
            if ((type == 1 || type == 5) && length > 8) {
                // The first 8 bytes of the unit are left alone to keep the slice header readable.
                // Units of 8 bytes or fewer have nothing behind that and are not touched.
                for (size_t k = at + 4 + 8; k < at + 4 + length; ++k)
                    data[k] = damage == PacketDamage::SliceDataZeroed ? '\0' : static_cast<char>(data[k] ^ 0x55);
                spoiled = true;
            }
            at += 4 + length;
        }
        return spoiled && WriteFile(dst, data);
    }
    // Reached for the damages to a slice header. Units before the first slice are skipped, only
    // that slice is changed, and a packet without one gives false.
    for (size_t at = start; at + 5 <= start + size;) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&data[at]);
        const size_t length = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
        const int type = p[4] & 0x1F;
        if (length < 8)
            return false;
        if (type == 1 || type == 5) {
            const bool ff = damage == PacketDamage::SliceHeaderOfFF;
            memset(&data[at + 5], ff ? 0xFF : 0, ff ? 8 : 6);
            return WriteFile(dst, data);
        }
        at += 4 + length;
    }
    return false;
}

// One entry per packet in the order ffprobe lists them, true for a key frame, whose flags begin
// with K. The result is empty when ffprobe cannot be run.
std::vector<bool> PacketKeys(const std::string& path)
{
    std::vector<bool> keys;
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 '" + path +
                            "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return keys;
    char line[64];
    while (fgets(line, sizeof line, p))
        keys.push_back(line[0] == 'K');
    pclose(p);
    return keys;
}

}  // namespace codectest
