#include "codec/packet_table.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "codec/codec_check.h"
#include "codec/decode_parse.h"
#include "codec/h264_headers.h"
#include "codec/hevc_headers.h"
#include "codec/seek_table.h"

namespace {

const int kNalIdr = 5;
const int kNalSei = 6;
const int kSeiRecoveryPoint = 6;
// The most frames a decoder may hold back before it delivers the first one.
const size_t kMaxLag = 32;

uint32_t readLength(const uint8_t* p, int lengthSize)
{
    uint32_t n = 0;
    for (int i = 0; i < lengthSize; ++i)
        n = (n << 8) | p[i];
    return n;
}

// Whether the SEI NAL unit (header byte excluded) holds a recovery point message.
bool seiHasRecoveryPoint(const uint8_t* data, uint32_t size)
{
    // The payload without its emulation prevention bytes (00 00 03 -> 00 00).
    std::vector<uint8_t> rbsp;
    rbsp.reserve(size);
    int zeros = 0;
    for (uint32_t i = 0; i < size; ++i) {
        if (zeros >= 2 && data[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(data[i]);
    }
    size_t pos = 0;
    // A message's type and size: bytes of 0xFF summed up to the first other byte; false when the
    // payload ends first.
    auto readValue = [&rbsp, &pos](uint32_t* value) {
        *value = 0;
        while (pos < rbsp.size() && rbsp[pos] == 0xFF)
            *value += rbsp[pos++];
        if (pos >= rbsp.size())
            return false;
        *value += rbsp[pos++];
        return true;
    };
    while (pos + 1 < rbsp.size()) {
        uint32_t type = 0, payload = 0;
        if (!readValue(&type) || !readValue(&payload))
            return false;
        if (type == kSeiRecoveryPoint)
            return true;
        pos += payload;
    }
    return false;
}

const int kNalSlice = 1;
const int kNalPps = 8;
const int kNalSps = 7;

// The length of the start code (00 00 01, or 00 00 00 01) at p, 0 when there is none.
int startCodeAt(const uint8_t* p, int left)
{
    if (left >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1)
        return 3;
    if (left >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1)
        return 4;
    return 0;
}

// The index of the first start code's first byte (00 00 01) at or after `from`, -1 when there is
// none. Looks at the zero bytes only (rare in the coded pictures).
int findStartCode(const uint8_t* data, int from, int size)
{
    int i = from;
    while (i + 2 < size) {
        const void* zero = memchr(data + i, 0, static_cast<size_t>(size - 2 - i));
        if (!zero)
            return -1;
        i = static_cast<int>(static_cast<const uint8_t*>(zero) - data);
        if (data[i + 1] != 0)
            i += 2;
        else if (data[i + 2] == 1)
            return i;
        else
            i += 1;
    }
    return -1;
}

// The NAL units of a packet, in order, up to the first that does not parse (then `sound` is false).
struct NalUnits {
    std::vector<std::pair<const uint8_t*, uint32_t>> units;
    bool sound = true;
};

// Splits a packet into its NAL units: lengthSize 1 to 4: length-prefixed NAL units; 0: NAL units
// after start codes (the byte stream form), the zero bytes before the next start code left out.
NalUnits splitNals(const uint8_t* data, int size, int lengthSize)
{
    NalUnits nals;
    if (lengthSize == 0) {
        int pos = startCodeAt(data, size);
        if (pos == 0) {
            nals.sound = false;
            return nals;
        }
        while (pos < size) {
            // A NAL unit holds no 00 00 01 (its emulation prevention bytes see to it).
            const int at = findStartCode(data, pos, size);
            int end = at < 0 ? size : at;
            while (end > pos && data[end - 1] == 0)
                --end;
            if (end == pos) {
                nals.sound = false;
                return nals;
            }
            nals.units.emplace_back(data + pos, static_cast<uint32_t>(end - pos));
            if (at < 0)
                break;
            pos = at + 3;
        }
        return nals;
    }
    int pos = 0;
    while (pos < size) {
        if (size - pos < lengthSize) {
            nals.sound = false;
            return nals;
        }
        const uint32_t len = readLength(data + pos, lengthSize);
        pos += lengthSize;
        if (len == 0 || len > static_cast<uint32_t>(size - pos)) {
            nals.sound = false;
            return nals;
        }
        nals.units.emplace_back(data + pos, len);
        pos += static_cast<int>(len);
    }
    return nals;
}

// Calls each(nal, size) on the NAL units in order until it returns false; false when it did, or
// when a NAL unit after them does not parse.
template <typename Each>
bool forEachNal(const NalUnits& nals, Each each)
{
    for (const auto& nal : nals.units)
        if (!each(nal.first, nal.second))
            return false;
    return nals.sound;
}

template <typename Each>
bool forEachNal(const uint8_t* data, int size, int lengthSize, Each each)
{
    return forEachNal(splitNals(data, size, lengthSize), each);
}

bool h264ReadParameterSet(const uint8_t* nal, uint32_t len, H264Headers* headers)
{
    const int type = nal[0] & 0x1F;
    if (type == kNalSps)
        return len > 1 && h264ReadSps(nal + 1, len - 1, headers);
    if (type == kNalPps)
        return len > 1 && h264ReadPps(nal + 1, len - 1, headers);
    return true;
}

bool hevcReadParameterSet(const uint8_t* nal, uint32_t len, HevcHeaders* headers)
{
    if (len < 2)
        return false;
    const int type = (nal[0] >> 1) & 0x3F;
    const int layer = ((nal[0] & 1) << 5) | (nal[1] >> 3);
    if (layer != 0)
        return true;  // the decoder reads the base layer only
    if (type == kHevcVps)
        return len > 2 && hevcReadVps(nal + 2, len - 2, headers);
    if (type == kHevcSps)
        return len > 2 && hevcReadSps(nal + 2, len - 2, headers);
    if (type == kHevcPps)
        return len > 2 && hevcReadPps(nal + 2, len - 2, headers);
    return true;
}

void progressNote(void (*progress)(void*, int64_t), void* user, int64_t n)
{
    if (progress)
        progress(user, n);
}

}  // namespace

namespace {

bool h264Kind(const NalUnits& nals, H264PacketKind* kind)
{
    *kind = H264PacketKind{false, false, false};
    return forEachNal(nals, [kind](const uint8_t* nal, uint32_t len) {
        const int type = nal[0] & 0x1F;
        if (type == kNalIdr)
            kind->idr = true;
        else if (type == kNalSei && seiHasRecoveryPoint(nal + 1, len - 1))
            kind->recoveryPoint = true;
        else if (type == 14 || type == 15 || type == 20)
            kind->extension = true;  // scalable or multi-view layers
        return true;
    });
}

bool h264Slices(const NalUnits& nals, H264Headers* headers)
{
    // The parameter sets first, then the slices, then the picture they make.
    const bool sets = forEachNal(nals, [headers](const uint8_t* nal, uint32_t len) {
        return h264ReadParameterSet(nal, len, headers);
    });
    if (!sets)
        return false;
    std::vector<H264Slice> slices;
    const bool read = forEachNal(nals, [headers, &slices](const uint8_t* nal, uint32_t len) {
        const int type = nal[0] & 0x1F;
        if (type != kNalSlice && type != kNalIdr)
            return true;
        H264Slice slice;
        if (!h264ReadSliceHeader(nal, len, *headers, &slice))
            return false;
        slices.push_back(slice);
        return true;
    });
    return read && h264CheckPicture(slices, headers);
}

}  // namespace

bool packetTableH264Kind(const uint8_t* data, int size, int lengthSize, H264PacketKind* kind)
{
    CODEC_CHECK(kind != NULL);
    CODEC_CHECK(lengthSize >= 0 && lengthSize <= 4);
    return h264Kind(splitNals(data, size, lengthSize), kind);
}

bool packetTableH264Config(const uint8_t* data, int size, int width, int height, H264Headers* headers)
{
    CODEC_CHECK(headers != NULL);
    headers->macroblocks = static_cast<int64_t>((width + 15) / 16) * ((height + 15) / 16);
    if (!data || size < 7 || data[0] != 1)
        return false;
    int pos = 5;
    for (int list = 0; list < 2; ++list) {
        if (pos >= size)
            return false;
        const int count = list == 0 ? data[pos] & 0x1F : data[pos];
        pos += 1;
        for (int i = 0; i < count; ++i) {
            if (size - pos < 2)
                return false;
            const int length = (data[pos] << 8) | data[pos + 1];
            pos += 2;
            if (length < 2 || length > size - pos)
                return false;
            const uint8_t* set = data + pos + 1;
            const uint32_t setSize = static_cast<uint32_t>(length - 1);
            if (!(list == 0 ? h264ReadSps(set, setSize, headers) : h264ReadPps(set, setSize, headers)))
                return false;
            pos += length;
        }
    }
    return true;
}

bool packetTableH264Slices(const uint8_t* data, int size, int lengthSize, H264Headers* headers)
{
    CODEC_CHECK(headers != NULL);
    CODEC_CHECK(lengthSize >= 0 && lengthSize <= 4);
    return h264Slices(splitNals(data, size, lengthSize), headers);
}

bool packetTableHevcConfig(const uint8_t* data, int size, HevcHeaders* headers)
{
    CODEC_CHECK(headers != NULL);
    if (!data || size < 23 || data[0] != 1)
        return false;
    const int arrays = data[22];
    int pos = 23;
    for (int a = 0; a < arrays; ++a) {
        if (size - pos < 3)
            return false;
        const int count = (data[pos + 1] << 8) | data[pos + 2];
        pos += 3;
        for (int i = 0; i < count; ++i) {
            if (size - pos < 2)
                return false;
            const int length = (data[pos] << 8) | data[pos + 1];
            pos += 2;
            if (length < 2 || length > size - pos)
                return false;
            if (!hevcReadParameterSet(data + pos, static_cast<uint32_t>(length), headers))
                return false;
            pos += length;
        }
    }
    return true;
}

bool packetTableHevcPicture(const uint8_t* data, int size, int lengthSize, HevcHeaders* headers, HevcPicture* picture)
{
    CODEC_CHECK(headers != NULL && picture != NULL);
    CODEC_CHECK(lengthSize >= 0 && lengthSize <= 4);
    std::vector<HevcSlice> slices;
    bool endOfSequence = false;
    // In order: the parameter sets come before the slices that use them.
    const bool read = forEachNal(data, size, lengthSize, [&](const uint8_t* nal, uint32_t len) {
        if (len < 2 || (nal[0] & 0x80) != 0)
            return false;
        const int type = (nal[0] >> 1) & 0x3F;
        const int layer = ((nal[0] & 1) << 5) | (nal[1] >> 3);
        if (layer != 0)
            return true;  // the decoder reads the base layer only
        if (type == kHevcEos || type == kHevcEos + 1) {
            endOfSequence = true;
            return true;
        }
        if (type >= kHevcVps)
            return hevcReadParameterSet(nal, len, headers);
        HevcSlice slice;
        if (endOfSequence || !hevcReadSliceHeader(nal, len, *headers, &slice))
            return false;
        slices.push_back(slice);
        return true;
    });
    if (!read || !hevcCheckPicture(slices, headers, picture))
        return false;
    if (endOfSequence) {
        headers->endOfSequence = true;
        headers->leadingLimit = kHevcNoLimit;
    }
    return true;
}

namespace {

// Whether the Huffman tables of a DHT segment's payload are sound: each class and number in range,
// at most 256 values, and the code counts fit the code space (a table no decoder can build makes
// the image one that decodes to no frame).
bool jpegHuffmanTablesSound(const uint8_t* p, int length)
{
    int pos = 0;
    while (pos < length) {
        if (length - pos < 17)
            return false;
        const uint8_t kind = p[pos];
        if ((kind >> 4) > 1 || (kind & 15) > 3)
            return false;
        int values = 0;
        int64_t room = 1;  // codes still free at the current length
        for (int l = 0; l < 16; ++l) {
            const int n = p[pos + 1 + l];
            values += n;
            room = room * 2 - n;
            if (room < 0)
                return false;
        }
        if (values > 256 || values > length - pos - 17)
            return false;
        pos += 17 + values;
    }
    return pos == length;
}

// A DQT segment's payload: each table's precision and number in range, 64 entries each.
bool jpegQuantTablesSound(const uint8_t* p, int length)
{
    int pos = 0;
    while (pos < length) {
        const uint8_t kind = p[pos];
        if ((kind >> 4) > 1 || (kind & 15) > 3)
            return false;
        const int bytes = 1 + 64 * ((kind >> 4) + 1);
        if (bytes > length - pos)
            return false;
        pos += bytes;
    }
    return pos == length;
}

}  // namespace

bool packetTableJpegHeaders(const uint8_t* data, int size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    // The frame header's components (their numbers), to check the scan's against.
    int components = 0;
    uint8_t componentIds[4] = {0, 0, 0, 0};
    int pos = 2;
    while (pos + 1 < size) {
        if (data[pos] != 0xFF)
            return false;
        const uint8_t marker = data[pos + 1];
        pos += 2;
        if (marker == 0xFF) {
            pos -= 1;  // a fill byte
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return false;  // no image before the scan
        if (size - pos < 2)
            return false;
        const int length = (data[pos] << 8) | data[pos + 1];
        if (length < 2 || length > size - pos)
            return false;
        const uint8_t* p = data + pos + 2;
        const int n = length - 2;
        if (marker == 0xDA) {
            // The scan: its components are the frame's, with table numbers in range.
            if (components == 0 || n < 1)
                return false;
            const int count = p[0];
            if (count < 1 || count > components || n != 1 + 2 * count + 3)
                return false;
            for (int i = 0; i < count; ++i) {
                bool found = false;
                for (int c = 0; c < components; ++c)
                    found = found || componentIds[c] == p[1 + 2 * i];
                if (!found || (p[2 + 2 * i] >> 4) > 3 || (p[2 + 2 * i] & 15) > 3)
                    return false;
            }
            return true;
        }
        if (marker == 0xC4 && !jpegHuffmanTablesSound(p, n))
            return false;
        if (marker == 0xDB && !jpegQuantTablesSound(p, n))
            return false;
        if (marker == 0xDD && n != 2)
            return false;
        // Frame headers: SOF0..SOF15 but for DHT (C4), JPG (C8) and DAC (CC); one per image.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (components > 0 || n < 6)
                return false;
            const int width = (p[3] << 8) | p[4];
            const int count = p[5];
            if (p[0] < 2 || p[0] > 16 || width == 0 || count < 1 || count > 4 || n != 6 + 3 * count)
                return false;
            for (int c = 0; c < count; ++c) {
                const uint8_t sampling = p[7 + 3 * c];
                if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 || (sampling & 15) > 4 ||
                    p[8 + 3 * c] > 3)
                    return false;
                componentIds[c] = p[6 + 3 * c];
            }
            components = count;
        }
        pos += length;
    }
    return false;
}

namespace {

// How a stream's packets are read: the codec, the form of its NAL units (the length field's size,
// 0 for start codes) and the parameter sets known so far.
struct StreamForm {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int lengthSize = 0;
    H264Headers h264;
    HevcHeaders hevc;
};

// Whether extradata is in the byte stream form (NAL units after start codes).
bool byteStream(const uint8_t* data, int size)
{
    return data && startCodeAt(data, size) > 0;
}

// Sets up the form from the stream's parameters: null, or the reason its packets are not read.
const char* streamForm(const AVCodecParameters* par, StreamForm* form)
{
    form->codec = par->codec_id;
    const uint8_t* extra = par->extradata;
    const int extraSize = par->extradata_size;
    if (par->codec_id == AV_CODEC_ID_H264) {
        form->h264.macroblocks = static_cast<int64_t>((par->width + 15) / 16) * ((par->height + 15) / 16);
        if (extraSize == 0 || byteStream(extra, extraSize)) {
            // Start codes (a transport stream): the parameter sets come with the packets.
            form->lengthSize = 0;
            if (extraSize > 0 && !forEachNal(extra, extraSize, 0, [form](const uint8_t* nal, uint32_t len) {
                    return h264ReadParameterSet(nal, len, &form->h264);
                }))
                return "H.264 parameter sets in the stream's extradata that do not parse";
            return nullptr;
        }
        if (extraSize < 7 || extra[0] != 1)
            return "an H.264 configuration record of another form";
        if (!packetTableH264Config(extra, extraSize, par->width, par->height, &form->h264))
            return "an H.264 configuration record that does not parse";
        form->lengthSize = (extra[4] & 3) + 1;
        return form->lengthSize == 3 ? "H.264 with 3-byte lengths" : nullptr;
    }
    if (par->codec_id == AV_CODEC_ID_HEVC) {
        if (extraSize == 0 || byteStream(extra, extraSize)) {
            form->lengthSize = 0;
            if (extraSize > 0 && !forEachNal(extra, extraSize, 0, [form](const uint8_t* nal, uint32_t len) {
                    return hevcReadParameterSet(nal, len, &form->hevc);
                }))
                return "HEVC parameter sets in the stream's extradata that are not read (another profile, or damage)";
            return nullptr;
        }
        if (extraSize < 23 || extra[0] != 1)
            return "an HEVC configuration record of another form";
        if (!packetTableHevcConfig(extra, extraSize, &form->hevc))
            return "an HEVC configuration record that is not read (another profile, or damage)";
        form->lengthSize = (extra[21] & 3) + 1;
        return form->lengthSize == 3 ? "HEVC with 3-byte lengths" : nullptr;
    }
    if (par->codec_id != AV_CODEC_ID_MJPEG)
        return "codec whose packets are not read";
    // A Motion JPEG frame of two fields is left to the decoder.
    if (par->field_order != AV_FIELD_UNKNOWN && par->field_order != AV_FIELD_PROGRESSIVE)
        return "interlaced Motion JPEG";
    return nullptr;
}

// What one packet tells beyond its timestamps: whether it is a key frame for the decoder, and for
// HEVC its picture's place in the picture order.
struct PacketVerdict {
    const char* against = nullptr;
    bool damaged = false;
    bool key = false;
    int64_t sequence = 0;
    int32_t poc = 0;
    int reorder = 0;
};

PacketVerdict checkPacket(StreamForm* form, const AVPacket* packet)
{
    PacketVerdict v;
    v.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    if (form->codec == AV_CODEC_ID_H264) {
        // The packet is split into its NAL units once: after start codes that reads every byte.
        const NalUnits nals = splitNals(packet->data, packet->size, form->lengthSize);
        H264PacketKind kind;
        if (!h264Kind(nals, &kind))
            v.against = "NAL units that do not parse", v.damaged = true;
        else if (kind.recoveryPoint)
            v.against = "a recovery point";
        else if (kind.extension)
            v.against = "scalable or multi-view layers";
        else if (kind.idr != v.key)
            v.against = "key packets that are not exactly the IDR pictures";
        else if (!h264Slices(nals, &form->h264))
            v.against = form->h264.fieldPictures ? "field pictures (two to a frame)"
                                                 : "an H.264 packet whose slice headers do not make a picture",
            v.damaged = !form->h264.fieldPictures;
        return v;
    }
    if (form->codec == AV_CODEC_ID_HEVC) {
        HevcPicture picture;
        if (!packetTableHevcPicture(packet->data, packet->size, form->lengthSize, &form->hevc, &picture)) {
            v.against = "an HEVC packet whose headers do not make a picture", v.damaged = true;
        } else if (!picture.shown) {
            v.against = "a picture the decoder does not show (a leading picture of the first random access point, "
                        "or one not to be output)";
        } else if (picture.dropsWaiting) {
            v.against = "a random access point that drops the pictures waiting to be shown";
        }
        // The decoder's key frames are the random access points, whatever the container says.
        v.key = picture.randomAccess;
        v.sequence = picture.sequence;
        v.poc = picture.poc;
        v.reorder = picture.reorder;
        return v;
    }
    if (!v.key)
        v.against = "a Motion JPEG packet that is not a key frame";
    else if (!packetTableJpegHeaders(packet->data, packet->size))
        v.against = "a Motion JPEG packet whose headers are not sound", v.damaged = true;
    return v;
}

// HEVC: the decoder shows the pictures of a coded video sequence in the order of their picture
// order counts; the timestamps must tell the same order (one spoiled header, say, does not).
bool pictureOrderFollowsTimestamps(const std::vector<PacketInfo>& packets,
                                   const std::vector<std::pair<int64_t, int32_t>>& order)
{
    std::vector<size_t> byPts(packets.size());
    for (size_t i = 0; i < byPts.size(); ++i)
        byPts[i] = i;
    std::sort(byPts.begin(), byPts.end(), [&packets](size_t a, size_t b) { return packets[a].pts < packets[b].pts; });
    for (size_t i = 1; i < byPts.size(); ++i)
        if (order[byPts[i]] <= order[byPts[i - 1]])
            return false;
    return true;
}

}  // namespace

int packetTableRead(AVFormatContext* format, int videoIndex, std::vector<PacketInfo>* out, PacketTableResult* result,
                    void (*progress)(void* user, int64_t packets), void* user)
{
    CODEC_CHECK(format != NULL && out != NULL && result != NULL);
    CODEC_CHECK(videoIndex >= 0 && videoIndex < static_cast<int>(format->nb_streams));
    *result = PacketTableResult{true, nullptr, 0};
    const AVCodecParameters* par = format->streams[videoIndex]->codecpar;
    std::unique_ptr<StreamForm> form(new StreamForm);
    if (const char* against = streamForm(par, form.get())) {
        *result = PacketTableResult{false, against, 0};
        return 0;
    }
    const bool hevc = par->codec_id == AV_CODEC_ID_HEVC;
    result->openGroups = hevc;
    std::vector<std::pair<int64_t, int32_t>> order;  // HEVC: each packet's sequence and picture order count
    // Other streams' packets are not even handed out.
    std::vector<AVDiscard> discards(format->nb_streams);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        discards[i] = format->streams[i]->discard;
        if (static_cast<int>(i) != videoIndex)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return AVERROR(ENOMEM);
    int ret = 0;
    bool stampSeen = false;  // a packet with a decoding timestamp came
    for (;;) {
        ret = av_read_frame(format, packet);
        if (ret == AVERROR_EOF) {
            ret = 0;
            break;
        }
        if (ret < 0) {
            *result = PacketTableResult{false, "read error", 0};
            break;
        }
        if (packet->stream_index != videoIndex) {
            av_packet_unref(packet);
            continue;
        }
        PacketVerdict v;
        // Matroska stores no decoding timestamps: the reader derives them, but not for the first
        // packets, those the decoder holds back (no frame carries their timestamps).
        stampSeen = stampSeen || packet->dts != AV_NOPTS_VALUE;
        if (packet->pts == AV_NOPTS_VALUE || (packet->dts == AV_NOPTS_VALUE && stampSeen))
            v.against = "a packet without timestamps";
        else if (packet->flags & (AV_PKT_FLAG_CORRUPT | AV_PKT_FLAG_DISCARD))
            v.against = "a packet marked corrupt or to be discarded", v.damaged = true;
        else if (packet->size <= 0)
            v.against = "an empty packet", v.damaged = true;
        else
            v = checkPacket(form.get(), packet);
        if (!v.against) {
            out->push_back(PacketInfo{packet->pts, packet->dts, v.key, packet->pos});
            if (hevc)
                order.emplace_back(v.sequence, v.poc);
            if (hevc && out->size() == 1)
                result->lag = v.reorder;
        }
        av_packet_unref(packet);
        if (v.against) {
            *result = PacketTableResult{false, v.against, 0, v.damaged};
            break;
        }
        if (out->size() % 256 == 0)
            progressNote(progress, user, static_cast<int64_t>(out->size()));
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = discards[i];
    const int64_t declared = format->streams[videoIndex]->nb_frames;
    if (ret == 0 && result->usable && declared > 0 && declared != static_cast<int64_t>(out->size()))
        *result = PacketTableResult{false, "a packet count other than the stream's frame count", 0};
    if (ret == 0 && result->usable && hevc && !pictureOrderFollowsTimestamps(*out, order))
        *result = PacketTableResult{false, "picture order counts that do not follow the timestamps", 0, true};
    return ret;
}

int packetTableLag(const std::vector<PacketInfo>& packets, int64_t firstFrameStamp)
{
    if (firstFrameStamp == AV_NOPTS_VALUE)
        return -1;
    for (size_t j = 0; j < packets.size() && j <= kMaxLag; ++j)
        if (packets[j].dts == firstFrameStamp)
            return static_cast<int>(j);
    return -1;
}

PacketTableResult packetTableBuild(const std::vector<PacketInfo>& packets, int lag, SeekTable* table, bool openGroups)
{
    CODEC_CHECK(lag >= 0);
    CODEC_CHECK(table != NULL);
    CODEC_CHECK(table->size == 0);
    const size_t n = packets.size();
    if (n == 0)
        return PacketTableResult{false, "no packets", 0};
    if (!packets[0].key)
        return PacketTableResult{false, "the first packet is not a key frame", 0};
    // Only the first packets may lack a decoding timestamp, those whose timestamps no frame
    // carries (the decoder holds them back).
    size_t stamped = 0;
    while (stamped < n && packets[stamped].dts == AV_NOPTS_VALUE)
        ++stamped;
    if (stamped > static_cast<size_t>(lag) || stamped == n)
        return PacketTableResult{false, "packets without decoding timestamps that frames would carry", 0};
    for (size_t i = stamped + 1; i < n; ++i)
        if (packets[i].dts == AV_NOPTS_VALUE || packets[i].dts <= packets[i - 1].dts)
            return PacketTableResult{false, "decoding timestamps that do not rise", 0};
    // The packets in presentation order; each frame is shown once: no two packets share a
    // presentation timestamp.
    std::vector<size_t> shown(n);
    for (size_t i = 0; i < n; ++i)
        shown[i] = i;
    std::sort(shown.begin(), shown.end(), [&packets](size_t a, size_t b) { return packets[a].pts < packets[b].pts; });
    for (size_t i = 1; i < n; ++i)
        if (packets[shown[i]].pts == packets[shown[i - 1]].pts)
            return PacketTableResult{false, "presentation timestamps shared by two packets", 0};
    // A key packet k opens interval k of the presentation order only when every packet before it
    // is shown before it and every packet after it is shown after it; with open groups it opens
    // the interval at its own place in that order.
    if (!openGroups) {
        std::vector<int64_t> minAfter(n + 1, INT64_MAX);
        for (size_t i = n; i-- > 0;)
            minAfter[i] = std::min(minAfter[i + 1], packets[i].pts);
        int64_t maxBefore = INT64_MIN;
        for (size_t i = 0; i < n; ++i) {
            if (packets[i].key && (maxBefore >= packets[i].pts || minAfter[i + 1] <= packets[i].pts))
                return PacketTableResult{false, "an open group of pictures (frames shown before their key frame)", 0};
            maxBefore = std::max(maxBefore, packets[i].pts);
        }
    }
    // Frame c (in presentation order) comes out of the decoder while packet c + lag goes in, and
    // carries that packet's decoding timestamp; the last `lag` frames come out while the decoder is
    // drained, with no packet going in, and are known by their own presentation timestamps. The
    // same entries as the decoding pass, which notes the first frame and every key frame.
    ParseState state;
    parseStateInit(&state);
    for (size_t c = 0; c < n; ++c) {
        const PacketInfo& frame = packets[shown[c]];
        if (c > 0 && !frame.key)
            continue;
        const size_t in = c + static_cast<size_t>(lag);
        parseAddFrame(&state, table, static_cast<int64_t>(c), in < n ? packets[in].dts : frame.pts, frame.key);
    }
    return PacketTableResult{true, nullptr, static_cast<int64_t>(n)};
}
