/*
 * Keeps a history of what the world has played and turns it, on request, into lanes for drawing.
 * observe compares the world's movie slots with the recorded plays: it adds new ones, cuts short
 * those that stopped and drops those that ended too long ago. snapshot builds the lanes from the
 * sounds and groups as they are now, then lays the recorded plays and each lane's next scheduled
 * play over them, so it shows only plays that an earlier observe recorded. Positions are output
 * frames, which is why pauses and fades in seconds are multiplied by the sample rate.
 */
#include "world/LiveWorld.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "world/World.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

QString missingText(const MissingSound& missing)
{
    return missing.reason == MissingSound::Reason::NotFound ? LiveWorld::tr("file not found") : LiveWorld::tr("not a sound that plays");
}

// An armed movie counts as under way even while its rate is still zero.
bool underWay(const SoundMovie& movie)
{
    return movie.rate() != 0 || movie.isArmed();
}

}  // namespace

// Both listeners capture this, so the destructor has to take them back; the world is held by
// reference and must outlive this object.
LiveWorld::LiveWorld(World& world, QObject* parent) : QObject(parent), m_world(world)
{
    m_world.setRenumberedListener([this](const std::unordered_map<quint32, quint32>& newIDs) { renumber(newIDs); });
    m_world.setReplacedListener([this] { clear(); });
}

LiveWorld::~LiveWorld()
{
    m_world.setRenumberedListener({});
    m_world.setReplacedListener({});
}

qint64 LiveWorld::currentFrame() const
{
    return outputFrameAt(currentEventTime());
}

void LiveWorld::clear()
{
    m_recorded.clear();
    m_pendingSeen.clear();
}

// Each ID is looked up once, so a swap such as 5 to 7 and 7 to 5 comes out right. IDs that are not
// in the map stay as they are.
void LiveWorld::renumber(const std::unordered_map<quint32, quint32>& newIDs)
{
    const auto rename = [&newIDs](quint32& id) {
        if (const auto it = newIDs.find(id); it != newIDs.end())
            id = it->second;
    };
    for (Recorded& recorded : m_recorded) {
        rename(recorded.play.play.soundID);
        // The loop chain's lane has the fixed item ID 0, which is no sound or group and must not
        // be renamed.
        if (recorded.play.play.lane.kind != PlayLane::Kind::LoopChain)
            rename(recorded.play.play.lane.itemID);
    }
    for (PendingSeen& seen : m_pendingSeen)
        rename(seen.soundID);
}

