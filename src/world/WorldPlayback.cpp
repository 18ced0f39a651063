// The World's playback: the movie table, starting and stopping, the tick, and what edits do to a
// running playback.

#include "world/World.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "platform/EventLoopTimer.h"
#include "platform/FileRef.h"
#include "platform/SystemBeep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The text as UTF-8 in a buffer of 255 bytes with its terminating zero, cut at a character
// boundary when it does not fit.
QByteArray reportName(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    constexpr qsizetype kMaxBytes = 254;
    if (bytes.size() > kMaxBytes) {
        qsizetype cut = kMaxBytes;
        // Back up over continuation bytes so that no character is split.
        while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    return bytes;
}

}  // namespace

// The movie table

Status World::loadSoundFileIntoMovieList(bool isLoopSound, quint32 itemID)
{
    if (numMovies >= MAX_MOVIES)
        return status::kMovieTableFull;
    std::unique_ptr<SoundMovie> movie;
    if (const Status err = makeSoundMovie(isLoopSound, itemID, &movie); err != status::kOK)
        return err;

    MovieSlot& slot = movies[size_t(numMovies)];
    slot.isLoopSound = isLoopSound;
    slot.skipFadeIn = false;
    slot.itemID = itemID;
    slot.volume = 1.0;
    slot.duration = double(movie->duration()) / double(movie->timeScale());
    slot.scheduledTime = -1.0;
    slot.movie = std::move(movie);
    ++numMovies;
    return status::kOK;
}

qint32 World::getUnscheduledMovie(bool isLoopSound, quint32 itemID)
{
    for (qint32 i = 0; i < numMovies; ++i) {
        MovieSlot& slot = movies[size_t(i)];
        if (slot.itemID == itemID && !(slot.scheduledTime > 0.0)) {
            slot.skipFadeIn = false;
            return i;
        }
    }
    if (loadSoundFileIntoMovieList(isLoopSound, itemID) != status::kOK)
        return -1;
    movies[size_t(numMovies - 1)].skipFadeIn = false;
    return numMovies - 1;
}

void World::removeAllMoviesWithID(quint32 itemID)
{
    qint32 kept = 0;
    for (qint32 i = 0; i < numMovies; ++i) {
        MovieSlot& slot = movies[size_t(i)];
        if (slot.itemID == itemID) {
            slot.movie.reset();
            continue;
        }
        if (kept != i)
            movies[size_t(kept)] = std::move(slot);
        ++kept;
    }
    for (qint32 i = kept; i < numMovies; ++i)
        movies[size_t(i)] = MovieSlot();
    numMovies = kept;
}

void World::disposeAllMovies()
{
    for (qint32 i = 0; i < numMovies; ++i)
        movies[size_t(i)] = MovieSlot();
    numMovies = 0;
}

Status World::makeSoundMovie(bool isLoopSound, quint32 itemID, std::unique_ptr<SoundMovie>* out) const
{
    const FileAlias alias = isLoopSound ? getLoopSound(itemID) : getEnvironmentSound(itemID);
    if (alias.isNull())
        return status::kNotFound;
    FileRef ref;
    if (const Status err = alias.resolve(&ref); err != status::kOK)
        return err;
    return SoundMovie::create(ref, out);
}

// Starting and stopping

void World::start()
{
    if (moviesTaskTimerRef || playbackHeld)
        return;
    moviesTaskTimerRef = std::make_unique<EventLoopTimer>(0.0, MOVIES_TASK_INTERVAL, [this] { moviesTaskTimerFired(); });
    moviesTaskSleepUntil = 0.0;
    reportedScheduleCounts.clear();
    const double now = currentEventTime();

    startLoopChain(now, startsUnderFadeIn);

    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        const EnvironmentSoundSettings& settings = environmentSoundSettings[size_t(i)];
        if (settings.groupID != 0 || environmentSoundsMissing[size_t(i)])
            continue;
        const quint32 soundID = environmentSoundIDs[size_t(i)];
        const qint32 entry = getUnscheduledMovie(false, soundID);
        if (entry >= 0)
            scheduleEnvironmentEntry(entry, settings.minInterval, settings.maxInterval, soundID, now);
    }

    for (qint32 g = 0; g < numGroups; ++g) {
        const quint32 soundID = getRandomEnvironmentSoundInGroup(groupIDs[size_t(g)]);
        if (soundID == 0)
            continue;
        const qint32 entry = getUnscheduledMovie(false, soundID);
        if (entry >= 0)
            scheduleEnvironmentEntry(entry, groupMinIntervals[size_t(g)], groupMaxIntervals[size_t(g)], soundID, now);
    }
    if (startsUnderFadeIn)
        moviesTaskTimerFired();
}

