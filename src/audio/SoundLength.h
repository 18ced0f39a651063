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

// An MP3 whose file states no gapless values (no Xing/Info frame with an encoder's delay and
// padding, so FFmpeg trims nothing) still begins with its encoder's and decoder's delay and
// ends with its padding. What of them is found by decoding its first and last frames (at the
// source's rate, frames below -90 dBFS on every channel counting as silent):
// - at the start, the silent frames, up to the usual delay of 1105 frames (576 of the encoder,
//   529 of the decoder); and the whole usual delay when it begins in silence and stays at
//   least 10 dB (RMS) below the 1152 frames after it: there the codec spreads the noise of the
//   first sound back over the delay, far below the sound itself. An MP3 cut from a longer one
//   has its sound right after the decoder's first silent frames, and keeps it;
// - at the end, the silent frames, up to one frame of padding (1152 frames). What padding is
//   not silent (the codec's noise after the last sound) stays: such a sound plays up to 1151
//   frames longer than it was encoded, never shorter.
// Every other sound: nothing. `frames` is what statedFrames() gave; the deadline bounds the
// decoding. Safe on any thread.
struct CodecPadding {
    qint64 leading = 0;   // source frames dropped before the first played
    qint64 trailing = 0;  // source frames dropped after the last played
};
inline constexpr qint64 kUsualMpegDelay = 1105;
inline constexpr qint64 kMostMpegPadding = 1152;
CodecPadding unstatedPadding(const SoundDecoder& decoder, const QByteArray& nativePath, qint64 fileSize,
                             qint64 frames, double deadlineSeconds);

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
