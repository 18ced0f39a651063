#pragma once

#include <QString>
#include <QVector>

// What the editor can change of a world, its items named by the keys of the undo history
// (WorldUndoStack): the texts, the cross-fade, the picture, and the three tables in row order.
// Two are equal when the world would be saved the same from both.
struct WorldSnapshot {
    struct Group {
        quint32 key = 0;
        QString name;
        qint32 minInterval = 0;
        qint32 maxInterval = 0;
    };
    struct LoopSound {
        quint32 key = 0;
        double volume = 1.0;
    };
    struct EnvironmentSound {
        quint32 key = 0;
        quint32 groupKey = 0;  // 0: no group
        qint32 minInterval = 0;
        qint32 maxInterval = 0;
        double minVolume = 1.0;
        double maxVolume = 1.0;
    };

    QString name;
    QString author;
    QString description;
    qint32 crossFadeDuration = 0;
    quint32 pictureKey = 0;  // 0: no picture
    QVector<Group> groups;
    QVector<LoopSound> loopSounds;
    QVector<EnvironmentSound> environmentSounds;
};

// Texts compare with their null-ness, as the World's setters do: none is not "".
bool operator==(const WorldSnapshot::Group& a, const WorldSnapshot::Group& b);
bool operator==(const WorldSnapshot::LoopSound& a, const WorldSnapshot::LoopSound& b);
bool operator==(const WorldSnapshot::EnvironmentSound& a, const WorldSnapshot::EnvironmentSound& b);
bool operator==(const WorldSnapshot& a, const WorldSnapshot& b);
