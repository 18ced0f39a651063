/*
 * Keeps a table of decoded long sounds within a memory budget, so that a later stream can copy
 * frames instead of decoding them. begin() charges an entry's estimated bytes before a frame
 * exists, and end() either attaches the finished recording to that entry or gives its bytes back.
 * An entry with null frames marks a recording still in progress.
 */
#include "audio/StreamReplays.h"

#include "audio/SoundData.h"
#include "audio/SoundDecoder.h"

#include <algorithm>

StreamReplays::StreamReplays(qint64 budgetBytes)
    : m_budget(budgetBytes)
{
}

StreamReplays::Entry* StreamReplays::find(const SoundData* data)
{
    for (Entry& entry : m_entries) {
        if (entry.data.lock().get() == data)
            return &entry;
    }
    return nullptr;
}

void StreamReplays::forgetUnused()
{
    // A recording's stream holds its sound, so only frames kept for a sound gone are dropped.
    const auto gone = std::remove_if(m_entries.begin(), m_entries.end(),
                                     [](const Entry& entry) { return entry.data.expired(); });
    for (auto it = gone; it != m_entries.end(); ++it)
        m_bytes -= it->bytes;
    m_entries.erase(gone, m_entries.end());
}

StreamReplays::Start StreamReplays::begin(const std::shared_ptr<const SoundData>& data)
{
    forgetUnused();
    if (const Entry* entry = find(data.get()))
        return Start{entry->frames, false};  // null while another stream records it
    const qint64 frames = data->source.length - data->source.decodedFrames +
                          SoundDecoder::ringFrames(data->sourceRate, data->engineRate);
    // Two floats a frame: 1000 frames are charged as 8000 bytes.
    const qint64 bytes = std::max<qint64>(0, frames) * 2 * qint64(sizeof(float));
    // Over budget, the default Start asks for neither replay nor recording, so that stream just
    // decodes.
    if (m_bytes + bytes > m_budget)
        return Start{};
    m_entries.push_back(Entry{data, nullptr, bytes});
    m_bytes += bytes;
    return Start{nullptr, true};
}

void StreamReplays::end(StreamSource& stream)
{
    if (!stream.records())
        return;
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& entry) { return entry.data.lock() == stream.data(); });
    // Frames already attached come from a finished recording and are not replaced.
    if (it == m_entries.end() || it->frames != nullptr)
        return;
    std::shared_ptr<const StreamSource::Frames> frames = stream.takeRecording();
    if (frames != nullptr) {
        it->frames = std::move(frames);
        return;
    }
    // Stopped before the end, or the file failed: the next play records.
    m_bytes -= it->bytes;
    m_entries.erase(it);
}
