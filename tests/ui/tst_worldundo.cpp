/*
 * Drives the world editor through its real widgets and commands and checks that the undo history
 * returns the world to what it was. Most tests open the editor on the small world built by
 * makeWorld(), make an edit, and compare text snapshots from describe() before and after undo and
 * redo. The lists and fields are held against the world as well, so a step that restores the data
 * but leaves the window stale also fails. Later tests cover runs of typing, loss of focus, saving,
 * missing files and a playback that is running while items go and come back.
 */
#include "EditorFixture.h"

#include "audio/SoundMovie.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundListModel.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/editor/WorldUndoStack.h"
#include "world/World.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <memory>

using worldtest::aliasOf;

namespace {

// Gives the file's name without its folder, because the same sound lives in the user's folder
// before a save and inside the package after it. A null alias is caught before resolve() is tried,
// and a file that cannot be resolved gives the same "(none)".
QString pathOf(const FileAlias& alias)
{
    FileRef ref;
    return alias.isNull() || alias.resolve(&ref) != status::kOK ? QStringLiteral("(none)") : QFileInfo(ref.path()).fileName();
}

// Keeps a null string apart from an empty one: null prints as (null), empty as a pair of quotes.
// An undo that turns one into the other therefore shows up as a difference between two snapshots.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("(null)") : QLatin1Char('"') + value + QLatin1Char('"');
}

// Everything of a world that is saved, its tables in row order, with items named by their
// files and groups (item IDs change when an item comes back, so they are left out).
QStringList describe(World& world)
{
    // The five lines about the world itself come first, in a fixed order: name, author,
    // description, cross-fade, picture. undoBackToTheSavedState() cuts them off with mid(5), so a
    // line added or removed here has to change that number too.
    QStringList lines;
    lines << "name " + text(world.getName()) << "author " + text(world.getAuthor())
          << "description " + text(world.getDescription())
          << QStringLiteral("cross-fade %1").arg(world.getLoopSoundsCrossFadeDuration())
          << "picture " + pathOf(world.getPictureFileAlias());
    // The rows are not sorted, so an item that comes back at another place in its table counts as
    // a difference.
    for (qint32 i = 0; i < world.getNumGroups(); ++i) {
        const quint32 id = world.getIndGroupID(i);
        lines << QStringLiteral("group %1 %2-%3 s")
                     .arg(text(world.getGroupName(id)))
                     .arg(world.getGroupMinInterval(id))
                     .arg(world.getGroupMaxInterval(id));
    }
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i) {
        const quint32 id = world.getIndLoopSoundID(i);
        lines << QStringLiteral("loop %1 volume %2").arg(pathOf(world.getLoopSound(id))).arg(world.getLoopSoundVolume(id));
    }
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = world.getIndEnvironmentSoundID(i);
        // The group is written by its name, since its ID may differ after an undo. ID 0 means that
        // the sound is in no group.
        const quint32 group = world.getEnvironmentSoundGroupID(id);
        lines << QStringLiteral("sound %1 in %2 volume %3-%4 every %5-%6 s")
                     .arg(pathOf(world.getEnvironmentSound(id)))
                     .arg(group != 0 ? text(world.getGroupName(group)) : QStringLiteral("no group"))
                     .arg(world.getEnvironmentSoundMinVolume(id))
                     .arg(world.getEnvironmentSoundMaxVolume(id))
                     .arg(world.getEnvironmentSoundMinInterval(id))
                     .arg(world.getEnvironmentSoundMaxInterval(id));
    }
    return lines;
}

// Walks the model recursively and puts the parent's name before each child, so the environment
// list of makeWorld() gives Bell.wav, Birds, Birds/Lark.wav and Birds/Owl.wav. The result is
// sorted at each level, so the comparison is about which items are shown and under which group,
// not about the order the view gives them.
QStringList listedNames(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QString prefix = parent.isValid() ? parent.data().toString() + QLatin1Char('/') : QString();
        names << prefix + index.data().toString();
        names << listedNames(model, index);
    }
    names.sort();
    return names;
}

// What the editor's lists should show for the world: every item, a grouped sound under its group.
QStringList expectedLoopNames(World& world)
{
    QStringList names;
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i)
        names << world.getLoopSoundFilename(world.getIndLoopSoundID(i));
    names.sort();
    return names;
}

// Builds the same "group/file" form as listedNames(), straight from the world's tables. A group
// without sounds still gives its own name, so an empty group that is absent from the list is
// noticed.
QStringList expectedEnvironmentNames(World& world)
{
    QStringList names;
    for (qint32 i = 0; i < world.getNumGroups(); ++i)
        names << world.getGroupName(world.getIndGroupID(i));
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = world.getIndEnvironmentSoundID(i);
        const quint32 group = world.getEnvironmentSoundGroupID(id);
        names << (group != 0 ? world.getGroupName(group) + QLatin1Char('/') : QString()) +
                     world.getEnvironmentSoundFilename(id);
    }
    names.sort();
    return names;
}

}  // namespace

// Declared ahead of the class because the two function types below take a pointer to it, and both
// have to be known to the meta-type system before the class uses them as test data columns.
class TestWorldUndo;
using Edit = std::function<void(TestWorldUndo*)>;
// QTest::addColumn and QFETCH pass values through QVariant, which needs the type declared as a
// meta-type. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(Edit)
// Brings items into the world, and names the sounds to watch.
using Step = std::function<QList<quint32>(TestWorldUndo*)>;
Q_DECLARE_METATYPE(Step)

class TestWorldUndo final : public QObject, private EditorFixture {
    Q_OBJECT

    quint32 birds = 0;
    // IDs as makeWorld() received them: Lark at 0 and Owl at 1 here, Rain at 0 and Wind at 1 in
    // loops. An item that was removed and brought back may have another ID, so tests that undo a
    // removal look the item up again by row, name or group.
    QList<quint32> birdSounds;
    quint32 bell = 0;
    QList<quint32> loops;

