/*
 * Describes what a world's movie slot is playing, as a span of frames, a volume and a lane.
 * playOfEntry reads the slot and takes the lane from laneOfSound; either gives nullopt when the
 * entry or its sound is not there.
 */
#include "world/WorldPlay.h"

#include "audio/SoundMovie.h"
#include "world/World.h"

#include <algorithm>

std::optional<PlayLane> laneOfSound(const World& world, bool isLoopSound, quint32 soundID)
{
    if (isLoopSound) {
        if (world.getLoopSoundIndex(soundID) < 0)
            return std::nullopt;
        return PlayLane{PlayLane::Kind::LoopChain, 0};
    }
    if (world.getEnvironmentSoundIndex(soundID) < 0)
        return std::nullopt;
    // Group 0 means no group: such a sound gets a lane keyed by its own ID, while grouped sounds
    // share their group's.
    const quint32 group = world.getEnvironmentSoundGroupID(soundID);
    if (group != 0)
        return PlayLane{PlayLane::Kind::Group, group};
    return PlayLane{PlayLane::Kind::LoneSound, soundID};
}

std::optional<WorldPlay> playOfEntry(const World& world, qint32 entry)
{
    if (entry < 0 || entry >= world.getNumMovies())
        return std::nullopt;
    const MovieSlot& slot = world.getMovieSlot(entry);
    // Rate 0 alone does not rule a movie out: an armed one counts too.
    if (!slot.movie || (slot.movie->rate() == 0 && !slot.movie->isArmed()))
        return std::nullopt;
    const std::optional<PlayLane> lane = laneOfSound(world, slot.isLoopSound, slot.itemID);
    if (!lane)
        return std::nullopt;
    WorldPlay play;
    play.startFrame = slot.movie->startFrame();
    if (play.startFrame < 0)
        return std::nullopt;
    // A length of 0 counts as one frame, so that the span is not empty.
    const qint64 length = std::max<qint64>(1, slot.movie->lengthFrames());
    play.plays = 1 + slot.movie->repeats();
    // Start 1000, length 500 and 2 repeats make 3 plays, ending at 2500.
    play.endFrame = play.startFrame + length * play.plays;
    play.lane = *lane;
    play.volume = slot.volume;
    play.soundID = slot.itemID;
    play.isLoopSound = slot.isLoopSound;
    return play;
}