void World::stop()
{
    for (qint32 i = 0; i < numMovies; ++i) {
        movies[size_t(i)].movie->stop();
        movies[size_t(i)].scheduledTime = -1.0;
        movies[size_t(i)].startFrame = -1;
    }
    moviesTaskTimerRef.reset();
}

// The first loop sound starts now without fading in; the second is set to begin one cross-fade
// before the first ends.
void World::startLoopChain(double now, bool heardAtOnce)
{
    if (numPlayableLoopSounds() < 1)
        return;
    const double crossFade = double(loopSoundsCrossFadeDuration);

    const qint32 first = playableLoopSoundRow(scheduleDraws.next());
    const qint32 firstEntry = getUnscheduledMovie(true, loopSoundIDs[size_t(first)]);
    // Without a first sound there is nothing to overlap: the second starts now.
    double secondStart = now;
    if (firstEntry >= 0) {
        MovieSlot& slot = movies[size_t(firstEntry)];
        slot.skipFadeIn = true;
        slot.heardAtOnce = heardAtOnce;
        slot.scheduledTime = now;
        slot.startFrame = -1;
        slot.volume = loopSoundVolumes[size_t(first)];
        secondStart = now + slot.duration - crossFade;
    }

    // The second follows the first to the frame once the first has begun (armDueStarts).
    const qint32 second = playableLoopSoundRow(scheduleDraws.next());
    const qint32 secondEntry = getUnscheduledMovie(true, loopSoundIDs[size_t(second)]);
    if (secondEntry >= 0) {
        movies[size_t(secondEntry)].scheduledTime = secondStart;
        movies[size_t(secondEntry)].startFrame = -1;
        movies[size_t(secondEntry)].volume = loopSoundVolumes[size_t(second)];
    }
}

void World::scheduleEnvironmentEntry(qint32 entry, qint32 minInterval, qint32 maxInterval, quint32 soundID,
                                     double now, qint64 afterFrame)
{
    const double r = scheduleDraws.fraction();
    // The difference is taken in 64 bits: extreme stored intervals must not wrap around. A
    // pause below 0 counts as none, so that the time is never earlier than now (a time at or
    // below 0 would mean "unscheduled", and the sound would never play again).
    const double span = double(qint64(maxInterval) - qint64(minInterval));
    const double pause = std::max(0.0, double(minInterval) + r * span);
    MovieSlot& slot = movies[size_t(entry)];
    const qint32 rate = AudioEngine::sampleRate();
    slot.scheduledTime = now + pause;
    slot.startFrame = -1;
    if (afterFrame >= 0 && rate > 0 && pause * rate < 1e15) {
        slot.startFrame = afterFrame + std::llround(pause * rate);
        // The rule's time as the output clock has it, never at or below 0 ("unscheduled").
        slot.scheduledTime = std::max(eventTimeAtFrame(slot.startFrame), std::nextafter(0.0, 1.0));
    }
    setEntryVolumeFromSound(entry, soundID);
}

void World::setEntryVolumeFromSound(qint32 entry, quint32 soundID)
{
    const double r = scheduleDraws.fraction();
    const qint32 row = getEnvironmentSoundIndex(soundID);
    if (row < 0)
        return;
    const EnvironmentSoundSettings& settings = environmentSoundSettings[size_t(row)];
    movies[size_t(entry)].volume = settings.minVolume + r * (settings.maxVolume - settings.minVolume);
}

// The schedule check

