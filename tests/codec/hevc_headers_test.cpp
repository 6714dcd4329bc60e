// What the HEVC header reader makes of a run of pictures: the random access points, the leading
// pictures the decoder drops (those of the point it started from) and shows (those of a later
// point), the picture order counts, and the points that start a new sequence.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <vector>

#include "codec/hevc_headers.h"

namespace {

// One step of a run: the first three fields go in, the others are what the reader must answer. The
// steps cannot be reordered freely, because the headers carry state from one picture to the next.
struct PictureCase {
    int nalType;
    uint32_t pocLsb;
    bool endOfSequenceBefore;
    // What the reader tells.
    bool randomAccess;
    bool shown;
    bool dropsWaiting;
    // Goes up where a picture starts a new sequence: 1 at the first point, 2 at the IDR picture, 3
    // after the end of sequence. The CRA picture at 8 starts none and stays in 1.
    int64_t sequence;
    int32_t poc;
};

// HEVC NAL unit types: 1 is a trailing picture; 8 and 9 are leading pictures that may refer to
// pictures before their random access point, which is why they cannot be decoded when decoding
// starts at that point.
const int kTrailR = 1, kRaslN = 8, kRaslR = 9;

TEST(HevcPictures, LeadingPicturesOfTheFirstPointAreDroppedAndThoseOfLaterPointsShown)
{
    HevcHeaders headers;
    headers.sps[0].known = true;
    // Eight bits of order count wrap at 256. A low part of 254 after a count of 0 is more than
    // half the range ahead, so it is taken as a step back: 254 - 256 = -2.
    headers.sps[0].log2MaxPocLsb = 8;
    headers.pps[0].known = true;
    const PictureCase run[] = {
        {kHevcCra, 0, false, true, true, false, 1, 0},
        // Shown before the first point: its references are not there, the decoder drops it (its
        // order count wraps below the point's).
        {kRaslN, 254, false, false, false, false, 1, -2},
        {kTrailR, 4, false, false, true, false, 1, 4},
        {kHevcCra, 8, false, true, true, false, 1, 8},
        {kRaslR, 6, false, false, true, false, 1, 6},
        {kRaslN, 7, false, false, true, false, 1, 7},
        {kHevcIdrWRadl, 0, false, true, true, false, 2, 0},
        {kTrailR, 2, false, false, true, false, 2, 2},
        // After an end of sequence a clean random access point starts a new sequence, and the
        // decoder drops the pictures still waiting to be shown.
        {kHevcCra, 16, true, true, true, true, 3, 16},
    };
    for (size_t i = 0; i < sizeof run / sizeof run[0]; ++i) {
        const PictureCase& c = run[i];
        // No end of sequence NAL unit goes through a reader here, so the state is set by hand
        // between two pictures. It makes the CRA picture at 16 start sequence 3.
        if (c.endOfSequenceBefore) {
            headers.endOfSequence = true;
            headers.leadingLimit = kHevcNoLimit;
        }
        HevcSlice slice;
        slice.nalType = c.nalType;
        slice.firstInPicture = true;
        slice.pocLsb = c.pocLsb;
        HevcPicture picture;
        // Stops the test on a refusal, since the later steps rest on the state this call leaves in
        // the headers.
        ASSERT_TRUE(hevcCheckPicture({slice}, &headers, &picture)) << "picture " << i;
        EXPECT_EQ(c.randomAccess, picture.randomAccess) << "picture " << i;
        EXPECT_EQ(c.shown, picture.shown) << "picture " << i;
        EXPECT_EQ(c.dropsWaiting, picture.dropsWaiting) << "picture " << i;
        EXPECT_EQ(c.sequence, picture.sequence) << "picture " << i;
        EXPECT_EQ(c.poc, picture.poc) << "picture " << i;
    }
}

TEST(HevcPictures, SegmentsThatDoNotMakeAPictureAreRefused)
{
    HevcHeaders headers;
    headers.sps[0].known = true;
    headers.pps[0].known = true;
    HevcSlice first;
    first.nalType = kHevcIdrNLp;
    first.firstInPicture = true;
    // A proper continuation of the first segment: same type, not first, higher address. The
    // refused variants below are copies of it with one thing changed.
    HevcSlice second = first;
    second.firstInPicture = false;
    second.address = 4;
    HevcPicture picture;
    HevcSlice trailing = first;
    trailing.nalType = kTrailR;
    // This check has to run before the accepted picture at the end: once the headers have seen a
    // random access point, a trailing picture is acceptable, as the run in the test above shows.
    EXPECT_FALSE(hevcCheckPicture({trailing}, &headers, &picture)) << "the first picture is a random access point";
    EXPECT_FALSE(hevcCheckPicture({second}, &headers, &picture)) << "no first segment";
    EXPECT_FALSE(hevcCheckPicture({}, &headers, &picture)) << "no segment";
    HevcSlice back = second;
    // Address 2 after address 4: each segment is fine alone, but the addresses must rise within a
    // picture.
    back.address = 2;
    EXPECT_FALSE(hevcCheckPicture({first, second, back}, &headers, &picture)) << "segments out of order";
    HevcSlice other = second;
    other.nalType = kHevcCra;
    EXPECT_FALSE(hevcCheckPicture({first, other}, &headers, &picture)) << "segments of two kinds";
    // Uses the same headers as the refusals, so it also shows that a refused picture does not keep
    // a good one from being accepted afterwards.
    EXPECT_TRUE(hevcCheckPicture({first, second}, &headers, &picture));
}

// Data at the very end of readable memory, the page after it unreadable: a reader that reads past
// its data ends the test program.
class GuardedData {
public:
    // Maps two pages in one piece and takes all access from the second. If either step fails,
    // base_ stays null and ok() tells the test, as the constructor itself reports nothing.
    GuardedData()
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* at = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            return;
        base_ = static_cast<uint8_t*>(at);
        if (mprotect(base_ + page_, page_, PROT_NONE) != 0) {
            // Releases the pages here because the destructor skips a null base_, so they would
            // otherwise stay mapped.
            munmap(base_, 2 * page_);
            base_ = nullptr;
        }
    }
    ~GuardedData()
    {
        if (base_)
            munmap(base_, 2 * page_);
    }
    // A copy would unmap the same pages a second time.
    GuardedData(const GuardedData&) = delete;
    GuardedData& operator=(const GuardedData&) = delete;
    bool ok() const { return base_ != nullptr; }
    // The bytes, ending where the unreadable page starts.
    const uint8_t* Place(const std::vector<uint8_t>& bytes)
    {
        // Right-aligned in the first page: with pages of 4096 bytes, 48 bytes start at offset
        // 4048. The data must fit in one page, and each call overwrites the end of that page, so a
        // pointer from an earlier call does not keep its bytes.
        uint8_t* at = base_ + page_ - bytes.size();
        if (!bytes.empty())
            memcpy(at, bytes.data(), bytes.size());
        // For empty data this is the first unreadable byte, so reading even one byte ends the
        // program.
        return at;
    }

private:
    uint8_t* base_ = nullptr;
    size_t page_ = 0;
};

