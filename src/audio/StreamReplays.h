#pragma once

#include "audio/StreamSource.h"

#include <QtGlobal>

#include <memory>
#include <vector>

struct SoundData;

// An offline render's record of the long sounds it has decoded to the end: a later play of the
// same sound copies the frames its first stream wrote instead of decoding them again (ten
// minutes of the demo world play its three loops twelve times, and decoding them was most of
// the render). The frames are the same, so the render is too. Within a budget of memory, one
// recording of a sound at a time; a sound no movie holds any more is forgotten. Controlling
// thread only.
class StreamReplays final {
public:
    explicit StreamReplays(qint64 budgetBytes);

    struct Start {
        std::shared_ptr<const StreamSource::Frames> replay;  // play these
        bool record = false;                                 // else record what is decoded
    };
    // For a new stream of `data`.
    Start begin(const std::shared_ptr<const SoundData>& data);
    // A stream begun with begin() that no thread fills any more.
    void end(StreamSource& stream);

    qint64 bytes() const { return m_bytes; }  // kept and being recorded

private:
    struct Entry {
        std::weak_ptr<const SoundData> data;
        std::shared_ptr<const StreamSource::Frames> frames;  // null while being recorded
        qint64 bytes = 0;
    };

    Entry* find(const SoundData* data);
    void forgetUnused();

    const qint64 m_budget;
    qint64 m_bytes = 0;
    std::vector<Entry> m_entries;
};