// Makes one pass over the slots for new plays and waiting ones, then one over the records for
// plays that were cut short or are too old. It may be called at any rate, as a play already
// recorded is recognised and skipped.
void LiveWorld::observe()
{
    const qint64 now = currentFrame();
    const int rate = AudioEngine::sampleRate();
    // A cross-fade of 4 seconds at 48000 frames a second gives 192000 frames.
    const qint64 crossFade = qint64(m_world.getLoopSoundsCrossFadeDuration()) * rate;
    std::vector<PendingSeen> pendingSeen;
    for (qint32 i = 0; i < m_world.getNumMovies(); ++i) {
        const MovieSlot& slot = m_world.getMovieSlot(i);
        if (!slot.movie)
            continue;
        if (const std::optional<WorldPlay> play = playOfEntry(m_world, i)) {
            // The start frame is part of the match because one movie may play again, and a later
            // movie may get the address of one that is gone. The recorded pointer is only
            // compared, never followed.
            const auto known = std::find_if(m_recorded.begin(), m_recorded.end(), [&](const Recorded& r) {
                return r.movie == slot.movie.get() && r.play.play.startFrame == play->startFrame;
            });
            if (known != m_recorded.end())
                continue;
            Recorded recorded{slot.movie.get(), Play{*play}};
            const qint64 length = play->endFrame - play->startFrame;
            if (slot.isLoopSound && crossFade > 0) {
                // As the mixer shapes it: the first loop of a playback comes in without a fade.
                recorded.play.fadeInFrames = slot.skipFadeIn ? 0 : std::min(crossFade, length);
                // A loop shorter than the cross-fade fades over its whole length: with 192000
                // frames of fade and 96000 of sound, 96000.
                recorded.play.fadeOutFrames = std::min(crossFade, length);
            }
            m_recorded.push_back(recorded);
        } else if (slot.scheduledTime > 0.0 && !slot.movie->isDone()) {
            // A sound still waiting for the same time keeps the frame at which it was first seen;
            // a new time counts as newly seen. The list is built afresh on each pass, so entries
            // that no longer wait drop out.
            const auto seen = std::find_if(m_pendingSeen.begin(), m_pendingSeen.end(), [&](const PendingSeen& p) {
                return p.soundID == slot.itemID && p.scheduledTime == slot.scheduledTime;
            });
            pendingSeen.push_back(seen != m_pendingSeen.end() ? *seen : PendingSeen{slot.itemID, slot.scheduledTime, now});
        }
    }
    m_pendingSeen = std::move(pendingSeen);

    // A play whose movie no longer plays, and is not done, was cut short (stopped, disposed):
    // it ends where the output is now, or never began.
    for (auto it = m_recorded.begin(); it != m_recorded.end();) {
        Recorded& recorded = *it;
        bool goesOn = false;
        // Plays that have already ended need no check and keep their end.
        if (recorded.play.play.endFrame > now) {
            for (qint32 i = 0; i < m_world.getNumMovies() && !goesOn; ++i) {
                const MovieSlot& slot = m_world.getMovieSlot(i);
                goesOn = slot.movie.get() == recorded.movie && slot.movie->startFrame() == recorded.play.play.startFrame &&
                         (underWay(*slot.movie) || slot.movie->isDone());
            }
            if (!goesOn) {
                // Its start is not yet reached, so nothing was heard and the record goes. erase
                // returns the next element, hence the continue past the increment.
                if (recorded.play.play.startFrame >= now) {
                    it = m_recorded.erase(it);
                    continue;
                }
                recorded.play.play.endFrame = now;
            }
        }
        ++it;
    }

    // The end of a play decides, not its start, so a long play stays as long as any part of it
    // lies within the time kept.
    const qint64 kept = now - qint64(std::llround(PAST_SECONDS * rate));
    std::erase_if(m_recorded, [kept](const Recorded& r) { return r.play.play.endFrame < kept; });
    emit observed();
}

// A sound that was deleted has no lane now, and one moved to another group has a different lane;
// either way its recorded plays are dropped.
void LiveWorld::forgetDeparted()
{
    std::erase_if(m_recorded, [this](const Recorded& r) {
        return laneOfSound(m_world, r.play.play.isLoopSound, r.play.play.soundID) != r.play.play.lane;
    });
}

// A missing sound is named by the file name in its missing record, the others by the name the
// world gives.
QString LiveWorld::soundName(bool isLoopSound, quint32 soundID) const
{
    World& world = m_world;
    const std::optional<MissingSound> missing =
        isLoopSound ? world.getMissingLoopSound(soundID) : world.getMissingEnvironmentSound(soundID);
    if (missing)
        return missing->fileName;
    return isLoopSound ? world.getLoopSoundFilename(soundID) : world.getEnvironmentSoundFilename(soundID);
}

LiveWorld::Lane LiveWorld::loopLane() const
{
    Lane lane;
    lane.id = PlayLane{PlayLane::Kind::LoopChain, 0};
    lane.label = LiveWorld::tr("Loop sounds");
    qint32 playable = 0;
    for (qint32 i = 0; i < m_world.getNumLoopSounds(); ++i) {
        const quint32 id = m_world.getIndLoopSoundID(i);
        if (const std::optional<MissingSound> missing = m_world.getMissingLoopSound(id))
            lane.notes << soundName(true, id) + QStringLiteral(": ") + missingText(*missing);
        else
            ++playable;
    }
    // When nothing can play, the notes move into the reason, as in "No loop sound can play
    // (rain.wav: file not found)", and are cleared so that they are not told twice.
    if (playable == 0) {
        lane.silentReason = LiveWorld::tr("No loop sound can play");
        if (!lane.notes.isEmpty())
            lane.silentReason += QStringLiteral(" (") + lane.notes.join(QStringLiteral(", ")) + QLatin1Char(')');
        lane.notes.clear();
    }
    return lane;
}

