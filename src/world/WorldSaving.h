#pragma once

#include <QString>

// Where the complete new package stands when the last save failed after the old package had
// been (partly) removed: the save could not put it in place, so the user must be told to find
// the world there. A null string when the last save left no such copy. Main thread only.
QString lastSaveRecoveryPath();
