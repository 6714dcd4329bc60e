#include "codec/packet_table.h"

#include <algorithm>

#include "codec/codec_check.h"
#include "codec/decode_parse.h"
#include "codec/h264_headers.h"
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

// Calls each(nal, size) on every NAL unit of a length-prefixed packet, in order, until it returns
// false; false when the lengths do not parse or `each` said so.
template <typename Each>
bool forEachNal(const uint8_t* data, int size, int lengthSize, Each each)
{
    int pos = 0;
    while (pos < size) {
        if (size - pos < lengthSize)
            return false;
        const uint32_t len = readLength(data + pos, lengthSize);
        pos += lengthSize;
        if (len == 0 || len > static_cast<uint32_t>(size - pos))
            return false;
        if (!each(data + pos, len))
            return false;
        pos += static_cast<int>(len);
    }
    return true;
}

void progressNote(void (*progress)(void*, int64_t), void* user, int64_t n)
{
    if (progress)
        progress(user, n);
}

}  // namespace

bool packetTableH264Kind(const uint8_t* data, int size, int lengthSize, H264PacketKind* kind)
{
    CODEC_CHECK(kind != NULL);
    CODEC_CHECK(lengthSize >= 1 && lengthSize <= 4);
    *kind = H264PacketKind{false, false, false};
    return forEachNal(data, size, lengthSize, [kind](const uint8_t* nal, uint32_t len) {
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
    CODEC_CHECK(lengthSize >= 1 && lengthSize <= 4);
    // The parameter sets first, then the slices, then the picture they make.
    const bool sets = forEachNal(data, size, lengthSize, [headers](const uint8_t* nal, uint32_t len) {
        const int type = nal[0] & 0x1F;
        if (type == kNalSps)
            return len > 1 && h264ReadSps(nal + 1, len - 1, headers);
        if (type == kNalPps)
            return len > 1 && h264ReadPps(nal + 1, len - 1, headers);
        return true;
    });
    if (!sets)
        return false;
    std::vector<H264Slice> slices;
    const bool read = forEachNal(data, size, lengthSize, [headers, &slices](const uint8_t* nal, uint32_t len) {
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

int packetTableRead(AVFormatContext* format, int videoIndex, std::vector<PacketInfo>* out, PacketTableResult* result,
                    void (*progress)(void* user, int64_t packets), void* user)
{
    CODEC_CHECK(format != NULL && out != NULL && result != NULL);
    CODEC_CHECK(videoIndex >= 0 && videoIndex < static_cast<int>(format->nb_streams));
    *result = PacketTableResult{true, nullptr, 0};
    const AVCodecParameters* par = format->streams[videoIndex]->codecpar;
    int lengthSize = 0;
    H264Headers headers;
    if (par->codec_id == AV_CODEC_ID_H264) {
        // Length-prefixed NAL units (an avcC record); a raw (Annex B) stream is left out.
        if (par->extradata_size < 7 || par->extradata[0] != 1) {
            *result = PacketTableResult{false, "H.264 without a configuration record", 0};
            return 0;
        }
        if (!packetTableH264Config(par->extradata, par->extradata_size, par->width, par->height, &headers)) {
            *result = PacketTableResult{false, "an H.264 configuration record that does not parse", 0};
            return 0;
        }
        lengthSize = (par->extradata[4] & 3) + 1;
        if (lengthSize == 3) {
            *result = PacketTableResult{false, "H.264 with 3-byte lengths", 0};
            return 0;
        }
    } else if (par->codec_id != AV_CODEC_ID_MJPEG) {
        *result = PacketTableResult{false, "codec whose packets are not read", 0};
        return 0;
    }
    if (par->field_order != AV_FIELD_UNKNOWN && par->field_order != AV_FIELD_PROGRESSIVE) {
        *result = PacketTableResult{false, "interlaced video", 0};
        return 0;
    }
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
        const char* against = nullptr;
        bool damaged = false;
        if (packet->pts == AV_NOPTS_VALUE || packet->dts == AV_NOPTS_VALUE)
            against = "a packet without timestamps";
        else if (packet->flags & (AV_PKT_FLAG_CORRUPT | AV_PKT_FLAG_DISCARD))
            against = "a packet marked corrupt or to be discarded", damaged = true;
        else if (packet->size <= 0)
            against = "an empty packet", damaged = true;
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        if (!against && lengthSize > 0) {
            H264PacketKind kind;
            if (!packetTableH264Kind(packet->data, packet->size, lengthSize, &kind))
                against = "NAL units that do not parse", damaged = true;
            else if (kind.recoveryPoint)
                against = "a recovery point";
            else if (kind.extension)
                against = "scalable or multi-view layers";
            else if (kind.idr != key)
                against = "key packets that are not exactly the IDR pictures";
            else if (!packetTableH264Slices(packet->data, packet->size, lengthSize, &headers))
                against = "an H.264 packet whose slice headers do not make a picture", damaged = true;
        } else if (!against && !key) {
            against = "a Motion JPEG packet that is not a key frame";
        } else if (!against && !packetTableJpegHeaders(packet->data, packet->size)) {
            against = "a Motion JPEG packet whose headers are not sound", damaged = true;
        }
        if (!against)
            out->push_back(PacketInfo{packet->pts, packet->dts, key, packet->pos});
        av_packet_unref(packet);
        if (against) {
            *result = PacketTableResult{false, against, 0, damaged};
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
    return ret;
}

int packetTableLag(const std::vector<PacketInfo>& packets, int64_t firstFrameStamp)
{
    for (size_t j = 0; j < packets.size() && j <= kMaxLag; ++j)
        if (packets[j].dts == firstFrameStamp)
            return static_cast<int>(j);
    return -1;
}

PacketTableResult packetTableBuild(const std::vector<PacketInfo>& packets, int lag, SeekTable* table)
{
    CODEC_CHECK(lag >= 0);
    CODEC_CHECK(table != NULL);
    CODEC_CHECK(table->size == 0);
    const size_t n = packets.size();
    if (n == 0)
        return PacketTableResult{false, "no packets", 0};
    if (!packets[0].key)
        return PacketTableResult{false, "the first packet is not a key frame", 0};
    for (size_t i = 1; i < n; ++i)
        if (packets[i].dts <= packets[i - 1].dts)
            return PacketTableResult{false, "decoding timestamps that do not rise", 0};
    // Each frame is shown once: no two packets share a presentation timestamp.
    std::vector<int64_t> shown(n);
    for (size_t i = 0; i < n; ++i)
        shown[i] = packets[i].pts;
    std::sort(shown.begin(), shown.end());
    if (std::adjacent_find(shown.begin(), shown.end()) != shown.end())
        return PacketTableResult{false, "presentation timestamps shared by two packets", 0};
    // A key packet k opens interval k of the presentation order only when every packet before it
    // is shown before it and every packet after it is shown after it.
    std::vector<int64_t> minAfter(n + 1, INT64_MAX);
    for (size_t i = n; i-- > 0;)
        minAfter[i] = std::min(minAfter[i + 1], packets[i].pts);
    int64_t maxBefore = INT64_MIN;
    for (size_t i = 0; i < n; ++i) {
        if (packets[i].key && (maxBefore >= packets[i].pts || minAfter[i + 1] <= packets[i].pts))
            return PacketTableResult{false, "an open group of pictures (frames shown before their key frame)", 0};
        maxBefore = std::max(maxBefore, packets[i].pts);
    }
    // Frame i comes out of the decoder while packet i + lag goes in, and carries that packet's
    // decoding timestamp; the last `lag` frames come out while the decoder is drained, with no
    // packet going in, and are known by their own presentation timestamps. The same entries as
    // the decoding pass.
    ParseState state;
    parseStateInit(&state);
    for (size_t i = 0; i < n; ++i) {
        if (!packets[i].key)
            continue;
        const size_t in = i + static_cast<size_t>(lag);
        parseAddFrame(&state, table, static_cast<int64_t>(i), in < n ? packets[in].dts : packets[i].pts, true);
    }
    return PacketTableResult{true, nullptr, static_cast<int64_t>(n)};
}
