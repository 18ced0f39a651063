#pragma once

// What the recovery tests and their child program share: a world package with sounds of every
// table, a fixed set of edits that reaches every table, parameter and text, and a description
// of a world to compare two of them by.

#include <QString>
#include <QStringList>

class World;

namespace recoverytest {

// The package "Rain.vellisca" in `folder` (a group, a loop sound, an environment sound), and
// the files the edits add, beside it. The package's path.
QString writeWorld(const QString& folder);

// The edits, with the files writeWorld put in `folder`.
void applyEdits(World& world, const QString& folder);

// Every text, parameter and table entry of the world, one per line; a sound or picture by its
// stored name and the bytes of its file.
QStringList describe(World& world);

}  // namespace recoverytest