// Random bytes as parameter sets and slice headers: every reader stops at the end of its data or
// at a field out of range (nothing read past the buffer, no set named that is not there).
TEST(HevcHeaders, RandomBytesReadNoFurtherThanTheirData)
{
    GuardedData guarded;
    ASSERT_TRUE(guarded.ok());
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 rng(11);
    HevcHeaders headers;
    headers.vps[0] = true;
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> data(1 + rng() % 48);
        // About a quarter of the bytes become 0xFF. One bits read as set flags and as Exp-Golomb
        // zeros of a single bit each, so short data reaches more of the fields.
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(rng() % 4 == 0 ? 0xFF : rng());
        const uint8_t* at = guarded.Place(data);
        const uint32_t size = static_cast<uint32_t>(data.size());
        // The results of the set readers are ignored: accepting or refusing is equally fine here.
        // The headers live through all rounds, so a set that does read can be named by a slice of
        // a later round.
        switch (i % 4) {
        case 0:
            hevcReadVps(at, size, &headers);
            break;
        case 1:
            hevcReadSps(at, size, &headers);
            break;
        case 2:
            hevcReadPps(at, size, &headers);
            break;
        default: {
            HevcSlice slice;
            if (hevcReadSliceHeader(at, size, headers, &slice)) {
                HevcPicture picture;
                hevcCheckPicture({slice}, &headers, &picture);
            }
        }
        }
    }
}

// Writes the bits of a NAL unit's payload as the stream holds them (emulation prevention bytes
// added).
class BitWriter {
public:
    // Most significant bit first: U(3, 5) adds 1, 0, 1. With n = 0 it adds nothing, which index
    // fields with a single possible value rely on.
    void U(int n, uint32_t v)
    {
        for (int i = n - 1; i >= 0; --i)
            bits_.push_back((v >> i) & 1);
    }
    void Flag(bool v) { U(1, v ? 1 : 0); }
    void Ue(uint32_t v)
    {
        // Exp-Golomb code: v + 1 in binary, preceded by as many zeros as it has bits after its
        // leading one. For v = 4, x is 5 (101) and n is 2, giving 00101. The sum is taken in 64
        // bits so that the largest v does not wrap to 0.
        const uint64_t x = uint64_t(v) + 1;
        int n = 0;
        while ((x >> n) > 1)
            ++n;
        U(n, 0);
        for (int i = n; i >= 0; --i)
            bits_.push_back((x >> i) & 1);
    }
    // Signed values alternate around zero: 0, 1, -1, 2, -2 become 0, 1, 2, 3, 4. For example 3 is
    // written as 5 and -3 as 6.
    void Se(int32_t v) { Ue(v > 0 ? uint32_t(2 * v - 1) : uint32_t(-2 * int64_t(v))); }
    // Fills fields whose value does not change how the rest is laid out. Taking the caller's
    // generator keeps the whole stream a function of one seed.
    void Skip(int n, std::mt19937& rng)
    {
        for (int i = 0; i < n; ++i)
            bits_.push_back(rng() & 1);
    }
    // The payload, ended by the stop bit and the zeros to the byte's end.
    std::vector<uint8_t> Bytes(const std::vector<uint8_t>& prefix = {}) const
    {
        // Works on a copy, so the writer's own bits stay without the stop bit. The stop bit is
        // added even when the bits already fill whole bytes: 16 bits become 24, while 13 bits
        // become 16.
        std::vector<bool> all = bits_;
        all.push_back(true);
        while (all.size() % 8)
            all.push_back(false);
        // The prefix goes out as given and its zeros are not counted. The prefixes used in these
        // tests end in a 1, so no run of zeros crosses into the payload.
        std::vector<uint8_t> out = prefix;
        int zeros = 0;
        for (size_t i = 0; i < all.size(); i += 8) {
            uint8_t b = 0;
            for (int k = 0; k < 8; ++k)
                b = static_cast<uint8_t>((b << 1) | (all[i + k] ? 1 : 0));
            // Two zero bytes followed by 0 to 3 would look like a start code or an emulation
            // prevention byte, so a 3 goes between: 0 0 1 becomes 0 0 3 1. The count restarts
            // after it, and then b itself is counted, so 0 0 0 0 becomes 0 0 3 0 0.
            if (zeros >= 2 && b <= 3) {
                out.push_back(3);
                zeros = 0;
            }
            out.push_back(b);
            zeros = b == 0 ? zeros + 1 : 0;
        }
        return out;
    }

private:
    std::vector<bool> bits_;
};

