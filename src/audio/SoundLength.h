#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QtGlobal>

class SoundDecoder;

// The exact length of a sound, in frames at the source's own rate: the frames that decoding it
// gives, with the container's priming and padding trimmed as FFmpeg trims them.
namespace soundlength {

// From what the file states, without decoding: sizes of uncompressed data (clamped to what the
// file really holds), FLAC's stream info, Ogg's last granule position, MP4 sample tables with
// their edit lists and iTunSMPB tags, CAF packet tables, MP3 info frames with their gapless
// values, or by walking the frame headers of MP3 and ADTS streams. -1 when the file gives no
// exact length.
qint64 statedFrames(const SoundDecoder& decoder, const QByteArray& nativePath, qint64 fileSize);

// The last resort: decodes the whole file once and counts. Fails with -2049 past the deadline.
Status countByDecoding(const QByteArray& nativePath, double deadlineSeconds, qint64* frames);

// Exposed for tests.
struct MpegAudioLength {
    qint64 frames = -1;        // decoded frames, -1 unknown
    bool fromInfoFrame = false;  // taken from a Xing/Info/VBRI frame rather than a walk
};
MpegAudioLength mpegAudioFrames(const QByteArray& nativePath, qint64 fileSize);
qint64 adtsFrames(const QByteArray& nativePath, qint64 fileSize);  // in frames of the ADTS rate
qint64 cafValidFrames(const QByteArray& nativePath, qint64 fileSize);
// The frames an MP4's track `trackId` decodes to, to the sample: its sample table, ended where
// an edit list or iTunSMPB ends the sound, less the `startSkip` FFmpeg trims at the start.
// -1 when the file does not say (no such track, several edits, a fragmented file).
qint64 mp4Frames(const QByteArray& nativePath, qint64 fileSize, int trackId, int rate, qint64 startSkip);

}  // namespace soundlength