void World::validateScheduling() const
{
    // One pass over the table counts the scheduled entries of every group and lone sound, so
    // that the check stays cheap with full tables.
    std::array<qint32, MAX_GROUPS> groupScheduled{};
    std::array<qint32, MAX_GROUPS> groupMembers{};
    std::array<qint32, MAX_ENVIRONMENT_SOUNDS> soundScheduled{};
    for (qint32 i = 0; i < numMovies; ++i) {
        const MovieSlot& slot = movies[size_t(i)];
        if (!(slot.scheduledTime > 0.0))
            continue;
        const qint32 row = getEnvironmentSoundIndex(slot.itemID);
        if (row < 0)
            continue;
        const quint32 groupID = environmentSoundSettings[size_t(row)].groupID;
        if (groupID == 0) {
            ++soundScheduled[size_t(row)];
        } else {
            const qint32 g = getGroupIndex(groupID);
            if (g >= 0)
                ++groupScheduled[size_t(g)];
        }
    }
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        const quint32 groupID = environmentSoundSettings[size_t(i)].groupID;
        if (groupID != 0 && !environmentSoundsMissing[size_t(i)]) {
            const qint32 g = getGroupIndex(groupID);
            if (g >= 0)
                ++groupMembers[size_t(g)];
        }
    }

    // Each group or lone sound is reported once per change of its count, not on every tick:
    // a fault that stays would otherwise beep thirty times a second.
    auto report = [this](const char* kind, quint32 id, const QString& text, qint32 count) {
        const auto known = reportedScheduleCounts.find(id);
        if (known == reportedScheduleCounts.end() ? count == 1 : known->second == count)
            return;
        reportedScheduleCounts[id] = count;
        if (count == 1)
            return;
        systemBeep();
        systemBeep();
        std::fprintf(stderr, "*** %s %d '%s' has %d movies scheduled for it ***\n", kind, int(id),
                     reportName(text).constData(), int(count));
    };
    for (qint32 g = 0; g < numGroups; ++g) {
        if (groupMembers[size_t(g)] > 0)
            report("GroupID", groupIDs[size_t(g)], groupNames[size_t(g)], groupScheduled[size_t(g)]);
    }
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        if (environmentSoundSettings[size_t(i)].groupID == 0 && !environmentSoundsMissing[size_t(i)])
            report("EnvironmentSoundID", environmentSoundIDs[size_t(i)], environmentSoundFilenames[size_t(i)],
                   soundScheduled[size_t(i)]);
    }
}

// The tick

qint16 World::movieVolumeTarget(double gain) const
{
    // Saturated, not wrapped: a volume factor far above 1.0 read from a package must not turn
    // into a negative (silent) or random movie volume.
    return SoundMovie::volumeFor(gain * volume);
}

double World::loopPeakGain(const MovieSlot& slot) const
{
    const double peak = slot.volume * volume;
    return peak > 0.0 ? std::min(peak, 32767.0 / 256.0) : 0.0;
}

// What a start needs, whether it comes now or at an armed frame: the volume of its entry and,
// for a loop, its cross-fade.
void World::prepareEntryStart(MovieSlot& slot)
{
    // The file a save gave the sound is heard from its next start on.
    if (slot.successor) {
        slot.movie = std::move(slot.successor);
        slot.duration = double(slot.movie->duration()) / double(slot.movie->timeScale());
    }
    refreshVolume(slot);
    slot.movie->setRepeats(slot.isLoopSound ? loopRunRepeats(slot) : 0);
    slot.movie->goToBeginning();
}

// The volume of an entry's movie as the entry has it now, on every tick while it is armed or
// plays, so that edits reach it. A loop with a cross-fade follows the fade curves in the mixer
// at its volume; the very first loop of a playback is silent until it has begun (a tick), then
// at its volume, unless it is heard at once under the world's fade-in. The movie's own volume is
// set either way: it counts once the cross-fade ends.
void World::refreshVolume(MovieSlot& slot)
{
    SoundMovie& movie = *slot.movie;
    const qint16 target = movieVolumeTarget(slot.volume);
    if (movie.volume() != target)
        movie.setVolume(target);
    if (!slot.isLoopSound)
        return;
    const double crossFade = double(loopSoundsCrossFadeDuration);
    const bool silent = slot.skipFadeIn && !slot.heardAtOnce && movie.rate() == 0;
    movie.setCrossFade(!slot.skipFadeIn, crossFade, silent ? 0.0 : loopPeakGain(slot));
}