// The width of a fixed-length field that holds 0 to n - 1: 5 values take 3 bits, 4 take 2, and a
// single one takes none.
int BitsFor(int64_t n)
{
    int bits = 0;
    while ((int64_t(1) << bits) < n)
        ++bits;
    return bits;
}

// Valid parameter sets and slice segment headers of random shape: every field the slice header's
// reading depends on is drawn (sub-layers, chroma format, depth, sizes and block sizes, short-term
// sets written out and predicted, long-term pictures, tiles and entropy sync, weighted prediction,
// list modification, deblocking, header extensions...).
class HevcStreamMaker {
public:
    // Call Vps, Sps, Pps and then Slice: each leaves in the members what the later ones need to
    // write matching fields. All draws come from this one generator, so the same seed and the same
    // calls give the same bytes.
    explicit HevcStreamMaker(unsigned seed) : rng_(seed) {}

    std::vector<uint8_t> Vps()
    {
        BitWriter w;
        // Stored as the number of sub-layers less one, as the stream has it. Sps writes the same
        // value again, so it is drawn here alone.
        subLayers_ = Pick(0, 2);
        w.U(4, 0);
        w.U(2, 3);
        w.U(6, 0);
        w.U(3, subLayers_);
        w.Flag(true);
        w.U(16, 0xFFFF);
        ProfileTierLevel(w, subLayers_);
        return w.Bytes();
    }

    std::vector<uint8_t> Sps()
    {
        BitWriter w;
        w.U(4, 0);
        w.U(3, subLayers_);
        w.Flag(true);
        ProfileTierLevel(w, subLayers_);
        w.Ue(0);  // the set's id
        chroma_ = Pick(0, 3);
        w.Ue(chroma_);
        // Separate colour planes can be signalled for 4:4:4 alone. Slices then name their plane in
        // two bits and carry no chroma fields, so Slice has to know of it.
        separate_ = chroma_ == 3 && Chance(3);
        if (chroma_ == 3)
            w.Flag(separate_);
        // Sizes are logarithms counted from 8, so minCb is 8, 16 or 32. The bound on the
        // difference keeps the coding tree block at 64 or less: from 32 it can only double once.
        const int log2MinCb = Pick(0, 2), diffCb = Pick(0, 3 - log2MinCb);
        const uint32_t minCb = 8u << log2MinCb;
        const uint32_t width = minCb * Pick(1, 60), height = minCb * Pick(1, 40);
        const int64_t ctb = int64_t(1) << (log2MinCb + 3 + diffCb);
        // Rounded up in both directions, as a partial block at the edge counts. A width of 40 with
        // 16 x 16 blocks gives (40 + 15) / 16 = 3 columns. Slice takes the width and range of its
        // address from this count.
        ctbs_ = ((width + ctb - 1) / ctb) * ((height + ctb - 1) / ctb);
        w.Ue(width);
        w.Ue(height);
        const bool window = Chance(3);
        w.Flag(window);
        for (int i = 0; window && i < 4; ++i)
            w.Ue(Pick(0, 2));
        // Gives 8, 10 or 12 bits, for luma and chroma alike. The depth later widens the range of
        // the quantizer and of the weighting offsets.
        depth_ = 8 + Pick(0, 2) * 2;
        w.Ue(depth_ - 8);
        w.Ue(depth_ - 8);
        log2PocLsb_ = 4 + Pick(0, 12);
        w.Ue(log2PocLsb_ - 4);
        const bool ordering = Chance(2);
        w.Flag(ordering);
        // Without the flag the three values are written once, for the highest sub-layer; with it,
        // once for each sub-layer from 0 up.
        for (int i = ordering ? 0 : subLayers_; i <= subLayers_; ++i) {
            const int buffering = Pick(0, 6);
            w.Ue(buffering);
            // The pictures held back for reordering cannot exceed the buffer size just written.
            w.Ue(Pick(0, buffering));
            w.Ue(Pick(0, 3));
        }
        w.Ue(log2MinCb);
        w.Ue(diffCb);
        w.Ue(Pick(0, 1));
        w.Ue(Pick(0, 2));
        w.Ue(Pick(0, 4));
        w.Ue(Pick(0, 4));
        const bool scaling = Chance(4);
        w.Flag(scaling);
        if (scaling) {
            const bool listed = Chance(2);
            w.Flag(listed);
            if (listed)
                ScalingLists(w);
        }
        w.Flag(Chance(2));  // asymmetric motion partitions
        sao_ = Chance(2);
        w.Flag(sao_);
        const bool pcm = Chance(4);
        w.Flag(pcm);
        if (pcm) {
            // Two sample depths of four bits each, written as one byte.
            w.U(8, Pick(0, 255));
            w.Ue(Pick(0, 2));
            w.Ue(Pick(0, 3));
            w.Flag(Chance(2));
        }
        const int sets = Pick(0, 6);
        w.Ue(sets);
        sets_.clear();
        for (int i = 0; i < sets; ++i) {
            // A set predicted from the one before it where that one was written out.
            const bool predicted = i > 0 && !sets_.back().predicted && Chance(2);
            // The picture count handed on is what sizes a prediction, which has flags for each
            // picture of the set before. A count of -1 asks for a set written out.
            sets_.push_back(ShortTermSet(w, i, predicted ? sets_.back().pictures : -1));
        }
        longTerm_ = Chance(3);
        w.Flag(longTerm_);
        longTermUsed_.clear();
        if (longTerm_) {
            const int inSps = Pick(0, 4);
            w.Ue(inSps);
            for (int i = 0; i < inSps; ++i) {
                w.U(log2PocLsb_, Pick(0, (1 << log2PocLsb_) - 1));
                // Kept because a slice may name this entry by index, and the entry then counts as
                // a reference only if it is marked used.
                longTermUsed_.push_back(Chance(2));
                w.Flag(longTermUsed_.back());
            }
        }
        temporalMvp_ = Chance(2);
        w.Flag(temporalMvp_);
        w.Flag(Chance(2));
        return w.Bytes();
    }

