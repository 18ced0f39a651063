#pragma once

#include "audio/Mixer.h"
#include "audio/PageMemory.h"
#include "audio/SoundDecoder.h"
#include "platform/FileIO.h"
#include "platform/Status.h"

#include <QByteArray>
#include <QHash>

#include <memory>
#include <vector>

// One loaded sound file, decoded at the engine's rate, shared by every movie of that file.
// Short sounds are held whole; long ones hold their beginning, which covers the time a stream
// needs to start, and play the rest from a StreamSource. Immutable once loaded; made and freed
// on the controlling thread (freed only after the mixer has let go of it).
struct SoundData {
    QByteArray nativePath;
    FileIdentity identity;
    int sourceRate = 0;        // the movie's time scale
    int sourceChannels = 0;
    qint64 sourceFrames = 0;   // the movie's duration, in source frames
    int engineRate = 0;
    qint64 leadingSkip = 0;     // engine frames of codec delay decoding drops before the first
    bool streamed = false;
    // The decoded frames at engineRate, in the form of source.form: in one of these two.
    std::vector<float, PageAllocator<float>> floatFrames;
    std::vector<qint16, PageAllocator<qint16>> int16Frames;
    // The resampler's rings before the first frame and after the last (none when the file is at
    // the engine's rate; after the last only for a sound held whole: a stream brings its own).
    std::vector<float> ringBefore;
    std::vector<float> ringAfter;
    MixSource source;           // the mixer's view of the frames

    // The memory its decoded frames take.
    qint64 bytesHeld() const
    {
        return qint64((floatFrames.size() + ringBefore.size() + ringAfter.size()) * sizeof(float) +
                      int16Frames.size() * sizeof(qint16));
    }

    // Source frames played at engine frame `position`: whole source frames, the full duration
    // once the end is reached.
    qint64 sourceTimeAt(qint64 position) const;
};

namespace soundloading {

struct Limits {
    double shortSoundSeconds = 10.0;  // up to this long a sound is decoded whole, once
    double prerollSeconds = 0.1;      // the decoded beginning of a streamed sound: it plays while
                                      // the stream starts, within a few milliseconds
    double openDeadlineSeconds = soundlimits::kOpenDeadlineSeconds;  // for all of loading
};

// The form a sound held whole keeps its decoded frames in (`count` stereo float frames, as the
// decoder gives them): one channel where both sides are the same throughout (a mono source, or
// a stereo file of a mono sound); 16-bit where every sample is a 16-bit value (what a 16-bit
// source at the engine's rate decodes to), and for a lossy source whose peak stays within full
// scale, where 16 bits lie far below what its coding already left out; float otherwise.
mixkernels::SampleForm heldForm(const float* frames, qint64 count, bool lossy);

// Output frames at engineRate for sourceFrames at sourceRate, rounded to the nearest frame.
qint64 engineFramesFor(qint64 sourceFrames, int sourceRate, int engineRate);

// Probes the file, works out its exact length and decodes what is kept in memory. Never
// decodes more than the short-sound limit, and never sizes a buffer from what a file declares.
Status load(const QByteArray& nativePath, const FileIdentity& identity, int engineRate, const Limits& limits,
            std::shared_ptr<SoundData>* out);

}  // namespace soundloading

// The sounds loaded so far, by file, while any movie uses them. Controlling thread only.
class SoundCache final {
public:
    std::shared_ptr<SoundData> find(const QByteArray& nativePath, const FileIdentity& identity);
    void insert(const std::shared_ptr<SoundData>& data);
    // The memory the decoded frames of the sounds still in use take.
    qint64 bytesHeld() const;

private:
    QHash<QByteArray, std::weak_ptr<SoundData>> m_sounds;
};