    // Asks the editor on each call instead of keeping a reference, because
    // missingSoundsAreListedAndRemovable() replaces the editor, and its history with it, halfway
    // through.
    WorldUndoStack& history() { return *editor->undoHistory(); }

    void type(QWidget* target, const QString& text)
    {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_End);  // after the text, not over it
        typingtest::typeKeys(target, text);
    }
    // Plays a mouse drag without a mouse: the slider is marked as held while its value changes,
    // then released. The positions in between reach the editor as changes made during one hold,
    // which is what lets aSliderDragIsOneStep() tell a drag from separate changes.
    void dragSlider(ExactValueSlider* target, const QList<int>& positions)
    {
        target->setSliderDown(true);
        for (int position : positions)
            target->setValue(position);
        target->setSliderDown(false);
    }
    void select(SoundListView* list, quint32 id) { list->selectOnly(id); }
    // The environment sounds in the group (0: those in none), current IDs.
    QList<quint32> soundsOf(quint32 group)
    {
        QList<quint32> ids;
        for (qint32 i = 0; i < world().getNumEnvironmentSounds(); ++i) {
            const quint32 id = world().getIndEnvironmentSoundID(i);
            if (world().getEnvironmentSoundGroupID(id) == group)
                ids.append(id);
        }
        return ids;
    }
    // Birds without its sounds, as a step of the history.
    void emptyBirds()
    {
        // The group itself stays in the world. birdSounds is not cleared, so after this call its
        // IDs stand for sounds that are gone.
        for (quint32 id : birdSounds)
            world().removeEnvironmentSound(id);
        recordDirectEdit();
    }
    // What was changed in the world directly, as a step, and shown.
    void recordDirectEdit()
    {
        // To be called after the world has been changed, since the step is recorded from a change
        // already made. Calling startEditing() afterwards brings the editor's lists up to date
        // with items it had no part in adding or removing.
        history().recordEdit(QStringLiteral("Edit"));
        editor->startEditing();
    }

    // A saved world: two loop sounds, a group of two sounds, a lone sound, texts and a picture.
    void makeWorld()
    {
        // The values differ from item to item so that a mix-up is visible in describe(): Wind
        // plays at 0.5 while Rain keeps the default of 1.0, and Bell has a minimum volume of 0.3
        // where the birds have a maximum of 0.7.
        World& w = world();
        w.setName(QStringLiteral("Rain"));
        w.setAuthor(QStringLiteral("Ann"));
        w.setDescription(QStringLiteral("Soft rain"));
        w.setLoopSoundsCrossFadeDuration(4);
        w.setPictureFileAlias(aliasOf(picture("Meadow.png")));
        loops = {w.addLoopSound(aliasOf(sound("Rain.wav"))), w.addLoopSound(aliasOf(sound("Wind.wav")))};
        w.setLoopSoundVolume(loops[1], 0.5);
        birds = w.addGroup(QStringLiteral("Birds"));
        w.setGroupMinInterval(birds, 10);
        w.setGroupMaxInterval(birds, 30);
        // Bell is added before the birds, so it is the first row among the environment sounds, and
        // it stays outside the group.
        bell = w.addEnvironmentSound(aliasOf(sound("Bell.wav")));
        w.setEnvironmentSoundMinVolume(bell, 0.3);
        w.setEnvironmentSoundMaxInterval(bell, 50);
        birdSounds.clear();
        for (const char* name : {"Lark.wav", "Owl.wav"}) {
            const quint32 id = w.addEnvironmentSound(aliasOf(sound(QLatin1String(name))));
            w.setEnvironmentSoundGroupID(id, birds);
            w.setEnvironmentSoundMaxVolume(id, 0.7);
            birdSounds.append(id);
        }
        // The modified flag is cleared first and the history told afterwards, so the history
        // starts empty with this state as the saved one. The tests depend on it: undoing back to
        // here has to report an unmodified world.
        w.setModified(false);
        history().worldLoaded();
    }
    // Compares what the widgets hold with what the world holds at this moment. It reads the lists
    // through their models, so it also covers tabs that are not in front. A failed check returns
    // from this helper alone; the test that called it goes on, with the failure recorded.
    void verifyListsShowTheWorld()
    {
        QCOMPARE(listedNames(loopList()->model()), expectedLoopNames(world()));
        QCOMPARE(listedNames(environmentList()->model()), expectedEnvironmentNames(world()));
        QCOMPARE(child<QLineEdit>("nameField")->text(), world().getName());
        QCOMPARE(child<QLineEdit>("authorField")->text(), world().getAuthor());
        QCOMPARE(child<QPlainTextEdit>("descriptionField")->toPlainText(), world().getDescription());
        // Compared through exactValue() and not value(), because the slider's own position is a
        // whole number.
        QCOMPARE(slider("crossFadeSlider")->exactValue(), world().getLoopSoundsCrossFadeDuration());
    }