    std::vector<uint8_t> Pps()
    {
        BitWriter w;
        // The id is not handed to the caller; the test finds it by looking for the one known set
        // in the headers.
        w.Ue(Pick(0, 63));
        w.Ue(0);
        dependent_ = Chance(3);
        outputFlag_ = Chance(3);
        extraBits_ = Pick(0, 2);
        cabacInit_ = Chance(2);
        w.Flag(dependent_);
        w.Flag(outputFlag_);
        w.U(3, extraBits_);
        w.Flag(Chance(2));
        w.Flag(cabacInit_);
        l0_ = Pick(1, 4);
        l1_ = Pick(1, 4);
        w.Ue(l0_ - 1);
        w.Ue(l1_ - 1);
        const int qpOffset = 6 * (depth_ - 8);
        // The stream holds the difference from 26. The lower bound falls by 6 for each bit of
        // depth above 8, so at 10 bits the value lies between -12 and 51.
        initQp_ = 26 + Pick(-(26 + qpOffset), 25);
        w.Se(initQp_ - 26);
        w.Flag(Chance(2));
        const bool transformSkip = Chance(2);
        w.Flag(transformSkip);
        const bool cuQp = Chance(2);
        w.Flag(cuQp);
        if (cuQp)
            w.Ue(Pick(0, 3));
        w.Se(Pick(-12, 12));
        w.Se(Pick(-12, 12));
        chromaOffsets_ = Chance(2);
        weighted_ = Chance(2);
        weightedBi_ = Chance(2);
        w.Flag(chromaOffsets_);
        w.Flag(weighted_);
        w.Flag(weightedBi_);
        w.Flag(Chance(2));
        tiles_ = Chance(3);
        sync_ = Chance(2);
        w.Flag(tiles_);
        w.Flag(sync_);
        if (tiles_) {
            // Both are counts less one. Without uniform spacing a size follows for each column and
            // row except the last of each, which takes what remains, so exactly columns + rows
            // values are written.
            const int columns = Pick(0, 3), rows = Pick(0, 3);
            w.Ue(columns);
            w.Ue(rows);
            const bool uniform = Chance(2);
            w.Flag(uniform);
            for (int i = 0; !uniform && i < columns + rows; ++i)
                w.Ue(Pick(0, 3));
            w.Flag(Chance(2));
        }
        acrossSlices_ = Chance(2);
        w.Flag(acrossSlices_);
        const bool control = Chance(2);
        w.Flag(control);
        // Reset first, because without the control block neither flag is in the stream and Slice
        // must see both as off.
        override_ = false;
        deblockingOff_ = false;
        if (control) {
            override_ = Chance(2);
            deblockingOff_ = Chance(2);
            w.Flag(override_);
            w.Flag(deblockingOff_);
            if (!deblockingOff_) {
                w.Se(Pick(-6, 6));
                w.Se(Pick(-6, 6));
            }
        }
        const bool scaling = Chance(4);
        w.Flag(scaling);
        if (scaling)
            ScalingLists(w);
        listsModification_ = Chance(2);
        w.Flag(listsModification_);
        w.Ue(Pick(0, 4));
        headerExtension_ = Chance(3);
        w.Flag(headerExtension_);
        const bool range = Chance(2);
        chromaQpList_ = false;
        w.Flag(range);  // extensions present: the range extension alone
        if (range) {
            w.Flag(true);
            w.Flag(false);
            w.Flag(false);
            w.Flag(false);
            w.U(4, 0);
            // This size is in the stream only when transform skipping is on, so the flag written
            // much earlier decides it.
            if (transformSkip)
                w.Ue(Pick(0, 3));
            w.Flag(Chance(2));
            chromaQpList_ = Chance(2);
            w.Flag(chromaQpList_);
            if (chromaQpList_) {
                w.Ue(Pick(0, 2));
                // The list length less one, hence the loop's <=: a length of 0 still writes one
                // pair of offsets.
                const int length = Pick(0, 5);
                w.Ue(length);
                for (int i = 0; i <= length; ++i) {
                    w.Se(Pick(-12, 12));
                    w.Se(Pick(-12, 12));
                }
            }
        }
        return w.Bytes();
    }

