#pragma once

#include <QtGlobal>

#include <optional>

class World;

// The lane of the playing world a play belongs to: the loop chain, a group, or a sound that
// stands alone. A group and a lone sound each carry one schedule of their own.
struct PlayLane {
    enum class Kind { LoopChain, Group, LoneSound };
    Kind kind = Kind::LoopChain;
    quint32 itemID = 0;  // the group's or the lone sound's; 0 for the loop chain
    bool operator==(const PlayLane&) const = default;
};

// One play of a sound as the output has it: from its first output frame to the frame after its
// last, in its lane, at the volume drawn for it. A run of repeats of a very short loop is one
// play of `plays` runs. What the events log writes and what the live view draws.
struct WorldPlay {
    qint64 startFrame = -1;
    qint64 endFrame = -1;
    PlayLane lane;
    double volume = 0.0;
    quint32 soundID = 0;
    bool isLoopSound = false;
    qint64 plays = 1;
};

// The lane of a sound as the world's tables have it now; none for a sound no longer there.
std::optional<PlayLane> laneOfSound(const World& world, bool isLoopSound, quint32 soundID);

// The play of a movie-table entry that is armed or under way; none for one that is neither (or
// whose sound has left the world).
std::optional<WorldPlay> playOfEntry(const World& world, qint32 entry);