// A loop that follows itself end to start (the only loop sound, no cross-fade) and is shorter
// than the arming lead plays as one run of repeats, so that each run covers the lead: a loop of
// a few frames is a continuous sound rather than a start in every block that the ticks cannot
// keep up with.
qint64 World::loopRunRepeats(const MovieSlot& slot) const
{
    const qint64 length = slot.movie->lengthFrames();
    if (numPlayableLoopSounds() != 1 || loopSoundsCrossFadeDuration != 0 || length <= 0)
        return 0;
    const qint64 lead = std::llround(ARMING_LEAD_SECONDS * AudioEngine::sampleRate()) + outputBlockFrames();
    return length >= lead ? 0 : (lead + length - 1) / length - 1;
}

// The loop entry that a pending loop entry follows: of the other loop entries that are
// scheduled and have a start frame (under way, armed, just done, or pending at a fixed frame),
// the one that begins last. It follows it one cross-fade before that one's end; a loop no longer
// than the cross-fade is followed at its end.
World::LoopTail World::loopTailOf(qint32 entry) const
{
    LoopTail tail;
    qint64 latest = -1;
    const qint64 crossFade = std::llround(double(loopSoundsCrossFadeDuration) * AudioEngine::sampleRate());
    for (qint32 i = 0; i < numMovies; ++i) {
        const MovieSlot& other = movies[size_t(i)];
        if (i == entry || !other.isLoopSound || !(other.scheduledTime > 0.0))
            continue;
        const SoundMovie& movie = *other.movie;
        const bool started = movie.rate() != 0 || movie.isArmed() || movie.isDone();
        const qint64 begins = started ? movie.startFrame() : other.startFrame;
        if (begins < 0 || begins <= latest)
            continue;
        latest = begins;
        tail.entry = i;
        // Its own first frame is sure once the mixer has reported its start: a start that came
        // late began later than planned, and what follows it follows where it really began.
        tail.settled = started && movie.isSettled();
        const qint64 run = movie.lengthFrames() * (1 + (started ? movie.repeats() : loopRunRepeats(other)));
        tail.followingFrame = begins + (run > crossFade ? run - crossFade : run);
    }
    return tail;
}

void World::armEntry(MovieSlot& slot, qint64 frame)
{
    prepareEntryStart(slot);
    slot.movie->startAt(frame);
    slot.startFrame = frame;
    slot.scheduledTime = std::max(eventTimeAtFrame(frame), std::nextafter(0.0, 1.0));
}

// Every start that can fall due before the next tick, even a late one, is armed now at its
// exact output frame. What was meant for now or earlier without a frame of its own starts at
// once; a frame the output has already passed starts at once too, and the mixer counts it late.
void World::armDueStarts(double now, double leadSeconds)
{
    const qint32 rate = AudioEngine::sampleRate();
    const qint64 earliest = earliestStartFrame();
    const qint64 horizon = earliest + std::llround(leadSeconds * rate) + outputBlockFrames();
    // A tail that is not armed yet, or has just begun, may not begin where it was planned to:
    // its follower waits for the mixer's word on it, unless the next tick could come too late.
    const qint64 urgent = earliest + std::llround(leadSeconds * rate);
    auto pending = [](const MovieSlot& slot) {
        const SoundMovie& movie = *slot.movie;
        return slot.scheduledTime > 0.0 && movie.rate() == 0 && !movie.isArmed() && !movie.isDone();
    };

    // What starts at once comes first, so that a loop that follows it finds it begun.
    for (qint32 i = 0; i < numMovies; ++i) {
        MovieSlot& slot = movies[size_t(i)];
        if (!pending(slot) || slot.startFrame >= 0 || slot.scheduledTime > now)
            continue;
        if (slot.isLoopSound && loopTailOf(i).entry >= 0)
            continue;
        prepareEntryStart(slot);
        slot.movie->start();
    }

    // Loops in the order they follow one another: one armed here may be the next one's tail.
    for (int round = 0; round < 2; ++round) {
        for (qint32 i = 0; i < numMovies; ++i) {
            MovieSlot& slot = movies[size_t(i)];
            if (!pending(slot) || !slot.isLoopSound)
                continue;
            qint64 frame = slot.startFrame;
            if (frame < 0) {
                const LoopTail tail = loopTailOf(i);
                if (tail.entry >= 0) {
                    if (!tail.settled && tail.followingFrame >= urgent)
                        continue;
                    frame = tail.followingFrame;
                } else if (round == 0) {
                    continue;  // a loop ahead of it may be armed in this round
                } else {
                    frame = outputFrameAt(slot.scheduledTime);
                }
            }
            if (frame < horizon)
                armEntry(slot, frame);
        }
    }

    for (qint32 i = 0; i < numMovies; ++i) {
        MovieSlot& slot = movies[size_t(i)];
        if (!pending(slot) || slot.isLoopSound)
            continue;
        const qint64 frame = slot.startFrame >= 0 ? slot.startFrame : outputFrameAt(slot.scheduledTime);
        if (frame < horizon)
            armEntry(slot, frame);
    }
}