private slots:
    void initTestCase() { setUpTestCase(); }
    // Qt Test calls this before each test and each data row, so rows share no world, editor or
    // history, and an edit in one row cannot reach the next.
    void init()
    {
        setUp();
        makeWorld();
    }
    void cleanup() { tearDown(); }

    // Each row is a function that makes one edit on the open editor. The rows are built before
    // their test runs, so the functions take the test object as an argument and read IDs such as
    // birds when they are called, not when the row is made.
    void eachEditUndoneAndRedone_data()
    {
        QTest::addColumn<Edit>("edit");
        // Two files in one call, yet the test wants a single step from it: one undo has to take
        // both sounds away.
        QTest::newRow("add loop sounds") << Edit([](TestWorldUndo* t) {
            t->editor->addSoundFilesToList(t->loopList(), {t->sound("Sea.wav"), t->sound("Brook.wav")}, 0);
        });
        QTest::newRow("add a sound into a group") << Edit([](TestWorldUndo* t) {
            t->editor->addSoundFilesToList(t->environmentList(), {t->sound("Cricket.wav")}, t->birds);
        });
        QTest::newRow("remove the first loop sound") << Edit([](TestWorldUndo* t) {
            t->select(t->loopList(), t->loops[0]);
            t->editor->handleCommand(WorldEditorWindow::kRemoveLoopSounds);
        });
        QTest::newRow("remove a lone sound") << Edit([](TestWorldUndo* t) {
            t->select(t->environmentList(), t->bell);
            t->editor->handleCommand(WorldEditorWindow::kRemoveEnvironmentItems);
        });
        QTest::newRow("remove a group with its sounds") << Edit([](TestWorldUndo* t) {
            t->select(t->environmentList(), t->birds);
            t->editor->handleCommand(WorldEditorWindow::kRemoveEnvironmentItems);
        });
        QTest::newRow("remove a grouped sound") << Edit([](TestWorldUndo* t) {
            t->select(t->environmentList(), t->birdSounds[0]);
            t->editor->handleCommand(WorldEditorWindow::kRemoveEnvironmentItems);
        });
        // Bell.wav is already in the world as a lone sound; here the same file is given again with
        // Birds as the target. The next row does the reverse with Owl.wav, where a target of 0
        // stands for no group.
        QTest::newRow("move a lone sound into a group") << Edit([](TestWorldUndo* t) {
            t->editor->addSoundFilesToList(t->environmentList(), {t->sound("Bell.wav")}, t->birds);
        });
        QTest::newRow("move a sound out of its group") << Edit([](TestWorldUndo* t) {
            t->editor->addSoundFilesToList(t->environmentList(), {t->sound("Owl.wav")}, 0);
        });
        // The command creates the group and opens its name for editing in place. endEditing()
        // closes that edit with the name untouched, which must not add a second step for a rename.
        QTest::newRow("new group") << Edit([](TestWorldUndo* t) {
            t->editor->handleCommand(WorldEditorWindow::kNewGroup);
            t->environmentList()->endEditing();
        });
        // Goes through the model, as the list's delegate would when an edit in place ends, without
        // opening a field.
        QTest::newRow("rename a group") << Edit([](TestWorldUndo* t) {
            SoundListModel* model = t->environmentList()->soundModel();
            model->setData(model->indexOfItem(t->birds), QStringLiteral("Songbirds"), Qt::EditRole);
        });
        QTest::newRow("loop sound volume") << Edit([](TestWorldUndo* t) {
            t->editor->showTab(WorldEditorWindow::LOOP_SOUNDS_TAB);
            t->select(t->loopList(), t->loops[1]);
            t->slider("loopVolumeSlider")->setValue(20);
        });
        QTest::newRow("cross-fade slider") << Edit([](TestWorldUndo* t) {
            t->slider("crossFadeSlider")->setValue(9);
        });
        // Two keys replace the old value, and both belong to one run of typing, so the count of
        // one step holds here as well.
        QTest::newRow("cross-fade typed") << Edit([](TestWorldUndo* t) {
            t->editor->showTab(WorldEditorWindow::LOOP_SOUNDS_TAB);
            t->replaceText(t->child<QLineEdit>("crossFadeField"), QStringLiteral("12"));
        });
        QTest::newRow("minimum volume pushes the maximum") << Edit([](TestWorldUndo* t) {
            t->editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
            t->select(t->environmentList(), t->bell);
            t->slider("minVolumeSlider")->setValue(90);
        });
        QTest::newRow("group interval slider") << Edit([](TestWorldUndo* t) {
            t->editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
            t->select(t->environmentList(), t->birds);
            t->slider("maxIntervalSlider")->setValue(5);
        });
        // The typed 75 is above Bell's maximum interval of 50. Whatever the edit does to the other
        // end of the range, describe() prints both ends, so undo has to bring back the pair.
        QTest::newRow("interval typed") << Edit([](TestWorldUndo* t) {
            t->editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
            t->select(t->environmentList(), t->bell);
            t->replaceText(t->child<QLineEdit>("minIntervalField"), QStringLiteral("75"));
        });
        QTest::newRow("picture") << Edit([](TestWorldUndo* t) {
            t->editor->setPictureFromFiles({t->picture("Forest.png")});
        });
        QTest::newRow("name typed") << Edit([](TestWorldUndo* t) {
            t->editor->showTab(WorldEditorWindow::WORLD_INFO_TAB);
            t->type(t->child<QLineEdit>("nameField"), QStringLiteral(" at night"));
        });
        // Emptying a field is where null and empty strings could be confused; text() keeps them
        // apart, so redo has to give the same kind of empty author as the edit did.
        QTest::newRow("author emptied") << Edit([](TestWorldUndo* t) {
            t->editor->showTab(WorldEditorWindow::WORLD_INFO_TAB);
            t->replaceText(t->child<QLineEdit>("authorField"), QString());
        });
        QTest::newRow("description typed") << Edit([](TestWorldUndo* t) {
            t->editor->showTab(WorldEditorWindow::WORLD_INFO_TAB);
            t->type(t->child<QPlainTextEdit>("descriptionField"), QStringLiteral(", thunder"));
        });
    }
    void eachEditUndoneAndRedone()
    {
        QFETCH(Edit, edit);
        open();
        // Taken after open(), so that anything opening the editor might do to the world belongs to
        // the starting state and not to the edit.
        const QStringList saved = describe(world());
        edit(this);
        const QStringList edited = describe(world());
        // An edit that changed nothing would make the comparisons after undo and redo meaningless,
        // so that case fails here, with the snapshot as the message.
        QVERIFY2(edited != saved, qPrintable(edited.join('\n')));
        QVERIFY(world().getModified());
        // However many files, keys or values the edit touched, the user has to get back with a
        // single undo.
        QCOMPARE(history().stack()->count(), 1);
        // Twice round, so that a redo after an undo finds items that came back with new IDs.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(editor->handleCommand(command::kUndo));
            QCOMPARE(describe(world()), saved);
            // Undoing to the state given to worldLoaded() clears the modified flag again, and the
            // redo below sets it. The flag follows the position in the history, not the fact that
            // something was done.
            QVERIFY(!world().getModified());
            verifyListsShowTheWorld();
            QVERIFY(editor->handleCommand(command::kRedo));
            QCOMPARE(describe(world()), edited);
            QVERIFY(world().getModified());
            verifyListsShowTheWorld();
            // Something stays selected where there is something to select.
            QCOMPARE(loopList()->selectedItemIDs().isEmpty(), world().getNumLoopSounds() == 0);
            QCOMPARE(environmentList()->selectedItemIDs().isEmpty(),
                     world().getNumGroups() + world().getNumEnvironmentSounds() == 0);
        }
        // The loop ends on a redo, so the history stands at its end and the command has to report
        // that it did nothing.
        QVERIFY(!editor->handleCommand(command::kRedo));  // nothing more to redo
    }

    void aSliderDragIsOneStep()
    {
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        select(environmentList(), bell);
        // Bell's maximum starts at 1.0, slider position 100. The first drag passes 80 and 60 and
        // ends at 40, giving 0.4 in one step; the second ends at 55 as a second step. Undo then
        // goes to 0.4 and next to 1.0, without stopping at 0.8, 0.6 or 0.5. All positions stay
        // above Bell's minimum of 0.3.
        ExactValueSlider* maximum = slider("maxVolumeSlider");
        dragSlider(maximum, {80, 60, 40});
        QCOMPARE(world().getEnvironmentSoundMaxVolume(bell), 0.4);
        QCOMPARE(history().stack()->count(), 1);
        dragSlider(maximum, {50, 55});
        QCOMPARE(history().stack()->count(), 2);
        history().undo();
        QCOMPARE(world().getEnvironmentSoundMaxVolume(bell), 0.4);
        QCOMPARE(maximum->value(), 40);
        history().undo();
        QCOMPARE(world().getEnvironmentSoundMaxVolume(bell), 1.0);
        QCOMPARE(maximum->value(), 100);
        QVERIFY(!world().getModified());
        // A drag that ends where it began leaves no step.
        dragSlider(maximum, {70, 100});
        // The history already stands at its beginning after the two undos, so if the drag from 100
        // through 70 back to 100 had been recorded, there would now be something to undo.
        QVERIFY(!history().canUndo());
    }

    void aRunOfTypingIsOneStep()
    {
        open();
        editor->showTab(WorldEditorWindow::WORLD_INFO_TAB);
        auto* name = child<QLineEdit>("nameField");
        auto* author = child<QLineEdit>("authorField");
        type(name, QStringLiteral(" forest"));
        QCOMPARE(world().getName(), QStringLiteral("Rain forest"));
        QCOMPARE(history().stack()->count(), 1);
        // Three runs in all: " forest" in the name, " B" in the author, "!" in the name. The
        // author's run between them keeps the two name runs from joining, so the undos below have
        // to come back in the order name, author, name.
        type(author, QStringLiteral(" B"));
        type(name, QStringLiteral("!"));  // back in the name field: a run of its own
        QCOMPARE(history().stack()->count(), 3);
        // Ctrl+Z in the field undoes the world's step, not only the field's text.
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(world().getName(), QStringLiteral("Rain forest"));
        QCOMPARE(name->text(), QStringLiteral("Rain forest"));
        // The focus is still in the name field, but the next step to undo belongs to the author.
        // The key has to change the other field and leave the name as it is.
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(world().getAuthor(), QStringLiteral("Ann"));
        QCOMPARE(author->text(), QStringLiteral("Ann"));
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(world().getName(), QStringLiteral("Rain"));
        QVERIFY(!world().getModified());
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(world().getName(), QStringLiteral("Rain forest"));
        QCOMPARE(name->text(), QStringLiteral("Rain forest"));
        QVERIFY(world().getModified());
    }

    // Where the focus goes when it leaves a field: another control of the editor, or another
    // window (the window the editor is in stays where it is).
    void moveTheFocusAway(const QPointer<QWidget>& field, bool toAnotherWindow, QWidget* otherWindow)
    {
        // This helper sits among the private slots, but Qt Test runs only slots without
        // parameters, so it is not taken for a test. The field comes as a QPointer because an
        // in-place field is deleted when its edit ends, and the pointer then turns null instead of
        // dangling.
        if (toAnotherWindow) {
            otherWindow->show();
            otherWindow->activateWindow();
            // Activating a window is up to the window system and happens later, so the test waits
            // for it; until then the field would still have the focus.
            QVERIFY(QTest::qWaitForWindowActive(otherWindow));
        } else {
            auto* help = child<QPushButton>("helpButton");
            help->setFocus(Qt::MouseFocusReason);
            QCOMPARE(QApplication::focusWidget(), help);
        }
        QVERIFY(!field || !field->hasFocus());  // a field edited in place goes with its edit
    }

    // Six fields, each left in two ways, give twelve rows, named like "nameField, to another
    // window". The second text has to change the world again after the first, since the test
    // checks for a difference. The tab is carried as an int and cast back to its enum in the test.
    void aRunOfTypingEndsWhenItsFieldLosesTheFocus_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("replace");  // the first keys over the field's text, else after it
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("toAnotherWindow");
        const struct {
            const char* name;
            WorldEditorWindow::WorldEditorTabs tab;
            bool replace;
            const char* first;
            const char* second;
        } fields[] = {
            {"crossFadeField", WorldEditorWindow::LOOP_SOUNDS_TAB, false, "1", "2"},
            {"minIntervalField", WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB, true, "1", "5"},
            {"maxIntervalField", WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB, false, "0", "5"},
            {"nameField", WorldEditorWindow::WORLD_INFO_TAB, false, " at", " night"},
            {"authorField", WorldEditorWindow::WORLD_INFO_TAB, false, " B", "ee"},
            {"descriptionField", WorldEditorWindow::WORLD_INFO_TAB, false, ", thunder", " far off"},
        };
        for (const auto& field : fields) {
            for (bool window : {false, true}) {
                QTest::addRow("%s, to another %s", field.name, window ? "window" : "widget")
                    << QString::fromLatin1(field.name) << int(field.tab) << field.replace
                    << QString::fromLatin1(field.first) << QString::fromLatin1(field.second) << window;
            }
        }
    }
    void aRunOfTypingEndsWhenItsFieldLosesTheFocus()
    {
        QFETCH(QString, fieldName);
        QFETCH(int, tab);
        QFETCH(bool, replace);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, toAnotherWindow);
        open();
        editor->showTab(WorldEditorWindow::WorldEditorTabs(tab));
        // The interval fields act on the selected item, so Bell is selected. For the rows on other
        // tabs the selection makes no difference to what is typed.
        select(environmentList(), bell);
        // Looked up as a plain QWidget because the rows name both line edits and a plain text
        // edit.
        auto* field = child<QWidget>(qPrintable(fieldName));
        field->setFocus();
        QVERIFY(field->hasFocus());
        if (replace) {
            if (auto* line = qobject_cast<QLineEdit*>(field))
                line->selectAll();
        } else {
            QTest::keyClick(field, Qt::Key_End);
        }
        typingtest::typeKeys(field, first);
        const QStringList afterFirst = describe(world());
        QCOMPARE(history().stack()->count(), 1);

        QWidget otherWindow;
        moveTheFocusAway(field, toAnotherWindow, &otherWindow);
        // Typed without the focus coming back: only its loss can have ended the run.
        typingtest::typeKeys(field, second);
        QVERIFY2(describe(world()) != afterFirst, qPrintable(describe(world()).join('\n')));
        QCOMPARE(history().stack()->count(), 2);
        // One undo must take away the second text and leave the first, which shows that the two
        // runs are separate steps and not merely counted as two.
        history().undo();
        QCOMPARE(describe(world()), afterFirst);
    }

    void aGroupNameIsTakenWhenItsFieldLosesTheFocus_data()
    {
        QTest::addColumn<bool>("toAnotherWindow");
        QTest::newRow("to another widget") << false;
        QTest::newRow("to another window") << true;
    }
    void aGroupNameIsTakenWhenItsFieldLosesTheFocus()
    {
        QFETCH(bool, toAnotherWindow);
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        // The edit in place creates its own line edit and gives it the focus, so the focus widget
        // is the way to reach it.
        environmentList()->editItemName(birds);
        QVERIFY(environmentList()->isEditingItem());
        const QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(field);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Songbirds"));
        QCOMPARE(world().getGroupName(birds), QStringLiteral("Birds"));  // not before the edit ends

        QWidget otherWindow;
        moveTheFocusAway(field.data(), toAnotherWindow, &otherWindow);
        // The view may close the edit only once events are processed, so this waits for it. The
        // name, the single step and the lists are checked after that.
        QTRY_VERIFY(!environmentList()->isEditingItem());
        QCOMPARE(world().getGroupName(birds), QStringLiteral("Songbirds"));
        QCOMPARE(history().stack()->count(), 1);
        verifyListsShowTheWorld();
    }

    void ctrlZWhileAGroupIsRenamedUndoesTheWorldsStep()
    {
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QVERIFY(editor->handleCommand(WorldEditorWindow::kNewGroup));
        QCOMPARE(world().getNumGroups(), 2);
        // Birds is row 0, so the new group is row 1. At this point the history has one step, the
        // new group; its name is still open for editing.
        const quint32 group = world().getIndGroupID(1);
        const QString givenName = world().getGroupName(group);
        QVERIFY(environmentList()->isEditingItem());
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(field);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Frogs"));
        // The name typed so far is taken as a step, and that step is undone: not the field's
        // own undo, which would leave the edit going.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!environmentList()->isEditingItem());
        QCOMPARE(world().getNumGroups(), 2);
        QCOMPARE(world().getGroupName(group), givenName);
        QVERIFY(history().canRedo());
        verifyListsShowTheWorld();
        history().redo();
        QCOMPARE(world().getGroupName(group), QStringLiteral("Frogs"));
    }

    // A world saved, then opened with the files of a loop sound and a grouped sound gone: both
    // are listed greyed, the tooltip saying where they were looked for; a missing sound is
    // removed and comes back, missing still, as any removal is undone.
    void missingSoundsAreListedAndRemovable()
    {
        FileRef folder;
        QCOMPARE(FileRef::fromPath(dir->path(), &folder), status::kOK);
        QCOMPARE(world().doSaveAs(folder, QStringLiteral("Rain.vellisca")).status, status::kOK);
        const QString package = dir->filePath(QStringLiteral("Rain.vellisca"));
        const QString windPath = package + QStringLiteral("/Loop Sounds/Wind.wav");
        const QString owlPath = package + QStringLiteral("/Environment Sounds/Owl.wav");
        QVERIFY(QFile::remove(windPath));
        QVERIFY(QFile::remove(owlPath));
        // Opened afresh: the world open now would not read its own package again.
        editor.reset();
        delete gCurrentWorld;
        gCurrentWorld = new World;
        editor = std::make_unique<WorldEditorWindow>(alerts);
        FileRef packageRef;
        QCOMPARE(FileRef::fromPath(package, &packageRef), status::kOK);
        QCOMPARE(world().loadFromPackage(packageRef), status::kOK);
        // Comes after the load, so that the world as read from the package, missing files
        // included, counts as the saved state that the undo below returns to.
        history().worldLoaded();
        open();

        QCOMPARE(world().getNumLoopSounds(), 2);
        // Bell, Lark and Owl: a sound whose file is gone still counts as an item of the world.
        QCOMPARE(world().getNumEnvironmentSounds(), 3);
        // Looks through one level only, the rows directly under the given parent, and returns an
        // invalid index when no row has the name. Owl.wav is therefore found only when Birds is
        // passed as the parent.
        const auto byName = [](SoundListModel* model, const QString& name, const QModelIndex& parent = QModelIndex()) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (model->data(index, Qt::DisplayRole).toString() == name)
                    return index;
            }
            return QModelIndex();
        };
        auto* loopModel = qobject_cast<SoundListModel*>(loopList()->model());
        auto* environmentModel = qobject_cast<SoundListModel*>(environmentList()->model());
        const QBrush grey = SoundListModel::missingSoundBrush();
        const QModelIndex wind = byName(loopModel, QStringLiteral("Wind.wav"));
        QVERIFY(wind.isValid());
        QCOMPARE(wind.data(Qt::ForegroundRole).value<QBrush>(), grey);
        QVERIFY2(wind.data(Qt::ToolTipRole).toString().contains(windPath), qPrintable(wind.data(Qt::ToolTipRole).toString()));
        // A sound whose file is present gives no foreground colour at all, which leaves the choice
        // to the view's palette.
        QVERIFY(!byName(loopModel, QStringLiteral("Rain.wav")).data(Qt::ForegroundRole).isValid());
        // The grouped sound stays inside its group.
        const QModelIndex birdsIndex = byName(environmentModel, QStringLiteral("Birds"));
        QVERIFY(birdsIndex.isValid());
        const QModelIndex owl = byName(environmentModel, QStringLiteral("Owl.wav"), birdsIndex);
        QVERIFY(owl.isValid());
        QCOMPARE(owl.data(Qt::ForegroundRole).value<QBrush>(), grey);
        QVERIFY(owl.data(Qt::ToolTipRole).toString().contains(owlPath));
        QVERIFY(!byName(environmentModel, QStringLiteral("Lark.wav"), birdsIndex).data(Qt::ForegroundRole).isValid());

        // Read before the removal, because the model index does not stay usable once the rows
        // change. After the undo the row is looked up anew for the same reason, and its ID is
        // taken from there.
        const quint32 windID = loopModel->itemID(wind);
        editor->showTab(WorldEditorWindow::LOOP_SOUNDS_TAB);
        select(loopList(), windID);
        editor->handleCommand(WorldEditorWindow::kRemoveLoopSounds);
        QCOMPARE(world().getNumLoopSounds(), 1);
        QVERIFY(world().getModified());
        history().undo();
        QCOMPARE(world().getNumLoopSounds(), 2);
        QVERIFY(!world().getModified());
        verifyListsShowTheWorld();
        const QModelIndex back = byName(loopModel, QStringLiteral("Wind.wav"));
        QCOMPARE(back.data(Qt::ForegroundRole).value<QBrush>(), grey);
        const auto missing = world().getMissingLoopSound(loopModel->itemID(back));
        QVERIFY(missing.has_value());
        // The path has to survive the removal and the undo even though there is no file to take it
        // from; Wind's volume of 0.5 has to come back with it.
        QCOMPARE(missing->lookedFor, windPath);
        QCOMPARE(world().getLoopSoundVolume(loopModel->itemID(back)), 0.5);

        // Removed for good, it is gone from the package too.
        history().redo();
        QCOMPARE(world().getNumLoopSounds(), 1);
        QCOMPARE(world().doSave().status, status::kOK);
        QCOMPARE(world().getNumLoopSounds(), 1);
        QVERIFY(!world().getMissingLoopSound(world().getIndLoopSoundID(0)));
        // Owl is missing too but was not removed, so the save has to keep it: Bell, Lark and Owl
        // are still three.
        QCOMPARE(world().getNumEnvironmentSounds(), 3);
    }

    void undoBackToTheSavedState()
    {
        open();
        QVERIFY(!world().getModified());
        editor->showTab(WorldEditorWindow::LOOP_SOUNDS_TAB);
        select(loopList(), loops[0]);
        slider("loopVolumeSlider")->setValue(30);
        select(environmentList(), bell);
        editor->handleCommand(WorldEditorWindow::kRemoveEnvironmentItems);
        // Taken with two steps in the history: Rain's volume at 0.3, then Bell removed. It is
        // compared at the end of the test with what the redos bring back.
        const QStringList atSave = describe(world());

        // A save reads the world back from its package: every item gets a new ID and its file
        // is the package's copy.
        FileRef folder;
        QCOMPARE(FileRef::fromPath(dir->path(), &folder), status::kOK);
        QCOMPARE(world().doSaveAs(folder, QStringLiteral("Rain.vellisca")).status, status::kOK);
        // Marks the present position as the saved one and keeps the earlier steps, unlike
        // worldLoaded(), which drops them. The editor is then refreshed, since its lists would
        // otherwise hold items from before the save.
        history().worldSaved();
        editor->startEditing();
        QVERIFY(!world().getModified());
        QVERIFY(history().canUndo());
        const QStringList savedPackage = describe(world());

        select(environmentList(), birds);
        editor->handleCommand(WorldEditorWindow::kRemoveEnvironmentItems);  // its files stay in the package
        QCOMPARE(world().getNumEnvironmentSounds(), 0);
        QVERIFY(world().getModified());
        history().undo();
        QCOMPARE(describe(world()), savedPackage);
        QVERIFY(!world().getModified());
        verifyListsShowTheWorld();

        // Before the save: modified again, with the user's own files.
        history().undo();
        QVERIFY(world().getModified());
        QCOMPARE(world().getNumEnvironmentSounds(), 3);
        QCOMPARE(world().getLoopSoundVolume(world().getIndLoopSoundID(0)), 0.3);
        // From the saved position, the first undo brings Bell back, making three sounds with Rain
        // at 0.3; the second puts Rain back to 1.0. Two redos lead to the saved position again,
        // and there the world counts as unmodified.
        history().undo();
        QCOMPARE(world().getLoopSoundVolume(world().getIndLoopSoundID(0)), 1.0);
        QVERIFY(world().getModified());
        history().redo();
        history().redo();
        QVERIFY(!world().getModified());
        // Leaves out the five lines about the world itself, from its name to its picture, and
        // compares the groups and sounds.
        QCOMPARE(describe(world()).mid(5), atSave.mid(5));
        verifyListsShowTheWorld();
    }

    void aGroupWithSoundsComesBackInThePlayback()
    {
        // Set up first so that it covers the whole playback; the test fails at the end if anything
        // was written to the error output while the group went and came back.
        worldtest::StderrCapture errors;
        open();
        world().start();
        // The tests count 15 ticks to a second, so the playback has run for two seconds when the
        // group is removed, and goes on for one more without it.
        playback->ticks(world(), 30);
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        select(environmentList(), birds);
        editor->handleCommand(WorldEditorWindow::kRemoveEnvironmentItems);
        QCOMPARE(world().getNumGroups(), 0);
        playback->ticks(world(), 15);

        history().undo();
        QCOMPARE(world().getNumGroups(), 1);
        const quint32 group = world().getIndGroupID(0);
        QCOMPARE(world().getGroupName(group), QStringLiteral("Birds"));
        QList<quint32> members;
        for (qint32 i = 0; i < world().getNumEnvironmentSounds(); ++i) {
            const quint32 id = world().getIndEnvironmentSoundID(i);
            if (world().getEnvironmentSoundGroupID(id) == group) {
                members.append(id);
                // makeWorld() gave the birds a maximum volume of their own but no intervals. The
                // 10 and 30 checked next are the group's, so they also show that the sounds are
                // tied to the group that came back.
                QCOMPARE(world().getEnvironmentSoundMaxVolume(id), 0.7);
                QCOMPARE(world().getEnvironmentSoundMinInterval(id), 10);
                QCOMPARE(world().getEnvironmentSoundMaxInterval(id), 30);
            }
        }
        QCOMPARE(members.size(), 2);
        // The group has its one play pending, as a group of a running playback has.
        int pending = 0;
        for (qint32 i = 0; i < world().getNumMovies(); ++i) {
            const MovieSlot& slot = world().getMovieSlot(i);
            if (members.contains(slot.itemID) && slot.scheduledTime > 0.0)
                ++pending;
        }
        QCOMPARE(pending, 1);
        // The list shows the group with its sounds, and the group is selected.
        QCOMPARE(environmentList()->selectedItemIDs(), QList<quint32>{group});
        verifyListsShowTheWorld();
        // Within its maximum interval, one of them plays.
        playback->ticks(world(), 31 * 15);
        QVERIFY2(errors.text().isEmpty(), qPrintable(errors.text()));
        world().stop();
    }

    // Items that come into the world's table while it plays, each by a step of the history or
    // an add: `step` brings them in and says which sounds to watch (current IDs). Birds and
    // Bell pause 3 to 6 s, Bell plays at 0.3 to 0.5.
    void aSoundBackInTheWorldPlaysWithinItsPause_data()
    {
        QTest::addColumn<Step>("step");
        // Makes a function that selects an item and removes it with the editor's command. With no
        // index it takes the ID field it is given; with an index it takes that entry of birdSounds
        // and ignores the field, so removed(&TestWorldUndo::birds, 0) removes Lark and not the
        // group. The ID is read when the function runs.
        const auto removed = [](quint32 TestWorldUndo::*item, int index = -1) {
            return [item, index](TestWorldUndo* t) {
                t->select(t->environmentList(), index < 0 ? t->*item : t->birdSounds[index]);
                t->editor->handleCommand(WorldEditorWindow::kRemoveEnvironmentItems);
            };
        };
        // The sounds in the world's group, or in none.
        const auto inTheGroup = [](TestWorldUndo* t) { return t->soundsOf(t->world().getIndGroupID(0)); };
        const auto alone = [](TestWorldUndo* t) { return t->soundsOf(0); };
        // Lets the edit play for 2 s, undoes it, waits 10 s and redoes it. The wait is longer than
        // the 6 s maximum pause, so a play time kept from before the undo would already have
        // passed when the sound returns, and the sound would start too soon.
        const auto redone = [](const std::function<void(TestWorldUndo*)>& edit, TestWorldUndo* t) {
            edit(t);
            t->playback->ticks(t->world(), 2 * 15);
            t->editor->handleCommand(command::kUndo);
            t->playback->ticks(t->world(), 10 * 15);
            t->editor->handleCommand(command::kRedo);
        };
        // Birds empty, with a new sound added into it.
        const auto addedIntoBirds = [](TestWorldUndo* t) {
            t->editor->addSoundFilesToList(t->environmentList(), {t->sound("Cricket.wav")}, t->birds);
        };
        // One step: a new lone sound with Bell's settings.
        const auto addedAlone = [](TestWorldUndo* t) {
            World& w = t->world();
            const quint32 frog = w.addEnvironmentSound(aliasOf(t->sound("Frog.wav")));
            w.setEnvironmentSoundMinInterval(frog, 3);
            w.setEnvironmentSoundMaxInterval(frog, 6);
            w.setEnvironmentSoundMinVolume(frog, 0.3);
            w.setEnvironmentSoundMaxVolume(frog, 0.5);
            t->recordDirectEdit();
        };
        // The helpers are captured by value because the row is run after this function has
        // returned and its local variables are gone.
        QTest::newRow("group removed, undone") << Step([removed, inTheGroup](TestWorldUndo* t) {
            removed(&TestWorldUndo::birds)(t);
            t->playback->ticks(t->world(), 10 * 15);
            t->editor->handleCommand(command::kUndo);
            return inTheGroup(t);
        });
        QTest::newRow("its one sound removed, undone") << Step([removed, inTheGroup](TestWorldUndo* t) {
            // Owl is taken out first as a step of its own, so the group has Lark alone. Removing
            // Lark and undoing that puts a sound into a group that was empty in the meantime.
            t->world().removeEnvironmentSound(t->birdSounds[1]);
            t->recordDirectEdit();
            removed(&TestWorldUndo::birds, 0)(t);
            t->playback->ticks(t->world(), 10 * 15);
            t->editor->handleCommand(command::kUndo);
            return inTheGroup(t);
        });
        QTest::newRow("lone sound removed, undone") << Step([removed, alone](TestWorldUndo* t) {
            removed(&TestWorldUndo::bell)(t);
            t->playback->ticks(t->world(), 10 * 15);
            t->editor->handleCommand(command::kUndo);
            return alone(t);
        });
        QTest::newRow("added into an empty group, redone") << Step([redone, addedIntoBirds, inTheGroup](TestWorldUndo* t) {
            t->emptyBirds();
            redone(addedIntoBirds, t);
            return inTheGroup(t);
        });
        QTest::newRow("added alone, redone") << Step([redone, addedAlone, alone](TestWorldUndo* t) {
            // With Bell gone, the new sound is the one sound outside the group, so the list of
            // lone sounds holds just the one to watch.
            t->world().removeEnvironmentSound(t->bell);
            t->recordDirectEdit();
            redone(addedAlone, t);
            return alone(t);
        });
        QTest::newRow("added into an empty group") << Step([addedIntoBirds, inTheGroup](TestWorldUndo* t) {
            t->emptyBirds();
            addedIntoBirds(t);
            return inTheGroup(t);
        });
    }
    void aSoundBackInTheWorldPlaysWithinItsPause()
    {
        QFETCH(Step, step);
        World& w = world();
        w.setGroupMinInterval(birds, 3);
        w.setGroupMaxInterval(birds, 6);
        w.setEnvironmentSoundMinInterval(bell, 3);
        w.setEnvironmentSoundMaxInterval(bell, 6);
        w.setEnvironmentSoundMinVolume(bell, 0.3);
        w.setEnvironmentSoundMaxVolume(bell, 0.5);
        // The changed settings become part of the loaded state, so they are not a step that an
        // undo in the row could take back. This happens before the editor opens and the playback
        // starts.
        w.setModified(false);
        history().worldLoaded();
        worldtest::StderrCapture errors;
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        w.start();
        // One second of playing before the step, so that the items come into a playback already
        // under way and not into one that is starting.
        playback->ticks(w, 15);

        const QList<quint32> watched = step(this);
        QVERIFY(!watched.isEmpty());
        // Read right after the step, so the pause is measured from the moment the sound came in,
        // not from any wait inside the step.
        const double back = playback->now();
        // Its first play, as the output begins it.
        double firstPlay = -1.0;
        double volume = -1.0;
        quint32 played = 0;
        // Goes tick by tick and stops at the first watched sound that has begun. The limit of 45 s
        // is far beyond the 6 s allowed, so a late play is reported with its time. If none comes,
        // firstPlay stays at -1, which is outside the allowed range as well.
        for (int tick = 0; tick < 45 * 15 && firstPlay < 0.0; ++tick) {
            playback->ticks(w, 1);
            for (qint32 i = 0; i < w.getNumMovies(); ++i) {
                const MovieSlot& slot = w.getMovieSlot(i);
                if (watched.contains(slot.itemID) && slot.movie->startFrame() >= 0) {
                    // The time comes from the frame at which the output began the sound, which is
                    // finer than the tick that noticed it. It is then made relative to the return
                    // of the sound.
                    firstPlay = eventTimeAtFrame(slot.movie->startFrame()) - back;
                    volume = slot.volume;
                    played = slot.itemID;
                }
            }
        }
        qInfo("first play %.3f s after the sound came back", firstPlay);
        QCOMPARE(w.getEnvironmentSoundMinInterval(played), 3);
        QCOMPARE(w.getEnvironmentSoundMaxInterval(played), 6);
        QVERIFY2(firstPlay >= 3.0 - 1e-6 && firstPlay <= 6.0 + 1e-6, qPrintable(QString::number(firstPlay)));
        // At a volume drawn from its own range, not from a new sound's.
        const double low = std::min(w.getEnvironmentSoundMinVolume(played), w.getEnvironmentSoundMaxVolume(played));
        const double high = std::max(w.getEnvironmentSoundMinVolume(played), w.getEnvironmentSoundMaxVolume(played));
        QVERIFY2(volume >= low - 1e-9 && volume <= high + 1e-9, qPrintable(QString::number(volume)));
        QVERIFY2(errors.text().isEmpty(), qPrintable(errors.text()));
        w.stop();
    }

    void loadingClearsTheHistory()
    {
        open();
        slider("crossFadeSlider")->setValue(9);
        QVERIFY(history().canUndo());
        // Resetting the world and telling the history are two calls, in this order: the history
        // takes the world as it is then as its new, unmodified start. The cross-fade step recorded
        // before belongs to the old world and must not be undoable in the new one.
        world().resetToInitialState();
        history().worldLoaded();
        QVERIFY(!history().canUndo());
        QVERIFY(!world().getModified());
        QVERIFY(!editor->handleCommand(command::kUndo));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWorldUndo)
#include "tst_worldundo.moc"