    // A slice segment header of the picture parameter set `pps` (the NAL unit with its header).
    std::vector<uint8_t> Slice(int pps)
    {
        // Trailing pictures (0, 1), leading ones (8, 9), and random access types from 16 up, of
        // which 19 and 20 are IDR.
        static const int kTypes[] = {0, 1, 8, 9, 16, 19, 20, 21};
        const int type = kTypes[Pick(0, 7)];
        const bool idr = type == 19 || type == 20, irap = type >= 16;
        BitWriter w;
        // A picture of one block has no address other than 0, so its segment can only be the
        // first.
        const bool first = Chance(2) || ctbs_ < 2;
        w.Flag(first);
        if (irap)
            w.Flag(Chance(2));
        w.Ue(pps);
        bool dependent = false;
        if (!first) {
            if (dependent_) {
                dependent = Chance(3);
                w.Flag(dependent);
            }
            // Address 0 belongs to the first segment, so the draw starts at 1: with 20 blocks, 5
            // bits holding 1 to 19.
            w.U(BitsFor(ctbs_), Pick(1, static_cast<int>(ctbs_ - 1)));
        }
        bool saoUsed = false, deblockingOff = deblockingOff_;
        // A dependent segment takes these fields from the slice before it, so everything up to the
        // entry points is left out of its header.
        if (!dependent) {
            for (int i = 0; i < extraBits_; ++i)
                w.Flag(Chance(2));
            const int sliceType = irap ? 2 : Pick(0, 2);
            w.Ue(sliceType);
            if (outputFlag_)
                w.Flag(Chance(2));
            if (separate_)
                w.U(2, Pick(0, 2));
            // Counts the pictures this slice may refer to, from the short-term and long-term sets
            // together. Later fields depend on the total, so a wrong count here would shift every
            // bit after it.
            int pictures = 0;
            bool temporalMvp = false;
            // An IDR picture carries neither an order count nor reference sets, so pictures stays
            // 0 for it.
            if (!idr) {
                w.U(log2PocLsb_, Pick(0, (1 << log2PocLsb_) - 1));
                const bool fromSps = !sets_.empty() && Chance(2);
                w.Flag(fromSps);
                if (fromSps) {
                    const int index = Pick(0, static_cast<int>(sets_.size()) - 1);
                    w.U(BitsFor(static_cast<int64_t>(sets_.size())), index);
                    pictures = sets_[index].used;
                } else {
                    // A set written in the slice takes the index after the sequence's last. That
                    // index decides whether the prediction flag is present: it is absent only when
                    // the sequence has no sets.
                    pictures = ShortTermSet(w, static_cast<int>(sets_.size()), -1).used;
                }
                if (longTerm_) {
                    const int inSps = static_cast<int>(longTermUsed_.size());
                    const int fromSet = inSps > 0 ? Pick(0, inSps) : 0;
                    const int listed = Pick(0, 2);
                    if (inSps > 0)
                        w.Ue(fromSet);
                    w.Ue(listed);
                    for (int i = 0; i < fromSet + listed; ++i) {
                        if (i < fromSet) {
                            // The index is drawn even with a single entry, where it is 0 and takes
                            // no bits.
                            const int index = Pick(0, inSps - 1);
                            if (inSps > 1)
                                w.U(BitsFor(inSps), index);
                            pictures += longTermUsed_[index] ? 1 : 0;
                        } else {
                            w.U(log2PocLsb_, Pick(0, (1 << log2PocLsb_) - 1));
                            w.Flag(true);
                            ++pictures;
                        }
                        const bool msb = Chance(2);
                        w.Flag(msb);
                        if (msb)
                            w.Ue(Pick(0, 8));
                    }
                }
                if (temporalMvp_) {
                    temporalMvp = Chance(2);
                    w.Flag(temporalMvp);
                }
            }
            if (sao_) {
                saoUsed = Chance(2);
                w.Flag(saoUsed);
                // The chroma flag is there only when the slice holds chroma. Either flag counts as
                // the filter being in use, which decides a field near the end of the header.
                if (chroma_ != 0 && !separate_) {
                    const bool chroma = Chance(2);
                    w.Flag(chroma);
                    saoUsed = saoUsed || chroma;
                }
            }
            if (sliceType != 2 && pictures > 0) {
                const bool b = sliceType == 0;
                // Starts from the defaults of the picture set. An override replaces the first
                // count and, for B slices, the second; the modification lists, the collocated
                // index and the weights all use the result.
                int l0 = l0_, l1 = l1_;
                const bool overridden = Chance(2);
                w.Flag(overridden);
                if (overridden) {
                    l0 = Pick(1, 15);
                    w.Ue(l0 - 1);
                    if (b) {
                        l1 = Pick(1, 15);
                        w.Ue(l1 - 1);
                    }
                }
                // With one picture there is nothing to reorder, so the flags are absent. Each
                // entry's width comes from the number of pictures, not from the number of active
                // references.
                if (listsModification_ && pictures > 1)
                    for (int list = 0; list < (b ? 2 : 1); ++list) {
                        const bool modified = Chance(2);
                        w.Flag(modified);
                        for (int i = 0; modified && i < (list == 0 ? l0 : l1); ++i)
                            w.U(BitsFor(pictures), Pick(0, pictures - 1));
                    }
                if (b)
                    w.Flag(Chance(2));
                if (cabacInit_)
                    w.Flag(Chance(2));
                if (temporalMvp) {
                    // P slices have the first list alone, so the choice of list is written only
                    // for B. The index follows only if that list has more than one entry.
                    bool fromL0 = true;
                    if (b) {
                        fromL0 = Chance(2);
                        w.Flag(fromL0);
                    }
                    const int l = fromL0 ? l0 : l1;
                    if (l > 1)
                        w.Ue(Pick(0, l - 1));
                }
                // Each slice type has its own switch in the picture set: one for P, the other for
                // B.
                if ((weighted_ && !b) || (weightedBi_ && b)) {
                    const bool chroma = chroma_ != 0 && !separate_;
                    w.Ue(Pick(0, 7));
                    if (chroma)
                        w.Se(Pick(-7, 7));
                    Weights(w, l0, chroma);
                    if (b)
                        Weights(w, l1, chroma);
                }
                w.Ue(Pick(0, 4));
            } else if (sliceType != 2) {
                // The draws made so far are not undone, so the next slice differs. The caller has
                // to skip an empty result.
                return {};  // a predicted slice needs pictures to refer to
            }
            const int qpOffset = 6 * (depth_ - 8);
            // Writes the difference that brings the set's initial value to a target between
            // -qpOffset and 51, so the sum is in range whatever initQp_ is.
            w.Se(Pick(-qpOffset, 51) - initQp_);
            if (chromaOffsets_) {
                w.Se(Pick(-12, 12));
                w.Se(Pick(-12, 12));
            }
            if (chromaQpList_)
                w.Flag(Chance(2));
            bool overridden = false;
            if (override_) {
                overridden = Chance(2);
                w.Flag(overridden);
            }
            if (overridden) {
                // Replaces the picture set's choice for this slice. Without an override that
                // choice stands, as set where deblockingOff is declared.
                deblockingOff = Chance(2);
                w.Flag(deblockingOff);
                if (!deblockingOff) {
                    w.Se(Pick(-6, 6));
                    w.Se(Pick(-6, 6));
                }
            }
            if (acrossSlices_ && (saoUsed || !deblockingOff))
                w.Flag(Chance(2));
        }
        if (tiles_ || sync_) {
            // At most six entries, and no more than there are blocks, so the draw stays valid for
            // tiny pictures.
            const int entries = Pick(0, static_cast<int>(std::min<int64_t>(ctbs_, 6)));
            w.Ue(entries);
            if (entries > 0) {
                // The width of the entries less one: a length of 15 writes 16-bit values of up to
                // 65535.
                const int length = Pick(0, 15);
                w.Ue(length);
                for (int i = 0; i < entries; ++i)
                    w.U(length + 1, Pick(0, (1 << (length + 1)) - 1));
            }
        }
        if (headerExtension_) {
            const int length = Pick(0, 3);
            w.Ue(length);
            for (int i = 0; i < length; ++i)
                w.U(8, Pick(0, 255));
        }
        // byte_alignment() is the writer's stop bit; the slice's data follows.
        std::vector<uint8_t> nal = w.Bytes({static_cast<uint8_t>(type << 1), 1});
        // These bytes are added after the escaping, so they are kept non-zero: no run of two zeros
        // can form among them.
        for (int i = Pick(0, 6); i > 0; --i)
            nal.push_back(static_cast<uint8_t>(Pick(1, 255)));
        return nal;
    }

private:
    // What later fields need to know of a set after its bits are written: pictures sizes a
    // prediction from it, and used adds to the slice's references.
    struct SetShape {
        bool predicted;
        int pictures;  // the pictures it names
        int used;      // of them, those the picture uses
    };