void World::moviesTaskTimer()
{
    if (numMovies < 1)
        return;
    const double now = currentEventTime();
    moviesTask();

    // Entries loaded while scheduling successors are visited in the same pass. An entry's state
    // is the output's: a play armed at its frame may begin and even end before the event clock
    // reaches its time.
    for (qint32 i = 0; i < numMovies; ++i) {
        MovieSlot& slot = movies[size_t(i)];
        if (!(slot.scheduledTime > 0.0))
            continue;
        SoundMovie& movie = *slot.movie;

        if (movie.isDone()) {
            // The next play follows from the frame this one ended at, not from this tick.
            const qint64 endFrame = movie.endFrame();
            slot.scheduledTime = -1.0;
            slot.startFrame = -1;
            slot.skipFadeIn = false;
            movie.stop();
            movie.goToBeginning();
            if (slot.isLoopSound)
                scheduleNextLoopSound(now);
            else
                scheduleNextEnvironmentPlay(slot.itemID, now, endFrame);
            continue;
        }

        // Pending entries are left to armDueStarts.
        if (movie.rate() != 0 || movie.isArmed())
            refreshVolume(slot);
    }

    armDueStarts(now);
    validateScheduling();
    if (tickListener)
        tickListener();
}

// The next loop follows the loop that now carries the chain, one cross-fade before that one's
// end, to the frame; with no loop under way it starts now.
void World::scheduleNextLoopSound(double now)
{
    if (numPlayableLoopSounds() < 1)
        return;
    const qint32 row = playableLoopSoundRow(scheduleDraws.next());
    const qint32 entry = getUnscheduledMovie(true, loopSoundIDs[size_t(row)]);
    if (entry < 0)
        return;
    MovieSlot& slot = movies[size_t(entry)];
    slot.volume = loopSoundVolumes[size_t(row)];
    slot.scheduledTime = now;
    slot.startFrame = -1;
    const LoopTail tail = loopTailOf(entry);
    if (tail.entry < 0)
        return;
    // Its time as the rule gives it: one cross-fade before the end of the loop it follows. The
    // frame is fixed now when the mixer has had its word on where that loop began, else when
    // this one is armed.
    if (tail.settled)
        slot.startFrame = tail.followingFrame;
    slot.scheduledTime = std::max(eventTimeAtFrame(tail.followingFrame), std::nextafter(0.0, 1.0));
}

void World::scheduleNextEnvironmentPlay(quint32 finishedSoundID, double now, qint64 endFrame)
{
    const qint32 row = getEnvironmentSoundIndex(finishedSoundID);
    const quint32 groupID = row < 0 ? 0 : environmentSoundSettings[size_t(row)].groupID;
    quint32 soundID = 0;
    if (groupID != 0) {
        soundID = getRandomEnvironmentSoundInGroup(groupID);
        if (soundID == 0)
            return;
    } else {
        if (row < 0)
            return;
        soundID = finishedSoundID;
    }
    const qint32 entry = getUnscheduledMovie(false, soundID);
    if (entry < 0)
        return;
    // The pause runs from the moment the last play ended.
    const double endedAt = endFrame >= 0 ? std::min(now, eventTimeAtFrame(endFrame)) : now;
    const double from = endedAt > 0.0 ? endedAt : now;
    if (groupID != 0) {
        const size_t g = size_t(getGroupIndex(groupID));
        scheduleEnvironmentEntry(entry, groupMinIntervals[g], groupMaxIntervals[g], soundID, from, endFrame);
    } else {
        const EnvironmentSoundSettings& settings = environmentSoundSettings[size_t(getEnvironmentSoundIndex(soundID))];
        scheduleEnvironmentEntry(entry, settings.minInterval, settings.maxInterval, soundID, from, endFrame);
    }
}

