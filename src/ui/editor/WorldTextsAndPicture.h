#pragma once

#include "ui/AlertPresenter.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;
class World;

namespace Ui {
class WorldEditorWindow;
}

// What the editor's picture tab and world-info tab show and change: the world's picture with
// its file name, and its name, author and description, stored as they are typed. The info
// window shows the same, so every change refreshes it while it is visible. Main thread only.
class WorldTextsAndPicture final : public QObject {
    Q_OBJECT
public:
    WorldTextsAndPicture(World& world, Ui::WorldEditorWindow& ui, QObject* parent = nullptr);
    WorldTextsAndPicture(const WorldTextsAndPicture&) = delete;
    WorldTextsAndPicture& operator=(const WorldTextsAndPicture&) = delete;

    // Shows the world's texts and picture.
    void fill();
    // The same after an undo or a redo; a field that already shows its text is left alone,
    // so that its cursor stays.
    void showRestored();

    void updatePicture();
    // Image files dropped on the well or chosen: the last among them that reads as a picture
    // becomes the world's picture. When none does, the picture stays and a message says why.
    void setPictureFromFiles(const QStringList& paths);
    // A typed text; false for a field of another tab.
    bool handleEditTextChanged(QWidget* field);
    void refreshInfoWindow();

signals:
    // The world was changed here: a step named `text`.
    void edited(const QString& text, quint32 run);
    // What the tab did not do: the files that were not taken.
    void refused(const Alert& alert);

private:
    World& m_world;
    Ui::WorldEditorWindow& ui;
};