    // Both ends are included. An empty range gives lo without drawing, as for a tree block count
    // too small to leave a choice.
    int Pick(int lo, int hi) { return lo >= hi ? lo : std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int oneIn) { return rng_() % oneIn == 0; }

    void ProfileTierLevel(BitWriter& w, int subLayers)
    {
        w.U(2, 0);
        w.U(1, Pick(0, 1));
        w.U(5, Pick(1, 4));
        // Fields the slice headers do not depend on. With the 8 bits just written they make 96, or
        // 12 bytes: the general profile and its level.
        w.Skip(32 + 4 + 43 + 1 + 8, rng_);
        std::vector<bool> profile(subLayers), level(subLayers);
        for (int i = 0; i < subLayers; ++i) {
            profile[i] = Chance(2);
            level[i] = Chance(2);
            w.Flag(profile[i]);
            w.Flag(level[i]);
        }
        // The flag pairs are padded to eight pairs whenever there are any: two sub-layers write 4
        // bits of flags and 12 of zeros. With none, both flags and padding are absent.
        if (subLayers > 0)
            w.U(2 * (8 - subLayers), 0);
        for (int i = 0; i < subLayers; ++i) {
            if (profile[i])
                w.Skip(88, rng_);
            if (level[i])
                w.Skip(8, rng_);
        }
    }

    void ScalingLists(BitWriter& w)
    {
        // Sizes 0 to 3 stand for 4 x 4 to 32 x 32. The largest has only matrices 0 and 3, hence
        // the step of 3.
        for (int sizeId = 0; sizeId < 4; ++sizeId)
            for (int matrixId = 0; matrixId < 6; matrixId += sizeId == 3 ? 3 : 1) {
                const bool coded = Chance(4);
                w.Flag(coded);
                if (!coded) {
                    // How far back the matrix to copy lies. The bound keeps it from reaching
                    // before matrix 0; for 32 x 32 one step back is three ids, so matrix 3 allows
                    // 0 or 1.
                    w.Ue(Pick(0, matrixId / (sizeId == 3 ? 3 : 1)));
                    continue;
                }
                // Sizes above 8 x 8 carry their DC value apart, less 8: -7 to 247 gives 1 to 255.
                // They still list 64 coefficients, not one for each position.
                if (sizeId > 1)
                    w.Se(Pick(-7, 247));
                for (int i = 0; i < (sizeId == 0 ? 16 : 64); ++i)
                    w.Se(Pick(-128, 127));
            }
    }