// Edits during playback

// Whether some entry of the sound plays, else the start time of its first pending entry. Reads only.
World::PlayingState World::playingStateOf(quint32 itemID) const
{
    PlayingState state;
    for (qint32 i = 0; i < numMovies; ++i) {
        if (movies[size_t(i)].itemID == itemID && movies[size_t(i)].movie->rate() != 0)
            state.playing = true;
    }
    if (state.playing)
        return state;
    for (qint32 i = 0; i < numMovies; ++i) {
        const MovieSlot& slot = movies[size_t(i)];
        if (slot.itemID == itemID && slot.scheduledTime > 0.0) {
            state.pendingTime = slot.scheduledTime;
            state.pendingFrame = slot.movie->isArmed() ? slot.movie->startFrame() : slot.startFrame;
            break;
        }
    }
    return state;
}

// After a sound that carried the group's schedule left it: another member takes it over, at the
// same time when one was pending, else after a fresh interval from now.
void World::handOverGroupSchedule(quint32 groupID, const PlayingState& state)
{
    const qint32 g = getGroupIndex(groupID);
    if (g < 0)
        return;
    const quint32 soundID = getRandomEnvironmentSoundInGroup(groupID);
    if (soundID == 0)
        return;
    scheduleGroupPlay(g, soundID, state, currentEventTime());
}

// The group's next play, by the sound picked for it: at the pending time when there is one,
// else after a fresh interval of the group from now; at a volume drawn from the sound's range.
void World::scheduleGroupPlay(qint32 groupRow, quint32 soundID, const PlayingState& state, double now)
{
    const qint32 entry = getUnscheduledMovie(false, soundID);
    if (entry < 0)
        return;
    if (state.pendingTime > 0.0) {
        movies[size_t(entry)].scheduledTime = state.pendingTime;
        movies[size_t(entry)].startFrame = state.pendingFrame;
        setEntryVolumeFromSound(entry, soundID);
    } else {
        scheduleEnvironmentEntry(entry, groupMinIntervals[size_t(groupRow)], groupMaxIntervals[size_t(groupRow)],
                                 soundID, now);
    }
}

// A sound that has just come into the table, new or back from an undo, is scheduled as at a
// start, from now and with its settings as they are: alone, after a pause of its own; as the
// only member of its group, after a pause of the group. One that joins members keeps nothing
// of its own: the group's play stays as it was.
void World::scheduleAddedEnvironmentSound(quint32 soundID)
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    if (row < 0)
        return;
    const EnvironmentSoundSettings& settings = environmentSoundSettings[size_t(row)];
    const double now = currentEventTime();
    if (settings.groupID == 0) {
        const qint32 entry = getUnscheduledMovie(false, soundID);
        if (entry >= 0)
            scheduleEnvironmentEntry(entry, settings.minInterval, settings.maxInterval, soundID, now);
        return;
    }
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        if (i != row && environmentSoundSettings[size_t(i)].groupID == settings.groupID)
            return;
    }
    scheduleGroupPlay(getGroupIndex(settings.groupID), soundID, PlayingState(), now);
}