// Tells a group without sounds from one whose sounds are all missing. If only some are missing,
// the lane has no silent reason and the notes name them.
LiveWorld::Lane LiveWorld::groupLane(quint32 groupID) const
{
    Lane lane;
    lane.id = PlayLane{PlayLane::Kind::Group, groupID};
    lane.label = m_world.getGroupName(groupID);
    if (lane.label.isEmpty())
        lane.label = LiveWorld::tr("Untitled group");
    qint32 members = 0, playable = 0;
    for (qint32 i = 0; i < m_world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = m_world.getIndEnvironmentSoundID(i);
        if (m_world.getEnvironmentSoundGroupID(id) != groupID)
            continue;
        ++members;
        if (const std::optional<MissingSound> missing = m_world.getMissingEnvironmentSound(id))
            lane.notes << soundName(false, id) + QStringLiteral(": ") + missingText(*missing);
        else
            ++playable;
    }
    if (members == 0) {
        lane.silentReason = LiveWorld::tr("The group has no sounds");
    } else if (playable == 0) {
        lane.silentReason = LiveWorld::tr("None of its sounds can play (%1)").arg(lane.notes.join(QStringLiteral(", ")));
        lane.notes.clear();
    }
    return lane;
}

LiveWorld::Lane LiveWorld::loneLane(quint32 soundID) const
{
    Lane lane;
    lane.id = PlayLane{PlayLane::Kind::LoneSound, soundID};
    lane.label = soundName(false, soundID);
    if (const std::optional<MissingSound> missing = m_world.getMissingEnvironmentSound(soundID)) {
        lane.silentReason = missingText(*missing);
        // The text stands alone here, not after a file name, so it begins with a capital.
        lane.silentReason[0] = lane.silentReason[0].toUpper();
    }
    return lane;
}