    // Short-term set `index`: written out, or (refPictures >= 0) predicted from the set before it,
    // which names refPictures pictures; every picture of the reference kept, none added.
    SetShape ShortTermSet(BitWriter& w, int index, int refPictures)
    {
        // The first set has none before it to be predicted from, so it carries no flag.
        if (index != 0)
            w.Flag(refPictures >= 0);
        if (refPictures >= 0) {
            w.Flag(Chance(2));               // the sign of the shift
            // Sets written out reach at most 4 x 7 = 28 away from the current picture, so a shift
            // of 1000 or more cannot bring one to 0. This is also why a set is predicted only from
            // one that was written out.
            w.Ue(Pick(1, 3) * 1000 - 1);  // a shift that moves no picture onto the current one
            int used = 0;
            for (int j = 0; j < refPictures; ++j) {
                const bool u = Chance(2);
                w.Flag(u);
                // A picture that is not used needs this second flag to stay in the set, so the
                // predicted set names as many pictures as its reference.
                if (!u)
                    w.Flag(true);
                used += u ? 1 : 0;
            }
            w.Flag(false);  // the reference picture itself: not used
            w.Flag(false);  // and not named
            return SetShape{true, refPictures, used};
        }
        // No more than four pictures in both directions together.
        const int negatives = Pick(0, 4), positives = Pick(0, 4 - negatives);
        w.Ue(negatives);
        w.Ue(positives);
        int used = 0;
        for (int i = 0; i < negatives + positives; ++i) {
            w.Ue(Pick(0, 6));
            // The first picture is marked used each time, so a set with any pictures gives a P or
            // B slice something to refer to.
            const bool u = Chance(2) || i == 0;
            w.Flag(u);
            used += u ? 1 : 0;
        }
        return SetShape{false, negatives + positives, used};
    }

    void Weights(BitWriter& w, int active, bool chroma)
    {
        // Offsets scale with depth: -128 to 127 at 8 bits, -512 to 511 at 10. The chroma offsets
        // below get four times that range.
        const int limit = 128 << (depth_ > 8 ? depth_ - 8 : 0);
        std::vector<bool> luma(active), chromaFlags(active);
        for (int i = 0; i < active; ++i) {
            luma[i] = Chance(2);
            w.Flag(luma[i]);
        }
        // The order is fixed: all luma flags, then all chroma flags, then the values picture by
        // picture. Without chroma the flags stay false, so the loop below writes no chroma values.
        for (int i = 0; chroma && i < active; ++i) {
            chromaFlags[i] = Chance(2);
            w.Flag(chromaFlags[i]);
        }
        for (int i = 0; i < active; ++i) {
            if (luma[i]) {
                w.Se(Pick(-128, 127));
                w.Se(Pick(-limit, limit - 1));
            }
            for (int c = 0; chromaFlags[i] && c < 2; ++c) {
                w.Se(Pick(-128, 127));
                w.Se(Pick(-4 * limit, 4 * limit - 1));
            }
        }
    }

    std::mt19937 rng_;
    // The members from here on are the state the sets leave for Slice. They must match the bits
    // written, or the slice's fields would be present or sized differently from what the reader
    // expects.
    int subLayers_ = 0, chroma_ = 1, depth_ = 8, log2PocLsb_ = 8;
    std::vector<bool> longTermUsed_;  // of the long-term pictures the sequence's set names
    bool separate_ = false, sao_ = false, longTerm_ = false, temporalMvp_ = false;
    int64_t ctbs_ = 1;
    std::vector<SetShape> sets_;
    bool dependent_ = false, outputFlag_ = false, cabacInit_ = false, chromaOffsets_ = false, weighted_ = false;
    bool weightedBi_ = false, tiles_ = false, sync_ = false, acrossSlices_ = false, override_ = false;
    bool deblockingOff_ = false, listsModification_ = false, headerExtension_ = false, chromaQpList_ = false;
    int extraBits_ = 0, l0_ = 1, l1_ = 1, initQp_ = 26;
};

// What the slice reader told of an accepted header is within what the sets allow.
void ExpectSliceInRange(const HevcHeaders& headers, const HevcSlice& slice, const char* what, int round)
{
    // A failed ASSERT returns from this helper, so the table below is not indexed with a number
    // out of range. The caller's loop goes on.
    ASSERT_GE(slice.pps, 0) << what << ", round " << round;
    ASSERT_LT(slice.pps, 64) << what << ", round " << round;
    const HevcPps& pps = headers.pps[slice.pps];
    EXPECT_TRUE(pps.known) << what << ", round " << round;
    EXPECT_TRUE(headers.sps[pps.sps].known) << what << ", round " << round;
    EXPECT_LT(static_cast<int64_t>(slice.address), headers.sps[pps.sps].ctbs) << what << ", round " << round;
    EXPECT_LT(slice.pocLsb, 1u << headers.sps[pps.sps].log2MaxPocLsb) << what << ", round " << round;
}

