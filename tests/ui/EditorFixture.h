#pragma once

#include "../world/WorldTestSupport.h"
#include "AlertRecorder.h"
#include "TypingSupport.h"

#include "ui/Globals.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/WorldEditorWindow.h"
#include "world/World.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The world editor of the editor's tests: for each test function a new World and editor on
// the virtual playback, the beeps and the alerts recorded, and files made in a folder of the
// test's own. A test
// class derives from it and calls setUpTestCase, setUp and tearDown from its initTestCase,
// init and cleanup.
class EditorFixture {
protected:
    void setUpTestCase()
    {
        // The help page is written out to the cache folder: a folder of the test's own.
        QVERIFY(cacheHome.isValid());
        qputenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit());
    }
    void setUp()
    {
        dir = std::make_unique<QTemporaryDir>();
        playback = std::make_unique<worldtest::VirtualPlayback>();
        beeps = std::make_unique<worldtest::BeepCounter>();
        alerts.alerts.clear();
        gCurrentWorld = new World;
        editor = std::make_unique<WorldEditorWindow>(alerts);
    }
    void tearDown()
    {
        editor.reset();
        delete gCurrentWorld;
        gCurrentWorld = nullptr;
        beeps.reset();
        playback.reset();
        dir.reset();
    }

    World& world() { return *gCurrentWorld; }

    // Fills the editor from the world and shows it, active, at a size that shows every control.
    void open()
    {
        editor->startEditing();
        editor->widget()->resize(1100, 700);
        QVERIFY(QTest::qWaitForWindowExposed(editor->widget()));
        QVERIFY(QTest::qWaitForWindowActive(editor->widget()));
    }

    // A tone of `seconds` in a file of that name in the test's folder (made once).
    QString sound(const QString& name, double seconds = 1.0)
    {
        const QString path = dir->filePath(name);
        if (!QFile::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            worldtest::writeToneWav(path, 12000, qint64(seconds * 12000), 440.0, 0.5);
        }
        return path;
    }
    QString picture(const QString& name, const QSize& size = QSize(64, 48), Qt::GlobalColor color = Qt::darkGreen)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir->filePath(name);
        image.save(path, "PNG");
        return path;
    }
    QString textFile(const QString& name)
    {
        const QString path = dir->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("plain text, not a sound\n");
        return path;
    }
    QList<quint32> addLoopSounds(const QStringList& names)
    {
        QList<quint32> ids;
        for (const QString& name : names)
            ids.append(world().addLoopSound(worldtest::aliasOf(sound(name))));
        return ids;
    }
    QList<quint32> addEnvironmentSounds(const QStringList& names, quint32 group = 0)
    {
        QList<quint32> ids;
        for (const QString& name : names) {
            const quint32 id = world().addEnvironmentSound(worldtest::aliasOf(sound(name)));
            world().setEnvironmentSoundGroupID(id, group);
            ids.append(id);
        }
        return ids;
    }

    // The editor's controls, by control ID or by object name.
    template <typename T>
    T* control(const char (&signature)[5], qint32 id)
    {
        T* widget = qobject_cast<T*>(editor->myGetControlByID(signature, id));
        if (!widget)
            qFatal("no control %s %d", signature, id);
        return widget;
    }
    template <typename T>
    T* child(const char* name)
    {
        T* widget = editor->widget()->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    SoundListView* loopList() { return control<SoundListView>("WET1", 3); }
    SoundListView* environmentList() { return control<SoundListView>("WET2", 3); }
    ExactValueSlider* slider(const char (&signature)[5], qint32 id) { return control<ExactValueSlider>(signature, id); }
    ExactValueSlider* slider(const char* name) { return child<ExactValueSlider>(name); }
    QLineEdit* field(const char (&signature)[5], qint32 id) { return control<QLineEdit>(signature, id); }

    void replaceText(QLineEdit* target, const QString& text) { typingtest::replaceText(target, text); }

    QTemporaryDir cacheHome;
    AlertRecorder alerts;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<worldtest::VirtualPlayback> playback;
    std::unique_ptr<worldtest::BeepCounter> beeps;
    std::unique_ptr<WorldEditorWindow> editor;
};