// Needs the complete list of lanes. No lane is added here, so the pointers laneOf returns stay
// good; plays and slots whose lane is not in the list are passed over.
void LiveWorld::fillPlaysAndPending(std::vector<Lane>& lanes, qint64 nowFrame) const
{
    const auto laneOf = [&lanes](const PlayLane& id) -> Lane* {
        for (Lane& lane : lanes) {
            if (lane.id == id)
                return &lane;
        }
        return nullptr;
    };
    for (const Recorded& recorded : m_recorded) {
        if (Lane* lane = laneOf(recorded.play.play.lane))
            lane->plays.push_back(recorded.play);
    }
    // The sort makes back() the play that started last, from which the pause is counted below.
    for (Lane& lane : lanes) {
        std::sort(lane.plays.begin(), lane.plays.end(),
                  [](const Play& a, const Play& b) { return a.play.startFrame < b.play.startFrame; });
    }

    const int rate = AudioEngine::sampleRate();
    for (qint32 i = 0; i < m_world.getNumMovies(); ++i) {
        const MovieSlot& slot = m_world.getMovieSlot(i);
        // Leaves only movies that have a scheduled time and have neither started, been armed nor
        // finished.
        if (!slot.movie || !(slot.scheduledTime > 0.0) || underWay(*slot.movie) || slot.movie->isDone())
            continue;
        const std::optional<PlayLane> id = laneOfSound(m_world, slot.isLoopSound, slot.itemID);
        Lane* lane = id ? laneOf(*id) : nullptr;
        if (!lane)
            continue;
        Pending pending;
        // A negative start frame means that none is set yet, so the scheduled time is converted.
        pending.frame = slot.startFrame >= 0 ? slot.startFrame : outputFrameAt(slot.scheduledTime);
        if (lane->pending && lane->pending->frame <= pending.frame)
            continue;  // only the next one
        pending.soundID = slot.itemID;
        pending.volume = slot.volume;
        pending.lengthFrames = slot.movie->lengthFrames();
        // Loop sounds keep this range of no width, as no pause applies to them.
        pending.earliestFrame = pending.latestFrame = pending.frame;
        if (!slot.isLoopSound) {
            // Sounds in a group share the group's pause; a lone sound has its own.
            const bool grouped = id->kind == PlayLane::Kind::Group;
            const qint64 minPause = qint64(grouped ? m_world.getGroupMinInterval(id->itemID)
                                                   : m_world.getEnvironmentSoundMinInterval(slot.itemID));
            const qint64 maxPause = qint64(grouped ? m_world.getGroupMaxInterval(id->itemID)
                                                   : m_world.getEnvironmentSoundMaxInterval(slot.itemID));
            // The pause counts from the end of the lane's last play; a play scheduled otherwise
            // (at a start, after an edit) from when it was first seen.
            qint64 from = nowFrame;
            const auto seen = std::find_if(m_pendingSeen.begin(), m_pendingSeen.end(), [&](const PendingSeen& p) {
                return p.soundID == slot.itemID && p.scheduledTime == slot.scheduledTime;
            });
            if (seen != m_pendingSeen.end())
                from = seen->seenFrame;
            if (!lane->plays.empty() && lane->plays.back().play.endFrame <= pending.frame)
                from = lane->plays.back().play.endFrame;
            // If the last play ended at frame 480000 and the pause is 5 to 20 seconds at 48000
            // frames a second, the range is 720000 to 1440000. A play due at 600000 pulls the
            // earliest down to 600000, so the range always holds the due frame. Negative pauses
            // count as zero.
            pending.earliestFrame = std::min(pending.frame, from + std::max<qint64>(0, minPause) * rate);
            pending.latestFrame = std::max(pending.frame, from + std::max<qint64>(0, maxPause) * rate);
        }
        lane->pending = pending;
    }
}

// Not const, as it first drops the plays of departed sounds. The lanes come in a fixed order: the
// loop chain, if there are loop sounds, then each group, even an empty one, then the sounds
// outside groups.
LiveWorld::Snapshot LiveWorld::snapshot()
{
    forgetDeparted();
    Snapshot snap;
    snap.sampleRate = AudioEngine::sampleRate();
    snap.nowFrame = currentFrame();
    snap.playing = m_world.isPlaying();
    snap.masterVolume = std::clamp(m_world.getVolume(), 0.0, 1.0);

    if (m_world.getNumLoopSounds() > 0)
        snap.lanes.push_back(loopLane());
    for (qint32 g = 0; g < m_world.getNumGroups(); ++g)
        snap.lanes.push_back(groupLane(m_world.getIndGroupID(g)));
    for (qint32 i = 0; i < m_world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = m_world.getIndEnvironmentSoundID(i);
        // Group ID 0 stands for no group.
        if (m_world.getEnvironmentSoundGroupID(id) == 0)
            snap.lanes.push_back(loneLane(id));
    }
    fillPlaysAndPending(snap.lanes, snap.nowFrame);

    // The loudest movie under way, at the volume its last report gave, under the world's fade.
    double loudest = 0.0;
    // When the world is not playing the level stays 0.
    if (snap.playing) {
        for (qint32 i = 0; i < m_world.getNumMovies(); ++i) {
            const MovieSlot& slot = m_world.getMovieSlot(i);
            if (slot.movie && slot.movie->rate() != 0)
                loudest = std::max(loudest, double(slot.movie->currentVolume()) / SoundMovie::kFullVolume);
        }
    }
    // A loudest movie at 0.8 with a fade gain of 0.5 and a duck gain of 0.5 gives 0.2. The master
    // volume is not multiplied in here; the snapshot carries it separately.
    snap.masterLevel = std::clamp(loudest * AudioEngine::worldFadeGain() * AudioEngine::worldDuckGain(), 0.0, 1.0);
    return snap;
}