// Valid parameter sets of random shapes with slice headers of them: every valid header reads, and
// the same sets and headers with bits flipped, bytes replaced and their ends cut read no further than
// their data, and what they tell is within the sets they name.
TEST(HevcHeaders, ValidAndMutatedHeadersReadWithinTheirDataAndSets)
{
    GuardedData guarded;
    ASSERT_TRUE(guarded.ok());
    std::mt19937 rng(23);
    auto mutate = [&rng](std::vector<uint8_t> bytes) {
        switch (rng() % 4) {
        case 0:
            // Keeps 0 to 99 percent, rounded down, so the result can be empty. The other cases
            // take a remainder by the size, so the input itself must not be empty.
            bytes.resize(bytes.size() * (rng() % 100) / 100);  // cut
            break;
        case 1:
            bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
            break;
        // Taken for two of the four draws: one to three single bits are flipped, possibly the same
        // one twice.
        default:
            for (int i = 1 + rng() % 3; i > 0; --i)
                bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        }
        return bytes;
    };
    int valid = 0, mutatedRead = 0;
    for (int round = 0; round < 3000; ++round) {
        // The round is the seed, so a failing round named in a message can be made again alone.
        HevcStreamMaker maker(static_cast<unsigned>(round));
        HevcHeaders headers;
        // The three calls run in the order written, as declarators of one declaration do, which
        // the maker needs.
        const std::vector<uint8_t> vps = maker.Vps(), sps = maker.Sps(), pps = maker.Pps();
        ASSERT_TRUE(hevcReadVps(guarded.Place(vps), static_cast<uint32_t>(vps.size()), &headers)) << "round " << round;
        ASSERT_TRUE(hevcReadSps(guarded.Place(sps), static_cast<uint32_t>(sps.size()), &headers)) << "round " << round;
        ASSERT_TRUE(hevcReadPps(guarded.Place(pps), static_cast<uint32_t>(pps.size()), &headers)) << "round " << round;
        int ppsId = -1;
        // The headers are new in each round and have had one picture set read into them, so the
        // first known one is it.
        for (int i = 0; i < 64 && ppsId < 0; ++i)
            if (headers.pps[i].known)
                ppsId = i;
        ASSERT_GE(ppsId, 0);
        for (int k = 0; k < 4; ++k) {
            const std::vector<uint8_t> slice = maker.Slice(ppsId);
            if (slice.empty())
                continue;
            HevcSlice read;
            ASSERT_TRUE(hevcReadSliceHeader(guarded.Place(slice), static_cast<uint32_t>(slice.size()), headers, &read))
                << "round " << round << ", slice " << k;
            ExpectSliceInRange(headers, read, "a valid slice", round);
            ++valid;
            for (int m = 0; m < 8; ++m) {
                // Each mutation starts from the valid slice again, so damage does not pile up.
                // Being refused is fine; only an accepted header is checked.
                const std::vector<uint8_t> bytes = mutate(slice);
                if (hevcReadSliceHeader(guarded.Place(bytes), static_cast<uint32_t>(bytes.size()), headers, &read)) {
                    ExpectSliceInRange(headers, read, "a mutated slice", round);
                    ++mutatedRead;
                }
            }
        }
        // Mutated parameter sets over the valid ones, then slices of whatever they made.
        for (int m = 0; m < 4; ++m) {
            // A copy, so each of the four mutations starts from the valid sets. Whether the
            // damaged sets are accepted does not matter.
            HevcHeaders spoiled = headers;
            const std::vector<uint8_t> s = mutate(sps), p = mutate(pps);
            hevcReadSps(guarded.Place(s), static_cast<uint32_t>(s.size()), &spoiled);
            hevcReadPps(guarded.Place(p), static_cast<uint32_t>(p.size()), &spoiled);
            for (int k = 0; k < 2; ++k) {
                // The maker still writes for the valid sets, so the reader may take these fields
                // for others where a damaged set was accepted. The result must then fit the
                // spoiled sets, not the original ones.
                const std::vector<uint8_t> slice = maker.Slice(ppsId);
                HevcSlice read;
                if (!slice.empty() &&
                    hevcReadSliceHeader(guarded.Place(slice), static_cast<uint32_t>(slice.size()), spoiled, &read))
                    ExpectSliceInRange(spoiled, read, "a slice of mutated sets", round);
            }
        }
    }
    // Keeps the test from passing with little tested: of at most 3000 x 4 = 12000 slices, enough
    // must be non-empty and read.
    EXPECT_GT(valid, 5000);
    EXPECT_GT(mutatedRead, 1000) << "mutated slice headers that still read";
}

// A slice header naming the short-term set one past the sequence's last, or a picture parameter
// set past the 64 there can be, is refused (and reads nothing past the sets).
TEST(HevcHeaders, SetIndexesPastTheLastAreRefused)
{
    HevcHeaders headers;
    headers.vps[0] = true;
    headers.sps[0].known = true;
    headers.sps[0].log2MaxPocLsb = 8;
    headers.sps[0].ctbs = 20;
    // Three sets need a 2-bit index, which can also hold 3: a value the stream can express but no
    // set answers to.
    headers.sps[0].shortTermSets.resize(3);
    for (HevcShortTermSet& set : headers.sps[0].shortTermSets) {
        set.deltaPoc = {-1};
        set.used = {true};
        set.negatives = 1;
    }
    // Leaves no spare capacity behind the third set, so a read of a fourth would leave the
    // allocation.
    headers.sps[0].shortTermSets.shrink_to_fit();
    headers.pps[5].known = true;
    // A 65th set the reader may not name, even where its table holds one.
    headers.pps.resize(65);
    headers.pps[64].known = true;
    // The shortest P slice these sets allow: one active picture by index, with optional fields
    // absent. Only the two arguments vary, so a refusal comes from them.
    auto slice = [](uint32_t pps, uint32_t setIndex) {
        BitWriter w;
        w.Flag(true);  // first in the picture
        w.Ue(pps);
        w.Ue(1);  // P
        w.U(8, 4);
        w.Flag(true);  // the set from the sequence's
        w.U(2, setIndex);
        w.Flag(false);  // no override of the active references
        w.Ue(0);
        w.Se(0);
        return w.Bytes({1 << 1, 1});
    };
    HevcSlice read;
    // All three valid indexes must read first; this shows that the rest of the header is good and
    // that index 3 alone causes the refusal below.
    for (uint32_t index = 0; index < 3; ++index) {
        const std::vector<uint8_t> ok = slice(5, index);
        EXPECT_TRUE(hevcReadSliceHeader(ok.data(), static_cast<uint32_t>(ok.size()), headers, &read)) << "set " << index;
    }
    const std::vector<uint8_t> pastSets = slice(5, 3);
    EXPECT_FALSE(hevcReadSliceHeader(pastSets.data(), static_cast<uint32_t>(pastSets.size()), headers, &read));
    const std::vector<uint8_t> pastPps = slice(64, 0);
    EXPECT_FALSE(hevcReadSliceHeader(pastPps.data(), static_cast<uint32_t>(pastPps.size()), headers, &read));
}

}  // namespace
