/*
 * Compares world snapshots and their rows by value, so that the undo history can drop an edit that
 * changed nothing and find the rows a step changed. Tables compare row by row in order, so a moved
 * row alone makes two snapshots unequal.
 */
#include "ui/editor/WorldSnapshot.h"

namespace {

bool sameText(const QString& a, const QString& b)
{
    // QString's == takes a null and an empty string as equal, so the isNull() test is what tells
    // them apart.
    return a.isNull() == b.isNull() && a == b;
}

}  // namespace

bool operator==(const WorldSnapshot::Group& a, const WorldSnapshot::Group& b)
{
    return a.key == b.key && sameText(a.name, b.name) && a.minInterval == b.minInterval &&
           a.maxInterval == b.maxInterval;
}

bool operator==(const WorldSnapshot::LoopSound& a, const WorldSnapshot::LoopSound& b)
{
    return a.key == b.key && a.volume == b.volume;
}

bool operator==(const WorldSnapshot::EnvironmentSound& a, const WorldSnapshot::EnvironmentSound& b)
{
    return a.key == b.key && a.groupKey == b.groupKey && a.minInterval == b.minInterval &&
           a.maxInterval == b.maxInterval && a.minVolume == b.minVolume && a.maxVolume == b.maxVolume;
}

bool operator==(const WorldSnapshot& a, const WorldSnapshot& b)
{
    return sameText(a.name, b.name) && sameText(a.author, b.author) && sameText(a.description, b.description) &&
           a.crossFadeDuration == b.crossFadeDuration && a.pictureKey == b.pictureKey && a.groups == b.groups &&
           a.loopSounds == b.loopSounds && a.environmentSounds == b.environmentSounds;
}
