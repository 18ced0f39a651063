#pragma once

#include "world/WorldPlay.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <vector>

class SoundMovie;
class World;

// The playing world as a timeline: one lane for the loop chain and one for each group and each
// lone environment sound, the plays of each lane over the last minute, its next pending play,
// and the master level. It reads only what the World knows already (its tables, the movie
// table's scheduled times and start frames, the positions and volumes the movies' last reports
// gave), never the audio thread. No widgets: the live view draws what it gives. It holds the
// World's renumbered and replaced listeners: across a save its plays keep their lanes under the
// new IDs; another world starts it afresh. Main thread only.
class LiveWorld final : public QObject {
    Q_OBJECT

public:
    static constexpr double PAST_SECONDS = 60.0;
    static constexpr double AHEAD_SECONDS = 60.0;

    // A play as drawn: a loop's fades (0 where it has none) for its cross-fade curves.
    struct Play {
        WorldPlay play;
        qint64 fadeInFrames = 0;
        qint64 fadeOutFrames = 0;
    };
    // The next play a lane has scheduled: at `frame`, within the range its pause allows.
    struct Pending {
        qint64 frame = -1;
        qint64 earliestFrame = -1;
        qint64 latestFrame = -1;
        qint64 lengthFrames = 0;
        quint32 soundID = 0;
        double volume = 0.0;
    };
    struct Lane {
        PlayLane id;
        QString label;
        // Set when nothing of the lane can ever play, and why; `notes` name its sounds that
        // cannot play beside others that can.
        QString silentReason;
        QStringList notes;
        std::vector<Play> plays;  // by start frame
        std::optional<Pending> pending;
    };
    struct Snapshot {
        int sampleRate = 0;
        qint64 nowFrame = 0;
        bool playing = false;
        double masterVolume = 0.0;  // the world's volume, 0 to 1
        double masterLevel = 0.0;   // what plays now: the loudest play's gain after every fade
        std::vector<Lane> lanes;
    };

    explicit LiveWorld(World& world, QObject* parent = nullptr);
    ~LiveWorld() override;

    // After every playback tick: takes note of the plays that began and of the ends of those
    // cut short, and tells whoever follows (observed). Cheap: one pass over the movie table.
    void observe();
    // The timeline as it stands now. Plays of sounds that left their lane (removed, regrouped)
    // are forgotten here, at once.
    Snapshot snapshot();
    // Forgets every play: another world was loaded.
    void clear();

signals:
    // The playback has moved on: what a view follows it by.
    void observed();

private:
    struct Recorded {
        const SoundMovie* movie = nullptr;
        Play play;
    };
    // By sound, not movie: a save may give a pending entry the movie of the saved file.
    struct PendingSeen {
        quint32 soundID = 0;
        double scheduledTime = 0.0;
        qint64 seenFrame = 0;
    };

    qint64 currentFrame() const;
    void forgetDeparted();
    void renumber(const std::unordered_map<quint32, quint32>& newIDs);
    QString soundName(bool isLoopSound, quint32 soundID) const;
    Lane loopLane() const;
    Lane groupLane(quint32 groupID) const;
    Lane loneLane(quint32 soundID) const;
    void fillPlaysAndPending(std::vector<Lane>& lanes, qint64 nowFrame) const;

    World& m_world;
    std::vector<Recorded> m_recorded;
    std::vector<PendingSeen> m_pendingSeen;
};