void World::removeLoopSound(quint32 soundID)
{
    wakeMoviesTask();
    const bool running = isPlaying();
    const PlayingState state = running ? playingStateOf(soundID) : PlayingState();
    removeAllMoviesWithID(soundID);
    const qint32 row = getLoopSoundIndex(soundID);
    if (row >= 0)
        removeLoopSoundRow(row);
    if (!running || numPlayableLoopSounds() == 0)
        return;
    const double now = currentEventTime();

    if (state.playing) {
        // The chain starts over. Unscheduled entries must be stopped too: one left playing (the
        // other half of a cross-fade) would go on unattended and be reused mid-way.
        for (qint32 i = 0; i < numMovies; ++i) {
            MovieSlot& slot = movies[size_t(i)];
            if (!slot.isLoopSound)
                continue;
            slot.scheduledTime = -1.0;
            slot.startFrame = -1;
            if (slot.movie->rate() != 0 || slot.movie->isArmed()) {
                slot.movie->stop();
                slot.movie->goToBeginning();
            }
        }
        startLoopChain(now);
    } else if (state.pendingTime > 0.0) {
        const qint32 pick = playableLoopSoundRow(scheduleDraws.next());
        const qint32 entry = getUnscheduledMovie(true, loopSoundIDs[size_t(pick)]);
        if (entry >= 0) {
            movies[size_t(entry)].scheduledTime = state.pendingTime;
            movies[size_t(entry)].startFrame = state.pendingFrame;
            movies[size_t(entry)].volume = loopSoundVolumes[size_t(pick)];
        }
    } else {
        return;
    }
    moviesTaskTimer();
}

void World::removeEnvironmentSound(quint32 soundID)
{
    wakeMoviesTask();
    const qint32 row = getEnvironmentSoundIndex(soundID);
    const quint32 groupID = row < 0 ? 0 : environmentSoundSettings[size_t(row)].groupID;
    const bool running = isPlaying();
    const PlayingState state = running ? playingStateOf(soundID) : PlayingState();
    removeAllMoviesWithID(soundID);
    if (row < 0)
        return;
    removeEnvironmentSoundRow(row);
    if (running && groupID != 0 && (state.playing || state.pendingTime > 0.0))
        handOverGroupSchedule(groupID, state);
}

void World::setEnvironmentSoundGroupID(quint32 soundID, quint32 groupID)
{
    if (groupID != 0 && getGroupIndex(groupID) < 0)
        return;
    const qint32 row = getEnvironmentSoundIndex(soundID);
    const quint32 oldGroupID = row < 0 ? 0 : environmentSoundSettings[size_t(row)].groupID;
    if (oldGroupID == groupID)
        return;
    wakeMoviesTask();

    const bool running = isPlaying();
    PlayingState state;
    if (running) {
        for (qint32 i = 0; i < numMovies; ++i) {
            MovieSlot& slot = movies[size_t(i)];
            if (slot.itemID != soundID)
                continue;
            if (slot.movie->rate() != 0) {
                slot.movie->stop();
                slot.movie->goToBeginning();
                slot.scheduledTime = -1.0;
                slot.startFrame = -1;
                state.playing = true;
            } else if (slot.scheduledTime > 0.0) {
                state.pendingTime = slot.scheduledTime;
                state.pendingFrame = slot.movie->isArmed() ? slot.movie->startFrame() : slot.startFrame;
                slot.scheduledTime = -1.0;
                slot.startFrame = -1;
                if (slot.movie->isArmed())
                    slot.movie->stop();
            }
        }
    }

    if (row < 0)
        return;
    EnvironmentSoundSettings& settings = environmentSoundSettings[size_t(row)];
    settings.groupID = groupID;
    if (groupID != 0) {
        const qint32 g = getGroupIndex(groupID);
        settings.minInterval = groupMinIntervals[size_t(g)];
        settings.maxInterval = groupMaxIntervals[size_t(g)];
    }
    modified = true;
    // A missing sound has no movie: no schedule changes hands.
    if (!running || environmentSoundsMissing[size_t(row)])
        return;

    if (oldGroupID != 0 && (state.playing || state.pendingTime > 0.0))
        handOverGroupSchedule(oldGroupID, state);

    const double now = currentEventTime();
    if (groupID == 0) {
        const qint32 entry = getUnscheduledMovie(false, soundID);
        if (entry >= 0)
            scheduleEnvironmentEntry(entry, settings.minInterval, settings.maxInterval, soundID, now);
        return;
    }

    qint32 members = 0;
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        if (environmentSoundSettings[size_t(i)].groupID == groupID && !environmentSoundsMissing[size_t(i)])
            ++members;
    }
    if (members == 1)
        scheduleGroupPlay(getGroupIndex(groupID), soundID, state, now);
}
