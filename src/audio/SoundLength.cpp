#include "audio/SoundLength.h"

#include "audio/SoundDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <QList>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace soundlength {

namespace {

// Reads a file sequentially through a buffer, or at any offset; short reads at the end.
class FileReader final {
public:
    explicit FileReader(const QByteArray& nativePath)
        : m_fd(::open(nativePath.constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~FileReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Up to `count` bytes at `offset` into `out`; how many were read.
    qint64 readAt(qint64 offset, void* out, qint64 count)
    {
        qint64 done = 0;
        auto* bytes = static_cast<char*>(out);
        while (done < count) {
            const ssize_t got = ::pread(m_fd, bytes + done, size_t(count - done), off_t(offset + done));
            if (got <= 0)
                break;
            done += got;
        }
        return done;
    }

    // A view of at least `count` bytes at `offset` (fewer only at the end of the file), valid
    // until the next call. Reads ahead in large blocks for walks through the whole file.
    const uchar* window(qint64 offset, qint64 count, qint64* available)
    {
        if (offset < m_bufferStart || offset + count > m_bufferStart + m_bufferSize) {
            const qint64 size = std::max<qint64>(count, kBlock);
            if (qint64(m_buffer.size()) < size)
                m_buffer.resize(size_t(size));
            m_bufferStart = offset;
            m_bufferSize = readAt(offset, m_buffer.data(), size);
        }
        *available = m_bufferStart + m_bufferSize - offset;
        return m_buffer.data() + (offset - m_bufferStart);
    }

private:
    static constexpr qint64 kBlock = 256 * 1024;
    int m_fd = -1;
    std::vector<uchar> m_buffer;
    qint64 m_bufferStart = 0;
    qint64 m_bufferSize = 0;
};

quint32 be32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

qint64 be64(const uchar* p)
{
    return qint64((quint64(be32(p)) << 32) | quint64(be32(p + 4)));
}

// Bytes of the ID3v2 tags at the start of a file (there may be several in a row).
qint64 id3v2Size(FileReader& file, qint64 fileSize)
{
    qint64 offset = 0;
    for (int tags = 0; tags < 16 && offset + 10 <= fileSize; ++tags) {
        uchar header[10];
        if (file.readAt(offset, header, 10) != 10 || std::memcmp(header, "ID3", 3) != 0)
            break;
        if ((header[6] | header[7] | header[8] | header[9]) & 0x80)
            break;
        const qint64 size = (qint64(header[6]) << 21) | (qint64(header[7]) << 14) | (qint64(header[8]) << 7) | header[9];
        offset += 10 + size + ((header[5] & 0x10) ? 10 : 0);
    }
    return offset;
}

// One MPEG audio frame header.
struct MpegHeader {
    int version = 0;  // 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5
    int layer = 0;
    int sampleRate = 0;
    int samplesPerFrame = 0;
    int frameBytes = 0;
    bool mono = false;
};

// The bits that stay the same from frame to frame of one stream: sync, version, layer and
// rate. (The channel mode may differ: an encoder's info frame says stereo where the audio
// frames say joint stereo.)
constexpr quint32 kMpegSameMask = 0xFFFE0C00;

bool parseMpegHeader(quint32 h, MpegHeader* out)
{
    if ((h & 0xFFE00000) != 0xFFE00000)
        return false;
    const int versionBits = int((h >> 19) & 3);
    const int layerBits = int((h >> 17) & 3);
    const int bitrateIndex = int((h >> 12) & 15);
    const int rateIndex = int((h >> 10) & 3);
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    if (bitrateIndex == 0)
        return false;  // free format: the frame size is not in the header
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    const int version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 3;
    const int layer = 4 - layerBits;
    const bool lsf = version != 1;
    const int bitrate = kBitrates[lsf ? 1 : 0][layer - 1][bitrateIndex] * 1000;
    const int rate = kRates[rateIndex] >> (version - 1);
    const int padding = int((h >> 9) & 1);
    out->version = version;
    out->layer = layer;
    out->sampleRate = rate;
    out->mono = ((h >> 6) & 3) == 3;
    if (layer == 1) {
        out->samplesPerFrame = 384;
        out->frameBytes = (12 * bitrate / rate + padding) * 4;
    } else if (layer == 2 || !lsf) {
        out->samplesPerFrame = 1152;
        out->frameBytes = 144 * bitrate / rate + padding;
    } else {
        out->samplesPerFrame = 576;
        out->frameBytes = 72 * bitrate / rate + padding;
    }
    return out->frameBytes >= 4;
}

bool mpegHeaderAt(FileReader& file, qint64 offset, quint32* header, MpegHeader* parsed)
{
    qint64 available = 0;
    const uchar* p = file.window(offset, 4, &available);
    if (available < 4)
        return false;
    *header = be32(p);
    return parseMpegHeader(*header, parsed);
}

// Where the MPEG audio stream starts: the first header, within 64 KiB of `from`, that is
// followed by a second one of the same stream (one valid-looking header alone may be chance).
qint64 findMpegStart(FileReader& file, qint64 from, qint64 fileSize)
{
    for (qint64 i = 0; i < 64 * 1024 && from + i + 4 <= fileSize; ++i) {
        quint32 h;
        MpegHeader parsed;
        if (!mpegHeaderAt(file, from + i, &h, &parsed))
            continue;
        quint32 next;
        MpegHeader nextParsed;
        const qint64 nextAt = from + i + parsed.frameBytes;
        if (nextAt == fileSize || (mpegHeaderAt(file, nextAt, &next, &nextParsed) && (next & kMpegSameMask) == (h & kMpegSameMask)))
            return from + i;
    }
    return -1;
}

// Counts the whole frames of the stream from `start`, stepping over junk between frames as a
// parser resynchronising would. -1 when the stream changes its kind or is free-format. With
// `last`, keeps where the last `keep` frames begin there.
qint64 walkMpegFrames(FileReader& file, qint64 start, qint64 fileSize, quint32 streamBits,
                      std::deque<qint64>* last = nullptr, size_t keep = 0)
{
    qint64 frames = 0;
    qint64 offset = start;
    while (offset + 4 <= fileSize) {
        quint32 h;
        MpegHeader parsed;
        if (mpegHeaderAt(file, offset, &h, &parsed) && (h & kMpegSameMask) == streamBits) {
            if (offset + parsed.frameBytes > fileSize)
                break;  // a cut-off last frame does not decode
            if (last != nullptr) {
                last->push_back(offset);
                if (last->size() > keep)
                    last->pop_front();
            }
            ++frames;
            offset += parsed.frameBytes;
            continue;
        }
        const qint64 next = findMpegStart(file, offset + 1, fileSize);
        if (next < 0)
            break;
        offset = next;
    }
    return frames;
}

// One box of an MP4 (QuickTime) file: its type and where its contents lie.
struct Mp4Box {
    char type[4] = {};
    qint64 body = 0;  // offset of the contents, after the header
    qint64 end = 0;   // offset just after the box
    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

// The boxes directly inside [from, end), at most `limit` of them; stops at the first header
// that does not fit.
std::vector<Mp4Box> mp4Children(FileReader& file, qint64 from, qint64 end, int limit = 1024)
{
    std::vector<Mp4Box> boxes;
    qint64 at = from;
    while (at + 8 <= end && int(boxes.size()) < limit) {
        uchar header[16];
        if (file.readAt(at, header, 8) != 8)
            break;
        qint64 size = be32(header);
        qint64 headerSize = 8;
        if (size == 1) {
            if (at + 16 > end || file.readAt(at + 8, header + 8, 8) != 8)
                break;
            size = be64(header + 8);
            headerSize = 16;
        } else if (size == 0) {
            size = end - at;  // runs to the end of its parent
        }
        if (size < headerSize || size > end - at)
            break;
        Mp4Box box;
        std::memcpy(box.type, header + 4, 4);
        box.body = at + headerSize;
        box.end = at + size;
        boxes.push_back(box);
        at = box.end;
    }
    return boxes;
}

std::optional<Mp4Box> mp4Find(const std::vector<Mp4Box>& boxes, const char* type)
{
    for (const Mp4Box& box : boxes) {
        if (box.is(type))
            return box;
    }
    return std::nullopt;
}

// The contents of a small box (a header, a tag), at most `limit` bytes.
std::vector<uchar> mp4Read(FileReader& file, const Mp4Box& box, qint64 limit)
{
    std::vector<uchar> bytes(size_t(std::min(box.end - box.body, limit)));
    bytes.resize(size_t(std::max<qint64>(0, file.readAt(box.body, bytes.data(), qint64(bytes.size())))));
    return bytes;
}

// The time scale of an mvhd or mdhd box, or the track ID of a tkhd box: the field after the
// creation and modification times, whose width the box's version sets. 0 when unreadable.
quint32 mp4FieldAfterTimes(FileReader& file, const std::optional<Mp4Box>& box)
{
    if (!box)
        return 0;
    const std::vector<uchar> head = mp4Read(file, *box, 32);
    if (head.empty())
        return 0;
    const size_t at = head[0] == 1 ? 20 : 12;
    return head.size() >= at + 4 ? be32(head.data() + at) : 0;
}

// The gapless values of an iTunSMPB tag in moov/udta/meta/ilst: the priming and the number of
// frames of the sound. False when there is none.
bool itunesGapless(FileReader& file, const Mp4Box& moov, qint64* priming, qint64* frames)
{
    const std::vector<Mp4Box> inMoov = mp4Children(file, moov.body, moov.end);
    const auto udta = mp4Find(inMoov, "udta");
    if (!udta)
        return false;
    const auto meta = mp4Find(mp4Children(file, udta->body, udta->end), "meta");
    if (!meta)
        return false;
    // An iTunes meta box has a version and flags before its children; a QuickTime one does not.
    std::vector<Mp4Box> inMeta = mp4Children(file, meta->body + 4, meta->end);
    if (!mp4Find(inMeta, "hdlr"))
        inMeta = mp4Children(file, meta->body, meta->end);
    const auto ilst = mp4Find(inMeta, "ilst");
    if (!ilst)
        return false;
    for (const Mp4Box& item : mp4Children(file, ilst->body, ilst->end)) {
        if (!item.is("----"))
            continue;
        const std::vector<Mp4Box> parts = mp4Children(file, item.body, item.end, 8);
        const auto name = mp4Find(parts, "name");
        const auto data = mp4Find(parts, "data");
        if (!name || !data)
            continue;
        const std::vector<uchar> key = mp4Read(file, *name, 64);
        if (key.size() != 12 || std::memcmp(key.data() + 4, "iTunSMPB", 8) != 0)
            continue;
        // Type and locale, then hex fields: zero, priming, padding, the sound's frames.
        const std::vector<uchar> value = mp4Read(file, *data, 256);
        if (value.size() <= 8)
            return false;
        const QList<QByteArray> fields =
            QByteArray(reinterpret_cast<const char*>(value.data()) + 8, qsizetype(value.size() - 8)).simplified().split(' ');
        if (fields.size() < 4)
            return false;
        bool primingOk = false;
        bool framesOk = false;
        *priming = fields[1].toLongLong(&primingOk, 16);
        *frames = fields[3].toLongLong(&framesOk, 16);
        return primingOk && framesOk && *priming >= 0 && *frames > 0;
    }
    return false;
}

}  // namespace

MpegAudioLength mpegAudioFrames(const QByteArray& nativePath, qint64 fileSize)
{
    MpegAudioLength result;
    FileReader file(nativePath);
    if (!file.isOpen())
        return result;
    // FFmpeg looks for the info frame exactly where the tags end, and only then skips junk.
    const qint64 first = id3v2Size(file, fileSize);
    quint32 header = 0;
    MpegHeader head;
    const bool headerThere = mpegHeaderAt(file, first, &header, &head);

    // The info frame of the first frame, read the way FFmpeg reads it, so that its gapless
    // trimming is known: the encoder delay skipped at the start, the padding cut at the end.
    qint64 infoFrames = 0;
    qint64 infoBytes = 0;
    qint64 startSkip = 0;
    qint64 discardFrom = -1;
    qint64 discardTo = -1;
    if (headerThere && head.layer == 3) {
        const qint64 spf = head.samplesPerFrame;
        uchar tag[256] = {};
        const qint64 got = file.readAt(first + 4, tag, sizeof tag);
        static const int kInfoOffset[2][2] = {{32, 17}, {17, 9}};
        const int at = kInfoOffset[head.version != 1 ? 1 : 0][head.mono ? 1 : 0];
        if (got >= at + 8 && (std::memcmp(tag + at, "Xing", 4) == 0 || std::memcmp(tag + at, "Info", 4) == 0)) {
            const quint32 flags = be32(tag + at + 4);
            int p = at + 8;
            if (flags & 1) {
                infoFrames = be32(tag + p);
                p += 4;
            }
            if (flags & 2) {
                infoBytes = be32(tag + p);
                p += 4;
            }
            // FFmpeg's check for a file that goes on past what its info frame describes.
            const qint64 rest = fileSize - (first + 4);
            if (rest > 0 && infoBytes > 0) {
                const qint64 low = std::min(rest, infoBytes);
                if (rest > infoBytes && rest - infoBytes > (low >> 4))
                    infoFrames = 0;
            }
            if (flags & 4)
                p += 100;
            if (flags & 8)
                p += 4;
            if (p + 24 <= got) {
                const uchar* encoder = tag + p;
                const bool gapless = std::memcmp(encoder, "LAME", 4) == 0 || std::memcmp(encoder, "Lavf", 4) == 0 ||
                                     std::memcmp(encoder, "Lavc", 4) == 0;
                if (gapless) {
                    const quint32 delays = (quint32(tag[p + 21]) << 16) | (quint32(tag[p + 22]) << 8) | tag[p + 23];
                    const qint64 startPad = delays >> 12;
                    const qint64 endPad = delays & 4095;
                    startSkip = startPad + 528 + 1;
                    if (infoFrames > 0) {
                        discardFrom = infoFrames * spf - endPad + 528 + 1;
                        discardTo = infoFrames * spf;
                    }
                }
            }
        }
        if (got >= 32 + 18 && std::memcmp(tag + 32, "VBRI", 4) == 0 && tag[36] == 0 && tag[37] == 1) {
            infoBytes = be32(tag + 42);
            infoFrames = be32(tag + 46);
        }
    }
    // FFmpeg steps over the info frame when it gave a count or a size; otherwise it is decoded
    // as an ordinary (silent) frame.
    const bool infoFrameSkipped = infoFrames > 0 || infoBytes > 0;
    const qint64 audioStart = findMpegStart(file, infoFrameSkipped ? first + head.frameBytes : first, fileSize);
    if (audioStart < 0 || !mpegHeaderAt(file, audioStart, &header, &head))
        return result;
    const qint64 spf = head.samplesPerFrame;

    qint64 streamFrames = -1;
    if (infoFrames > 0 && infoBytes > 0 && fileSize - first >= infoBytes) {
        // The frame count of the info frame holds for a file that has at least the bytes the
        // frame says; a shorter file lost frames at its end, and is walked.
        streamFrames = infoFrames;
        result.fromInfoFrame = true;
    } else {
        streamFrames = walkMpegFrames(file, audioStart, fileSize, header & kMpegSameMask);
    }
    if (streamFrames < 0)
        return result;
    const qint64 total = streamFrames * spf;
    qint64 kept = std::max<qint64>(0, total - startSkip);
    if (discardFrom >= 0) {
        const qint64 from = std::max(startSkip, discardFrom);
        const qint64 to = std::min(total, discardTo);
        if (to > from)
            kept -= to - from;
    }
    result.frames = kept;
    return result;
}

qint64 adtsFrames(const QByteArray& nativePath, qint64 fileSize)
{
    FileReader file(nativePath);
    if (!file.isOpen())
        return -1;
    auto headerAt = [&](qint64 offset, qint64* frameBytes, qint64* blocks) {
        qint64 available = 0;
        const uchar* p = file.window(offset, 7, &available);
        if (available < 7 || p[0] != 0xFF || (p[1] & 0xF6) != 0xF0 || ((p[2] >> 2) & 0xF) > 12)
            return false;
        *frameBytes = (qint64(p[3] & 3) << 11) | (qint64(p[4]) << 3) | (p[5] >> 5);
        *blocks = (p[6] & 3) + 1;
        return *frameBytes >= ((p[1] & 1) ? 7 : 9);
    };
    qint64 offset = id3v2Size(file, fileSize);
    qint64 samples = 0;
    bool started = false;
    while (offset + 7 <= fileSize) {
        qint64 bytes = 0;
        qint64 blocks = 0;
        if (headerAt(offset, &bytes, &blocks)) {
            if (offset + bytes > fileSize)
                break;
            samples += blocks * 1024;
            offset += bytes;
            started = true;
            continue;
        }
        // Junk: find the next header that is followed by another one.
        qint64 next = -1;
        for (qint64 i = offset + 1; i + 7 <= fileSize && i < offset + 64 * 1024; ++i) {
            qint64 b1, n1, b2, n2;
            if (headerAt(i, &b1, &n1) && (i + b1 == fileSize || headerAt(i + b1, &b2, &n2))) {
                next = i;
                break;
            }
        }
        if (next < 0)
            break;
        offset = next;
    }
    return started ? samples : -1;
}

qint64 cafValidFrames(const QByteArray& nativePath, qint64 fileSize)
{
    FileReader file(nativePath);
    uchar header[8];
    if (!file.isOpen() || file.readAt(0, header, 8) != 8 || std::memcmp(header, "caff", 4) != 0)
        return -1;
    qint64 framesPerPacket = 0;
    qint64 dataStart = -1;
    qint64 tableAt = -1;
    qint64 tableSize = 0;
    qint64 offset = 8;
    for (int chunks = 0; chunks < 4096 && offset + 12 <= fileSize; ++chunks) {
        uchar chunk[12];
        if (file.readAt(offset, chunk, 12) != 12)
            return -1;
        const qint64 size = be64(chunk + 4);
        if (std::memcmp(chunk, "desc", 4) == 0) {
            uchar desc[32];
            if (size < 32 || file.readAt(offset + 12, desc, 32) != 32)
                return -1;
            framesPerPacket = be32(desc + 20);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataStart = offset + 12 + 4;  // after the edit count
        } else if (std::memcmp(chunk, "pakt", 4) == 0) {
            tableAt = offset + 12;
            tableSize = size;
        }
        if (size < 0 || size > fileSize)
            break;  // only the data chunk may run to the end, and then it is the last chunk
        offset += 12 + size;
    }
    uchar table[24];
    if (tableAt < 0 || tableSize < 24 || file.readAt(tableAt, table, 24) != 24)
        return -1;
    const qint64 packets = be64(table);
    const qint64 valid = be64(table + 8);
    if (valid < 0 || packets <= 0 || framesPerPacket <= 0 || dataStart < 0)
        return valid >= 0 ? valid : -1;
    // Some writers state whole packets as valid frames; an ALAC frame that is shorter than
    // the others says so in its own header, and that is what decoding gives. The last
    // packet's place follows from the sizes in the table.
    qint64 at = tableAt + 24;
    const qint64 tableEnd = tableAt + tableSize;
    qint64 lastStart = dataStart;
    for (qint64 p = 0; p < packets - 1; ++p) {
        qint64 packetBytes = 0;
        for (int groups = 0;; ++groups) {
            uchar byte;
            if (groups > 8 || at >= tableEnd || file.readAt(at, &byte, 1) != 1)
                return valid;
            ++at;
            packetBytes = (packetBytes << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                break;
        }
        lastStart += packetBytes;
    }
    uchar frame[7];
    if (lastStart + 7 > fileSize || file.readAt(lastStart, frame, 7) != 7)
        return valid;
    // Element (3 bits), instance tag (4), unused (12), has-size (1), shift (2), escape (1),
    // then the frame's sample count (32) when has-size is set.
    const quint64 bits = (quint64(be32(frame)) << 24) | (quint64(frame[4]) << 16) | (quint64(frame[5]) << 8) | frame[6];
    const bool hasSize = (bits >> (56 - 20)) & 1;
    if (!hasSize)
        return std::min(valid, packets * framesPerPacket);
    const qint64 lastFrames = qint64((bits >> (56 - 55)) & 0xFFFFFFFFu);
    if (lastFrames <= 0 || lastFrames > framesPerPacket)
        return valid;
    return std::min(valid, (packets - 1) * framesPerPacket + lastFrames);
}

qint64 mp4Frames(const QByteArray& nativePath, qint64 fileSize, int trackId, int rate, qint64 startSkip)
{
    FileReader file(nativePath);
    if (!file.isOpen() || rate <= 0)
        return -1;
    const std::vector<Mp4Box> top = mp4Children(file, 0, fileSize);
    const auto moov = mp4Find(top, "moov");
    if (!moov)
        return -1;
    const std::vector<Mp4Box> inMoov = mp4Children(file, moov->body, moov->end);
    const qint64 movieScale = mp4FieldAfterTimes(file, mp4Find(inMoov, "mvhd"));
    for (const Mp4Box& trak : inMoov) {
        if (!trak.is("trak"))
            continue;
        const std::vector<Mp4Box> inTrak = mp4Children(file, trak.body, trak.end);
        if (int(mp4FieldAfterTimes(file, mp4Find(inTrak, "tkhd"))) != trackId)
            continue;
        const auto mdia = mp4Find(inTrak, "mdia");
        if (!mdia)
            return -1;
        const std::vector<Mp4Box> inMdia = mp4Children(file, mdia->body, mdia->end);
        const qint64 mediaScale = mp4FieldAfterTimes(file, mp4Find(inMdia, "mdhd"));
        const auto minf = mp4Find(inMdia, "minf");
        const auto stbl = minf ? mp4Find(mp4Children(file, minf->body, minf->end), "stbl") : std::nullopt;
        const auto stts = stbl ? mp4Find(mp4Children(file, stbl->body, stbl->end), "stts") : std::nullopt;
        if (mediaScale <= 0 || !stts)
            return -1;

        // Every sample's duration, from the sample table: what the packets hold, priming and
        // padding included.
        uchar head[8];
        if (file.readAt(stts->body, head, 8) != 8)
            return -1;
        const qint64 entries = be32(head + 4);
        if (entries <= 0 || entries > (stts->end - stts->body - 8) / 8)
            return -1;
        // Far beyond any sound we play, in any time scale, and far from overflowing.
        constexpr qint64 kMostUnits = qint64(1) << 50;
        qint64 table = 0;
        for (qint64 i = 0; i < entries; ++i) {
            qint64 available = 0;
            const uchar* entry = file.window(stts->body + 8 + i * 8, 8, &available);
            if (available < 8)
                return -1;
            const qint64 count = be32(entry);
            const qint64 delta = be32(entry + 4);
            if (delta > 0 && count > kMostUnits / delta)
                return -1;
            table += count * delta;
            if (table > kMostUnits)
                return -1;
        }
        if (table <= 0)
            return -1;  // a fragmented file: its samples are described elsewhere
        qint64 end = table;

        // An edit list may end the sound before its last sample. Its length is in the movie's
        // time scale, often milliseconds: an end within one such unit of the table's is the
        // table's, rounded down; one further short of it cuts the sound there.
        const auto edts = mp4Find(inTrak, "edts");
        const auto elst = edts ? mp4Find(mp4Children(file, edts->body, edts->end), "elst") : std::nullopt;
        if (elst) {
            const std::vector<uchar> list = mp4Read(file, *elst, 64);
            if (list.size() < 8)
                return -1;
            const bool wide = list[0] == 1;
            const size_t entrySize = wide ? 20 : 12;
            if (be32(list.data() + 4) != 1 || list.size() < 8 + entrySize || movieScale <= 0)
                return -1;  // several edits: FFmpeg's reading of them stands
            const uchar* entry = list.data() + 8;
            const qint64 duration = wide ? be64(entry) : qint64(be32(entry));
            const qint64 mediaTime = wide ? be64(entry + 8) : qint64(qint32(be32(entry + 4)));
            if (mediaTime < 0)
                return -1;
            if (duration > 0) {
                const qint64 editEnd = mediaTime + av_rescale(duration, mediaScale, movieScale);
                const qint64 unit = (mediaScale + movieScale - 1) / movieScale;
                if (editEnd + unit < end)
                    end = editEnd;
            }
        }
        // iTunes states the sound's frames after its priming; its sample table holds the last
        // packet whole.
        qint64 priming = 0;
        qint64 frames = 0;
        if (mediaScale == rate && itunesGapless(file, *moov, &priming, &frames))
            end = std::min(end, priming + frames);
        // FFmpeg trims the priming but decodes the last packet whole, padding and all: reading
        // stops at this length.
        const qint64 length = av_rescale(end, rate, mediaScale) - startSkip;
        return length > 0 ? length : -1;
    }
    return -1;
}

qint64 statedFrames(const SoundDecoder& decoder, const QByteArray& nativePath, qint64 fileSize)
{
    const AVFormatContext* format = decoder.format();
    const AVStream* stream = decoder.stream();
    const AVCodecParameters* par = stream->codecpar;
    const QByteArray name(format->iformat->name);
    const int rate = decoder.sourceRate();
    const AVRational frameBase{1, rate};
    auto framesOf = [&](qint64 units) { return av_rescale_q(units, stream->time_base, frameBase); };

    const bool pcm = av_get_exact_bits_per_sample(par->codec_id) > 0 && par->block_align > 0;
    if (pcm && (name == "wav" || name == "w64" || name == "aiff" || name == "caf")) {
        // The data runs from where the header ended; a size field larger than the file is
        // believed only as far as the file goes.
        const qint64 held = std::max<qint64>(0, fileSize - decoder.dataOffset()) / par->block_align;
        qint64 declared = -1;
        if (stream->duration > 0)
            declared = framesOf(stream->duration);
        else if (stream->nb_frames > 0)
            declared = stream->nb_frames;
        return declared >= 0 ? std::min(declared, held) : held;
    }
    if (name == "mp3")
        return mpegAudioFrames(nativePath, fileSize).frames;
    if (name == "aac") {
        const qint64 frames = adtsFrames(nativePath, fileSize);
        // With spectral band replication the decoder runs at twice the header's rate.
        if (frames < 0 || par->sample_rate <= 0)
            return -1;
        return av_rescale(frames, rate, par->sample_rate);
    }
    if (name.startsWith("mov,")) {
        const qint64 frames = mp4Frames(nativePath, fileSize, stream->id, rate, decoder.startSkip());
        if (frames > 0)
            return frames;
    }
    if (name == "flac" || name.startsWith("mov,"))
        return stream->duration > 0 ? framesOf(stream->duration) : -1;
    if (name == "ogg") {
        if (stream->duration <= 0)
            return -1;
        qint64 frames = framesOf(stream->duration);
        // Opus counts its pre-skip in the granule position; decoding drops it.
        if (par->codec_id == AV_CODEC_ID_OPUS)
            frames -= par->initial_padding;
        return std::max<qint64>(0, frames);
    }
    if (name == "caf" && par->codec_id == AV_CODEC_ID_ALAC)
        return cafValidFrames(nativePath, fileSize);
    return -1;
}

namespace {

// -90 dBFS.
constexpr float kSilentSample = 3.1622777e-5f;
// Where the delay ends in the codec's spread noise, that noise lies this far (RMS) below the
// first sound; measured 16 to 90 dB for LAME at 64 to 320 kbit/s, while the start of an MP3
// cut from a longer one lies within 6 dB of what follows.
constexpr double kDelayBelowSoundDb = 10.0;
// Reading the last frames starts this far before the end, and at least this many bytes of
// the stream before it: an MP3 frame may keep its data in up to 511 bytes of the frames
// before it, and the decoder, started after a seek, puts out silence until it has them. The
// second try starts at the earliest of the last kTailFrames frames.
constexpr double kTailSeconds = 0.5;
constexpr qint64 kTailBytes = 8192;
constexpr size_t kTailFrames = 256;

// Where the last kTailFrames frames of an MPEG audio stream begin.
struct MpegEnd {
    std::deque<qint64> starts;  // empty when the stream has no frames
    qint64 framesEach = 0;      // decoded frames per MPEG frame
};

MpegEnd lastMpegFrames(const QByteArray& nativePath, qint64 fileSize)
{
    MpegEnd end;
    FileReader file(nativePath);
    quint32 header = 0;
    MpegHeader head;
    const qint64 start = file.isOpen() ? findMpegStart(file, id3v2Size(file, fileSize), fileSize) : -1;
    if (start >= 0 && mpegHeaderAt(file, start, &header, &head)) {
        walkMpegFrames(file, start, fileSize, header & kMpegSameMask, &end.starts, kTailFrames);
        end.framesEach = head.samplesPerFrame;
    }
    return end;
}

bool silentFrame(const float* frame)
{
    return std::fabs(frame[0]) < kSilentSample && std::fabs(frame[1]) < kSilentSample;
}

double meanSquare(const float* frames, qint64 count)
{
    double sum = 0.0;
    for (qint64 i = 0; i < count * 2; ++i)
        sum += double(frames[i]) * frames[i];
    return count > 0 ? sum / double(count * 2) : 0.0;
}

struct Tail {
    std::vector<float> frames;  // the last ones read, interleaved stereo
    qint64 read = 0;            // all frames read
    bool sounded = false;       // one of those before the kept ones was not silent
};

// Reads on to the end, keeping the last `keep` frames.
Tail readLast(SoundDecoder& decoder, qint64 keep)
{
    constexpr qint64 kBlock = 4096;
    std::vector<float> block(size_t(kBlock) * 2);
    Tail tail;
    auto keepLast = [&] {
        if (qint64(tail.frames.size()) <= keep * 2)
            return;
        const auto cut = tail.frames.end() - keep * 2;
        for (auto it = tail.frames.begin(); !tail.sounded && it < cut; it += 2)
            tail.sounded = !silentFrame(&*it);
        tail.frames.erase(tail.frames.begin(), cut);
    };
    for (;;) {
        const qint64 got = decoder.read(block.data(), kBlock);
        tail.frames.insert(tail.frames.end(), block.begin(), block.begin() + got * 2);
        tail.read += got;
        if (qint64(tail.frames.size()) > 4 * keep * 2)
            keepLast();
        if (got < kBlock)
            break;
    }
    keepLast();
    return tail;
}

}  // namespace

CodecPadding unstatedPadding(const SoundDecoder& decoder, const QByteArray& nativePath, qint64 fileSize,
                             qint64 frames, double deadlineSeconds)
{
    CodecPadding padding;
    // FFmpeg trims an MP3's start exactly when an info frame states its gapless values.
    if (QByteArray(decoder.format()->iformat->name) != "mp3" || decoder.stream()->codecpar->codec_id != AV_CODEC_ID_MP3 ||
        decoder.startSkip() > 0 || frames <= 0 || fileSize <= 0)
        return padding;
    const int rate = decoder.sourceRate();
    std::unique_ptr<SoundDecoder> probe;
    if (SoundDecoder::open(nativePath, rate, &probe, deadlineSeconds) != status::kOK)
        return padding;

    const qint64 window = kUsualMpegDelay + kMostMpegPadding;
    std::vector<float> head(size_t(window) * 2);
    const qint64 headFrames = probe->read(head.data(), window);
    qint64 silent = 0;
    while (silent < std::min(headFrames, kUsualMpegDelay) && silentFrame(head.data() + silent * 2))
        ++silent;
    padding.leading = silent;
    if (silent > 0 && headFrames == window) {
        const double delay = meanSquare(head.data() + silent * 2, kUsualMpegDelay - silent);
        const double sound = meanSquare(head.data() + kUsualMpegDelay * 2, window - kUsualMpegDelay);
        if (delay <= sound * std::pow(10.0, -kDelayBelowSoundDb / 10.0))
            padding.leading = kUsualMpegDelay;
    }

    Tail tail;
    if (probe->atEnd()) {
        tail.frames.assign(head.begin(), head.begin() + headFrames * 2);
    } else {
        // Far enough back for the decoder to have what the last frames borrow, and proven so:
        // it put out sound before them (a sound that ends in a long silence is read from
        // further back, then whole). Reached by the frames' places in the file: a seek by time
        // in an MP3 without an info frame reads all of it.
        const MpegEnd end = lastMpegFrames(nativePath, fileSize);
        const std::deque<qint64>& starts = end.starts;
        bool haveEnd = false;
        for (int attempt = 0; attempt < 2 && !haveEnd && !starts.empty(); ++attempt) {
            size_t back = starts.size();
            if (attempt == 0) {
                back = 1;
                while (back < starts.size() && (qint64(back) * end.framesEach < kTailSeconds * rate ||
                                                fileSize - starts[starts.size() - back] < kTailBytes))
                    ++back;
            }
            const qint64 backFrames = qint64(back) * end.framesEach;
            if (backFrames + window >= frames)
                break;
            probe->setDeadline(soundlimits::kReadDeadlineSeconds);
            if (probe->seekToByte(starts[starts.size() - back]) != status::kOK)
                break;
            tail = readLast(*probe, kMostMpegPadding);
            haveEnd = !probe->failed() && tail.sounded && tail.read >= backFrames;
            if (probe->failed() || back == starts.size())
                break;
        }
        if (!haveEnd) {
            if (SoundDecoder::open(nativePath, rate, &probe, deadlineSeconds) != status::kOK)
                return CodecPadding();
            tail = readLast(*probe, kMostMpegPadding);
        }
        if (probe->failed())
            return CodecPadding();
    }
    const qint64 tailFrames = qint64(tail.frames.size() / 2);
    while (padding.trailing < std::min(tailFrames, kMostMpegPadding) &&
           silentFrame(tail.frames.data() + (tailFrames - 1 - padding.trailing) * 2))
        ++padding.trailing;
    // A sound silent throughout keeps its length.
    if (padding.leading + padding.trailing >= frames)
        return CodecPadding();
    return padding;
}

Status countByDecoding(const QByteArray& nativePath, double deadlineSeconds, qint64* frames)
{
    std::unique_ptr<SoundDecoder> probe;
    Status err = SoundDecoder::open(nativePath, 48000, &probe, deadlineSeconds);
    if (err != status::kOK)
        return err;
    // Decode at the source's own rate so that nothing is resampled just to be counted.
    const int rate = probe->sourceRate();
    probe.reset();
    std::unique_ptr<SoundDecoder> decoder;
    err = SoundDecoder::open(nativePath, rate, &decoder, deadlineSeconds);
    if (err != status::kOK)
        return err;
    decoder->setDeadline(deadlineSeconds);
    std::vector<float> scratch(size_t(8192) * 2);
    while (decoder->read(scratch.data(), 8192) == 8192) {
    }
    if (decoder->failed() && decoder->failure() == status::kSoundTimeout)
        return status::kSoundTimeout;
    *frames = decoder->sourceFramesDecoded();
    return status::kOK;
}

}  // namespace soundlength
