/*
 * Drives the world editor as a user does, by keys, clicks, drags and file dialogs, and compares
 * what the controls show with what the World holds, and in one test with the samples it plays.
 * EditorFixture is set up and torn down around each test and supplies the world, the editor and
 * records of alerts and beeps. A test usually fills the world first and then calls open(), because
 * showing the editor is what fills its lists. Controls are looked up by a four-character code and
 * a number. Typed changes reach the world at once, but some controls follow later, hence the
 * polling checks.
 */
#include "EditorFixture.h"

#include "platform/FileRef.h"
#include "platform/ImageLoading.h"
#include "platform/LocalizedStrings.h"
#include "ui/editor/ContentTypeFileFilter.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/info/InfoImageView.h"
#include "ui/Globals.h"
#include "ui/HelpPages.h"
#include "ui/help/HelpWindow.h"
#include "ui/editor/PictureWell.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundListModel.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/SoundPreview.h"
#include "ui/TextChangeNotifier.h"
#include "ui/editor/WorldEditorWindow.h"
#include "world/SoundPreviewControl.h"
#include "world/World.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QBuffer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QComboBox>
#include <QScopeGuard>
#include <QStyle>
#include <QTextBrowser>
#include <QTreeView>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <memory>

using worldtest::aliasOf;

namespace {

// Builds the data of a file drag. A string containing "://" becomes a URL as it stands, so a test
// can mix in a web address; anything else is taken as a local path. The caller owns the result: it
// goes either to dropOn, which takes it over, or into a unique_ptr.
QMimeData* fileDrag(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Sends a whole drag, from entering to the drop, at a point of a widget; takes the data. True
// when the drop was accepted.
bool dropOn(QWidget* target, const QPoint& point, QMimeData* dragData)
{
    // Deletes the data on whichever return is taken, so callers can pass a freshly made object and
    // forget it.
    const std::unique_ptr<QMimeData> owner(dragData);
    QMimeData* const data = dragData;
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the drag on entering gets neither moves nor the drop, just as in a
    // real drag, so the function stops here.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) {
        // The target accepted the entering and may have marked itself as a drop target. The leave
        // event gives it the chance to undo that when the drag ends without a drop.
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return false;
    }
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A double-click as the window system delivers one: press, release, double-click, release.
void doubleClick(QAbstractItemView* list, const QPoint& point)
{
    // Item views receive their mouse events in the viewport, so both the events and the point are
    // in its coordinates, and the global position is worked out from them.
    QWidget* viewport = list->viewport();
    const QPointF global = viewport->mapToGlobal(QPointF(point));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // buttons() tells what is held down after the event. On a release the left button is
        // already up, so the set is empty although button() still names the left one.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(point), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

// Root mean square of the samples from `from` up to but not including `to`. The indices count
// single samples, not stereo frames. An empty range gives 0.0 instead of a division by zero.
double rms(const QVector<float>& samples, qsizetype from, qsizetype to)
{
    double sum = 0.0;
    for (qsizetype i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

}  // namespace

// QTest runs the private slots as tests. The helpers therefore stand in plain private sections,
// where they are not taken for tests.
class TestWorldEditor final : public QObject, private EditorFixture {
    Q_OBJECT

private:
    // The names of one level in row order: the top level by default, or the children of a group
    // when its index is given. It asks the model and not the view, so the children of a closed
    // group are found too.
    QStringList shownNames(SoundListView* list, const QModelIndex& parent = QModelIndex())
    {
        QStringList names;
        for (int r = 0; r < list->model()->rowCount(parent); ++r)
            names.append(list->model()->index(r, 0, parent).data().toString());
        return names;
    }
    QStringList selectedNames(SoundListView* list)
    {
        QStringList names;
        for (quint32 id : list->selectedItemIDs())
            names.append(list->soundModel()->indexOfItem(id).data().toString());
        return names;
    }
    // The middle of an item's row in viewport coordinates, ready for doubleClick and dropOn. The
    // row must be on show: an item inside a closed group has no rectangle to aim at.
    QPoint centreOf(SoundListView* list, quint32 id)
    {
        return list->visualRect(list->soundModel()->indexOfItem(id)).center();
    }
    // A point four pixels above the lower edge of the viewport. With few rows that is empty space,
    // and a drop there means the top level, that is, no group.
    QPoint belowTheItems(SoundListView* list)
    {
        return QPoint(list->viewport()->width() / 2, list->viewport()->height() - 4);
    }
    void type(QWidget* target, const QString& text) { typingtest::typeKeys(target, text); }
    // The alerts the editor showed since the last look are one refusal, modal to the editor;
    // `text` gets its words.
    bool tookOneRefusal(QString* text = nullptr)
    {
        // The exchange empties the recorder, so the call has a side effect: a second call sees
        // only alerts raised since. The result is true for exactly one alert, and only if it is a
        // refusal that belongs to the editor's window.
        const QList<Alert> shown = std::exchange(alerts.alerts, {});
        if (shown.size() != 1 || shown[0].kind != Alert::Kind::Refusal || shown[0].window != editor->widget())
            return false;
        if (text)
            *text = shown[0].message;
        return true;
    }

private slots:
    void initTestCase() { setUpTestCase(); }
    void init() { setUp(); }
    void cleanup()
    {
        // The help test points this at a window on its own stack, which no longer exists when
        // cleanup runs. It is cleared before the fixture takes the editor down.
        gHelpWindow = nullptr;
        tearDown();
    }

    void fillingFromAWorld()
    {
        const QList<quint32> loops = addLoopSounds({"Waves.wav", "Rain.wav", "Brook.wav"});
        const quint32 birds = world().addGroup(QStringLiteral("Birds"));
        const quint32 frogs = world().addGroup(QStringLiteral("Frogs"));
        addEnvironmentSounds({"Lark.wav", "Owl.wav"}, birds);
        addEnvironmentSounds({"Croak.wav"}, frogs);
        const quint32 lone = addEnvironmentSounds({"Bell.wav"}).first();
        open();

        // The rows are sorted by name, but the selection follows the order of the world: Waves.wav
        // was added first and is selected although it stands in the last row.
        QCOMPARE(shownNames(loopList()), (QStringList{"Brook.wav", "Rain.wav", "Waves.wav"}));
        QCOMPARE(loopList()->selectedItemIDs(), QList<quint32>{loops.first()});  // the World's first
        QVERIFY(control<QPushButton>("WET1", 5)->isEnabled());
        QVERIFY(control<QGroupBox>("WET1", 6)->isEnabled());

        QCOMPARE(shownNames(environmentList()), (QStringList{"Bell.wav", "Birds", "Frogs"}));
        for (quint32 group : {birds, frogs})
            QVERIFY(!environmentList()->isExpanded(environmentItemsIndex(group)));
        QCOMPARE(shownNames(environmentList(), environmentItemsIndex(birds)), (QStringList{"Lark.wav", "Owl.wav"}));
        // The World's first environment sound is in Birds, shown closed: the group stands for it.
        QCOMPARE(environmentList()->selectedItemIDs(), QList<quint32>{birds});
        QVERIFY(control<QPushButton>("WET2", 5)->isEnabled());

        // A world whose first environment sound is in no group selects that sound.
        world().removeGroup(birds);
        // Removing a group in the world takes its sounds along, which leaves Bell.wav as the first
        // environment sound. These removals went past the editor, so startEditing has to fill the
        // lists again before they show it.
        world().removeGroup(frogs);
        editor->startEditing();
        QCOMPARE(environmentList()->selectedItemIDs(), QList<quint32>{lone});

        // Hiding empties the lists and leaves the world playing.
        editor->hide();
        QCOMPARE(loopList()->model()->rowCount(), 0);
        QCOMPARE(environmentList()->model()->rowCount(), 0);
        QVERIFY(world().isPlaying());
    }

    void aWorldWithoutSounds()
    {
        open();
        // Lets queued events and zero timers run first, so that a change to the world made just
        // after the showing would be caught as well.
        QCoreApplication::processEvents();
        QVERIFY(!world().getModified());  // showing a world changes nothing in it
        QCOMPARE(loopList()->model()->rowCount(), 0);
        QVERIFY(!control<QPushButton>("WET1", 5)->isEnabled());
        QVERIFY(!control<QGroupBox>("WET1", 6)->isEnabled());
        QVERIFY(!control<QPushButton>("WET2", 5)->isEnabled());
        QVERIFY(!control<QGroupBox>("WET2", 7)->isEnabled());
        QVERIFY(!control<QGroupBox>("WET2", 16)->isEnabled());
        // With nothing selected the fields are empty rather than 0, since 0 would be a valid
        // pause. The loop volume slider has no empty state and rests at 100.
        QCOMPARE(field("WET2", 19)->text(), QString());
        QCOMPARE(field("WET2", 23)->text(), QString());
        QCOMPARE(slider("WET1", 8)->value(), 100);
    }

    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("shown");
        // Runs of digits compare as numbers: character by character "10" would come before "2",
        // since '1' is less than '2'. The lower-case "track" is sorted among the others as if it
        // were written the same.
        QTest::newRow("digits by value, case-insensitive")
            << QStringList{"Track 2.wav", "track 10.wav", "Track 1.wav"}
            << QStringList{"Track 1.wav", "Track 2.wav", "track 10.wav"};
        QTest::newRow("birds") << QStringList{"birds 10.wav", "Birds 2.wav", "Ants.wav"}
                               << QStringList{"Ants.wav", "Birds 2.wav", "birds 10.wav"};
        // "010" counts as 10 and so follows 9. "a 100" stays first in spite of its larger number,
        // because the letter before it is compared earlier.
        QTest::newRow("leading zeros") << QStringList{"b 010.wav", "b 9.wav", "a 100.wav"}
                                       << QStringList{"a 100.wav", "b 9.wav", "b 010.wav"};
    }
    void sortOrder()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, shown);
        // The same files go into both lists, since both have to use the same order.
        addLoopSounds(files);
        addEnvironmentSounds(files);
        open();
        QCOMPARE(shownNames(loopList()), shown);
        QCOMPARE(shownNames(environmentList()), shown);
    }

    void equalNamesKeepTheOrderOfTheirIDs()
    {
        // Three files of the same name in different folders compare as equal by name. The ID,
        // which grows with each addition here, then decides, so the rows do not change places from
        // one filling to the next.
        const quint32 first = world().addLoopSound(aliasOf(sound("one/Same.wav")));
        const quint32 second = world().addLoopSound(aliasOf(sound("two/Same.wav")));
        const quint32 third = world().addLoopSound(aliasOf(sound("three/Same.wav")));
        QVERIFY(first && second && third);
        open();
        SoundListModel* model = loopList()->soundModel();
        QCOMPARE(model->itemID(model->index(0, 0)), first);
        QCOMPARE(model->itemID(model->index(1, 0)), second);
        QCOMPARE(model->itemID(model->index(2, 0)), third);
        QVERIFY(model->itemSortsBefore(first, third));
        QVERIFY(!model->itemSortsBefore(third, first));
        // An item does not sort before itself. Sorting algorithms rely on such a strict order and
        // may misbehave without it.
        QVERIFY(!model->itemSortsBefore(first, first));
    }

    void compareItemNames_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("case") << "rain" << "Rain" << 0;
        QTest::newRow("2 < 10") << "Birds 2" << "birds 10" << -1;
        QTest::newRow("prefix") << "Bird" << "Birds" << -1;
        QTest::newRow("digit run at the end") << "x9" << "x10" << -1;
        // The numbers are equal here, so the comparison has to go on behind them and finds 'b'
        // after 'a'.
        QTest::newRow("letters after equal numbers") << "7b" << "7a" << 1;
        QTest::newRow("empty") << "" << "a" << -1;
        // Both numbers are too large for 64 bits, so converting them to integers would not do. The
        // first has 21 digits and the second 20, which makes the first the larger one although it
        // begins with a 1.
        QTest::newRow("huge numbers") << "n 123456789012345678901" << "n 99999999999999999999" << 1;
    }
    void compareItemNames()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // The leading :: picks the free function. Without it the name would mean this test slot,
        // which takes no arguments.
        const int result = ::compareItemNames(a, b);
        // Only the sign of the result is promised, so it is brought down to -1, 0 or 1 before it
        // is compared. The swapped call below must give the opposite sign, and 0 must stay 0.
        QCOMPARE(result < 0 ? -1 : result > 0 ? 1 : 0, order);
        const int reverse = ::compareItemNames(b, a);
        QCOMPARE(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -order);
    }

    void renamingAGroupResortsWhenTheEditEnds()
    {
        const quint32 alpha = world().addGroup(QStringLiteral("Alpha"));
        world().addGroup(QStringLiteral("Beta"));
        world().addGroup(QStringLiteral("Gamma"));
        open();
        // The list has to be on show before its rows have places that can be clicked.
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QCOMPARE(shownNames(environmentList()), (QStringList{"Alpha", "Beta", "Gamma"}));

        // Double-clicking a group starts editing its name.
        const QPoint at = centreOf(environmentList(), alpha);
        doubleClick(environmentList(), at);
        QTRY_VERIFY(environmentList()->isEditingItem());
        // The name field is created by the view when editing starts and has no name to look it up
        // by, so it is found as the widget that has the focus.
        auto* editorField = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editorField);
        editorField->selectAll();
        QTest::keyClicks(editorField, QStringLiteral("Zeta"));
        // The order is left alone while the name is being typed; otherwise the row would move away
        // under the open field after the first letters.
        QCOMPARE(shownNames(environmentList()), (QStringList{"Alpha", "Beta", "Gamma"}));  // still editing

        // A click outside the list ends the edit, keeps the name and sorts, also on a control
        // that takes no focus.
        auto* label = editor->widget()->findChild<QLabel*>(QStringLiteral("environmentListHint"));
        QVERIFY(label && label->focusPolicy() == Qt::NoFocus);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(!environmentList()->isEditingItem());
        QCOMPARE(world().getGroupName(alpha), QStringLiteral("Zeta"));
        QCOMPARE(shownNames(environmentList()), (QStringList{"Beta", "Gamma", "Zeta"}));
        // The selection belongs to the item and not to the row: Alpha was in row 0 and, as Zeta,
        // is still selected in row 2.
        QCOMPARE(environmentList()->selectedItemIDs(), QList<quint32>{alpha});

        // Return ends it too.
        environmentList()->editItemName(alpha);
        QVERIFY(environmentList()->isEditingItem());
        editorField = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editorField);
        editorField->selectAll();
        QTest::keyClicks(editorField, QStringLiteral("Aardvark"));
        QTest::keyClick(editorField, Qt::Key_Return);
        QTRY_VERIFY(!environmentList()->isEditingItem());
        QCOMPARE(shownNames(environmentList()), (QStringList{"Aardvark", "Beta", "Gamma"}));
    }

    void newGroupStartsEditingItsName()
    {
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        // One command does three things that are checked in turn: it adds the group, selects it
        // alone and opens its name for editing, so the user can type at once.
        QVERIFY(editor->handleCommand(WorldEditorWindow::kNewGroup));
        QCOMPARE(world().getNumGroups(), 1);
        const quint32 group = world().getIndGroupID(0);
        QCOMPARE(environmentList()->selectedItemIDs(), QList<quint32>{group});
        QVERIFY(environmentList()->isEditingItem());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!environmentList()->isEditingItem());

        // Fills the table directly in the world, past the editor, up to the limit of 50. The next
        // New Group command then meets a full table and has to refuse with a message.
        while (world().getNumGroups() < World::MAX_GROUPS)
            world().addGroup(QString());
        QVERIFY(editor->handleCommand(WorldEditorWindow::kNewGroup));  // handled, though refused
        QCOMPARE(world().getNumGroups(), World::MAX_GROUPS);
        QString message;
        QVERIFY(tookOneRefusal(&message));
        QVERIFY2(message.contains(QLatin1String("50 groups")), qPrintable(message));
    }

    void dropsOntoTheEnvironmentList()
    {
        const quint32 birds = world().addGroup(QStringLiteral("Birds"));
        const quint32 frogs = world().addGroup(QStringLiteral("Frogs"));
        const quint32 lark = addEnvironmentSounds({"Lark.wav"}, birds).first();
        const quint32 bell = addEnvironmentSounds({"Bell.wav"}).first();
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        SoundListView* list = environmentList();
        SoundListModel* model = list->soundModel();

        // Onto a sound: the list refuses it as a target.
        std::unique_ptr<QMimeData> drag(fileDrag({sound("Owl.wav")}));
        // Row -1 with a valid parent is Qt's way of saying "onto this item". The model is asked
        // directly because the view turns a drop over a sound's row into one beside it, as the end
        // of this test shows, and would not produce this case.
        QVERIFY(!model->canDropMimeData(drag.get(), Qt::CopyAction, -1, 0, model->indexOfItem(bell)));
        QVERIFY(!model->dropMimeData(drag.get(), Qt::CopyAction, -1, 0, model->indexOfItem(bell)));
        QCOMPARE(world().getNumEnvironmentSounds(), 2);

        // Onto a group: into the group, only the first added selected.
        QVERIFY(dropOn(list->viewport(), centreOf(list, frogs),
                       fileDrag({sound("Croak 1.wav"), sound("Croak 2.wav"), sound("Croak 3.wav")})));
        QCOMPARE(world().getNumEnvironmentSounds(), 5);
        // New sounds are appended in the world's order. Lark.wav and Bell.wav hold places 0 and 1,
        // so the three dropped files are found at 2, 3 and 4.
        const quint32 croak1 = world().getIndEnvironmentSoundID(2);
        for (qint32 i = 2; i < 5; ++i)
            QCOMPARE(world().getEnvironmentSoundGroupID(world().getIndEnvironmentSoundID(i)), frogs);
        QCOMPARE(shownNames(list, model->indexOfItem(frogs)), (QStringList{"Croak 1.wav", "Croak 2.wav", "Croak 3.wav"}));
        QCOMPARE(list->selectedItemIDs(), QList<quint32>{croak1});
        QVERIFY(list->isExpanded(model->indexOfItem(frogs)));

        // Onto the top level: into no group.
        list->collapseAll();
        QVERIFY(dropOn(list->viewport(), belowTheItems(list), fileDrag({sound("Wind.wav")})));
        const quint32 wind = world().getIndEnvironmentSoundID(5);
        QCOMPARE(world().getEnvironmentSoundGroupID(wind), 0u);
        QCOMPARE(model->containerOf(wind), 0u);
        QCOMPARE(shownNames(list), (QStringList{"Bell.wav", "Birds", "Frogs", "Wind.wav"}));

        // A file that is already an environment sound is moved, never added twice.
        QVERIFY(dropOn(list->viewport(), centreOf(list, frogs), fileDrag({sound("Lark.wav")})));
        // The count stays at 6 while Lark.wav changes groups: Birds goes from one child to none
        // and Frogs from three to four. World and model are both checked, since each keeps its own
        // idea of the grouping.
        QCOMPARE(world().getNumEnvironmentSounds(), 6);
        QCOMPARE(world().getEnvironmentSoundGroupID(lark), frogs);
        QCOMPARE(model->containerOf(lark), frogs);
        QCOMPARE(model->rowCount(model->indexOfItem(birds)), 0);
        QCOMPARE(model->rowCount(model->indexOfItem(frogs)), 4);

        // Dragging sounds out of the list onto the top level takes them out of their group.
        std::unique_ptr<QMimeData> ours(model->mimeData({model->indexOfItem(lark)}));
        QVERIFY(ours);
        QVERIFY(!ours->hasUrls());  // no other program takes our files
        QVERIFY(dropOn(list->viewport(), belowTheItems(list), ours.release()));
        QCOMPARE(world().getEnvironmentSoundGroupID(lark), 0u);
        QCOMPARE(model->containerOf(lark), 0u);
        QCOMPARE(world().getNumEnvironmentSounds(), 6);

        // Over a sound's row the drop goes beside it, into that sound's group: a sound is never
        // the target.
        list->selectOnly(croak1);
        QVERIFY(dropOn(list->viewport(), centreOf(list, croak1), fileDrag({sound("Croak 4.wav")})));
        QCOMPARE(world().getNumEnvironmentSounds(), 7);
        QCOMPARE(world().getEnvironmentSoundGroupID(world().getIndEnvironmentSoundID(6)), frogs);
        QVERIFY(alerts.alerts.isEmpty());
    }

    void dragsThatAreRefused()
    {
        addEnvironmentSounds({"Bell.wav"});
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        SoundListView* list = environmentList();

        // The first item is not a file: the whole drag is refused.
        QVERIFY(!dropOn(list->viewport(), belowTheItems(list),
                        fileDrag({QStringLiteral("https://example.org/a.wav"), sound("Owl.wav")})));
        // dropOn takes the data over and deletes it, so no owner is needed here.
        auto* text = new QMimeData;
        text->setText(QStringLiteral("just words"));
        QVERIFY(!dropOn(list->viewport(), belowTheItems(list), text));
        QCOMPARE(world().getNumEnvironmentSounds(), 1);

        // Files that are not sounds are named in one message with their reason; sounds beside
        // them are added.
        QVERIFY(dropOn(list->viewport(), belowTheItems(list),
                       fileDrag({textFile("notes.txt"), sound("Owl.wav"), picture("sky.png", {8, 8}, Qt::blue)})));
        QCOMPARE(world().getNumEnvironmentSounds(), 2);
        QString message;
        // Nothing has emptied the recorder since the start of the test, so finding exactly one
        // alert also proves that the two drags refused above raised none. A refused drag is
        // silent; a drop with unsuitable files is explained.
        QVERIFY(tookOneRefusal(&message));
        QVERIFY2(message.contains(QLatin1String("notes.txt: it is not a sound file")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("sky.png: it is not a sound file")), qPrintable(message));
        QVERIFY(!message.contains(QLatin1String("Owl")));
    }

    void aFullTableAddsWhatFitsAndSaysSo()
    {
        QStringList names;
        // 48 sounds leave two free places. Of the five files dropped below New 1 takes the first,
        // Loop 3 is there already and uses none, and New 2 takes the second. New 3 and New 4 find
        // the table full, and the one message names all three files that were left out.
        for (int i = 0; i < World::MAX_LOOP_SOUNDS - 2; ++i)
            names.append(QStringLiteral("Loop %1.wav").arg(i));
        addLoopSounds(names);
        open();
        QVERIFY(dropOn(loopList()->viewport(), belowTheItems(loopList()),
                       fileDrag({sound("New 1.wav"), sound("Loop 3.wav"), sound("New 2.wav"), sound("New 3.wav"),
                                 sound("New 4.wav")})));
        QCOMPARE(world().getNumLoopSounds(), World::MAX_LOOP_SOUNDS);
        QCOMPARE(loopList()->model()->rowCount(), World::MAX_LOOP_SOUNDS);
        QString message;
        QVERIFY(tookOneRefusal(&message));
        QVERIFY2(message.contains(QLatin1String("Loop 3.wav: it is already one of the loop sounds")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("New 3.wav: a world holds at most 50 loop sounds")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("New 4.wav: a world holds at most 50 loop sounds")), qPrintable(message));
        QVERIFY(!message.contains(QLatin1String("New 1")));
    }

    void theLoopListTakesEnvironmentSounds()
    {
        const quint32 birds = world().addGroup(QStringLiteral("Birds"));
        const QList<quint32> sounds = addEnvironmentSounds({"Lark.wav", "Owl.wav"}, birds);
        open();
        SoundListModel* environment = environmentList()->soundModel();
        // A drag of environment sounds carries the list's own data and no file URLs, yet the loop
        // list understands it and adds the same files as loop sounds. The environment sounds are
        // not moved by this.
        QMimeData* drag = environment->mimeData({environment->indexOfItem(sounds[0]), environment->indexOfItem(sounds[1])});
        QVERIFY(drag);
        QVERIFY(dropOn(loopList()->viewport(), belowTheItems(loopList()), drag));
        QCOMPARE(world().getNumLoopSounds(), 2);
        QCOMPARE(shownNames(loopList()), (QStringList{"Lark.wav", "Owl.wav"}));
        // Of several added sounds only the first is selected, in the order in which the world
        // received them.
        QCOMPARE(loopList()->selectedItemIDs(), QList<quint32>{world().getIndLoopSoundID(0)});
        // The environment sounds stay where they were.
        QCOMPARE(world().getNumEnvironmentSounds(), 2);
        QCOMPARE(world().getEnvironmentSoundGroupID(sounds[0]), birds);
        QCOMPARE(environment->containerOf(sounds[1]), birds);

        // Loop sounds and groups do not leave their list.
        SoundListModel* loops = loopList()->soundModel();
        // A null result tells the view that there is nothing to drag, so Qt does not start a drag
        // at all.
        QCOMPARE(loops->mimeData({loops->index(0, 0)}), nullptr);
        QCOMPARE(environment->mimeData({environment->indexOfItem(birds)}), nullptr);
    }

    void removalSelectsANeighbour_data()
    {
        QTest::addColumn<QList<int>>("removedRows");
        QTest::addColumn<QStringList>("selectedAfter");
        // The rows are a to e. After a removal the selection goes to the row that moves up into
        // the gap: without b and c that is d. When nothing is left below, as without c, d and e,
        // it goes to the last row above, b.
        QTest::newRow("bottom three of five") << QList<int>{2, 3, 4} << QStringList{"b.wav"};
        QTest::newRow("rows 1 and 2 of five") << QList<int>{1, 2} << QStringList{"d.wav"};
        QTest::newRow("the first") << QList<int>{0} << QStringList{"b.wav"};
        QTest::newRow("the last") << QList<int>{4} << QStringList{"d.wav"};
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << QStringList{};
    }
    void removalSelectsANeighbour()
    {
        QFETCH(QList<int>, removedRows);
        QFETCH(QStringList, selectedAfter);
        // Added out of order on purpose: the row numbers of the data refer to the sorted list, so
        // a removal that used them as positions in the world would take the wrong sounds.
        addLoopSounds({"c.wav", "a.wav", "e.wav", "b.wav", "d.wav"});
        open();
        SoundListView* list = loopList();
        // open() has already selected a sound, which would otherwise be removed along with the
        // rows of the test.
        list->selectionModel()->clearSelection();
        QStringList removedNames;
        for (int row : removedRows) {
            // The name is read now because the index is no longer valid once the rows have gone.
            const QModelIndex index = list->model()->index(row, 0);
            removedNames.append(index.data().toString());
            list->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QVERIFY(editor->handleCommand(WorldEditorWindow::kRemoveLoopSounds));
        QCOMPARE(world().getNumLoopSounds(), 5 - int(removedRows.size()));
        for (const QString& name : removedNames)
            QVERIFY(!shownNames(list).contains(name));
        QCOMPARE(selectedNames(list), selectedAfter);
        // The button at this place is enabled only while something is selected, so it goes dark
        // when the last sound has been removed.
        QCOMPARE(control<QPushButton>("WET1", 5)->isEnabled(), !selectedAfter.isEmpty());
    }

    void removingAGroupWithOneOfItsSounds()
    {
        const quint32 birds = world().addGroup(QStringLiteral("Birds"));
        const QList<quint32> sounds = addEnvironmentSounds({"Lark.wav", "Owl.wav"}, birds);
        const quint32 bell = addEnvironmentSounds({"Bell.wav"}).first();
        open();
        SoundListView* list = environmentList();
        list->expandAll();
        list->selectionModel()->clearSelection();
        // Selects the group together with one of its own sounds. Removing Birds already takes
        // Owl.wav along, so the editor must cope with a selected item that disappears before its
        // turn.
        for (quint32 id : {birds, sounds[1]})
            list->selectionModel()->select(list->soundModel()->indexOfItem(id),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(QTest::qWaitForWindowActive(editor->widget()));
        // The key is meant for the list, so the window has to be active and the list has to hold
        // the focus, as they would for a user.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);  // the Remove button's command
        QCOMPARE(world().getNumGroups(), 0);
        QCOMPARE(world().getNumEnvironmentSounds(), 1);
        QCOMPARE(shownNames(list), QStringList{"Bell.wav"});
        // The group's children that were shown went with it; the row below is Bell's.
        QCOMPARE(list->selectedItemIDs(), QList<quint32>{bell});
    }

    void typingTheMinimumPastTheMaximum()
    {
        const quint32 bell = addEnvironmentSounds({"Bell.wav"}).first();
        world().setEnvironmentSoundMaxInterval(bell, 120);
        world().setEnvironmentSoundMinInterval(bell, 20);
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QCOMPARE(editor->getSelectedEnvironmentSoundID(), bell);
        QCOMPARE(field("WET2", 19)->text(), QStringLiteral("20"));
        QCOMPARE(field("WET2", 23)->text(), QStringLiteral("120"));

        QLineEdit* minimum = field("WET2", 19);
        minimum->setFocus();
        minimum->selectAll();
        // Typed over the old 20, the keys give 1, then 15, then 150, and the world follows each of
        // them. Only 150 passes the maximum of 120 and takes it along.
        type(minimum, QStringLiteral("1"));
        QCOMPARE(world().getEnvironmentSoundMinInterval(bell), 1);
        type(minimum, QStringLiteral("5"));
        QCOMPARE(world().getEnvironmentSoundMinInterval(bell), 15);
        QCOMPARE(world().getEnvironmentSoundMaxInterval(bell), 120);
        type(minimum, QStringLiteral("0"));
        QCOMPARE(world().getEnvironmentSoundMinInterval(bell), 150);
        QCOMPARE(world().getEnvironmentSoundMaxInterval(bell), 150);
        // The partner catches up half a second after the last keystroke, not at once.
        QCOMPARE(field("WET2", 23)->text(), QStringLiteral("120"));
        // At this moment the world already holds 150 as the maximum while its slider and field
        // still show 120. The minimum's own field is left as typed, since rewriting it would
        // disturb the user's editing.
        QCOMPARE(slider("WET2", 22)->exactValue(), 120);
        QCOMPARE(minimum->text(), QStringLiteral("150"));
        // The two seconds are a limit and not a wait: the check polls and goes on as soon as the
        // field has caught up.
        QTRY_COMPARE_WITH_TIMEOUT(field("WET2", 23)->text(), QStringLiteral("150"), 2000);
        QCOMPARE(slider("WET2", 22)->exactValue(), 150);
        QCOMPARE(slider("WET2", 22)->value(), 150);
        QCOMPARE(slider("WET2", 18)->value(), 150);
    }

    void typingTheMaximumBelowTheMinimum()
    {
        const quint32 birds = world().addGroup(QStringLiteral("Birds"));
        world().setGroupMaxInterval(birds, 60);
        world().setGroupMinInterval(birds, 20);
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QCOMPARE(editor->getSelectedEnvironmentGroupID(), birds);
        // The mirror image of the test before, and on a group: a maximum of 5 lies below the
        // minimum of 20, so the minimum is pulled down to 5. The world has both values at once,
        // while the field of the minimum still reads 20 until the delay has passed.
        replaceText(field("WET2", 23), QStringLiteral("5"));
        QCOMPARE(world().getGroupMinInterval(birds), 5);
        QCOMPARE(world().getGroupMaxInterval(birds), 5);
        QCOMPARE(field("WET2", 19)->text(), QStringLiteral("20"));
        QTRY_COMPARE_WITH_TIMEOUT(field("WET2", 19)->text(), QStringLiteral("5"), 2000);
        QCOMPARE(slider("WET2", 18)->exactValue(), 5);
        QCOMPARE(field("WET2", 23)->text(), QStringLiteral("5"));
    }

    void typedValuesBeyondTheSliderAndTheCrossFade()
    {
        const quint32 bell = addEnvironmentSounds({"Bell.wav"}).first();
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        // The slider's scale ends before 1800. It keeps the number apart from the handle:
        // exactValue() returns what was typed, while value() can go no further than the slider's
        // maximum.
        replaceText(field("WET2", 23), QStringLiteral("1800"));
        QCOMPARE(world().getEnvironmentSoundMaxInterval(bell), 1800);
        QCOMPARE(slider("WET2", 22)->exactValue(), 1800);
        QCOMPARE(slider("WET2", 22)->value(), slider("WET2", 22)->maximum());  // pinned at its end
        // Comparisons use the exact value: a minimum of 700 stays below it.
        replaceText(field("WET2", 19), QStringLiteral("700"));
        QCOMPARE(world().getEnvironmentSoundMinInterval(bell), 700);
        QCOMPARE(world().getEnvironmentSoundMaxInterval(bell), 1800);

        editor->showTab(WorldEditorWindow::LOOP_SOUNDS_TAB);
        replaceText(field("WET1", 15), QStringLiteral("12"));
        QCOMPARE(world().getLoopSoundsCrossFadeDuration(), 12);
        QCOMPARE(slider("WET1", 14)->value(), 12);
        // setValue emits valueChanged like a moved handle, so this checks the other direction,
        // from the slider to the world and the field.
        slider("WET1", 14)->setValue(30);  // as a drag does
        QCOMPARE(world().getLoopSoundsCrossFadeDuration(), 30);
        QCOMPARE(field("WET1", 15)->text(), QStringLiteral("30"));
    }

    // Typed key by key, or pasted over the whole text, into each number field: what the field
    // lets through while the edit lasts, what the world holds, what the field shows once the
    // edit ends, and whether a key or the paste was refused with a beep. "*" is what the field
    // showed before; -1 a value left as it was.
    void numberFieldsTakeWholeNumbersOnly_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("whileEditing");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<bool>("beeped");
        struct Case {
            const char* name;
            bool pasted;
            const char* text;
            const char* whileEditing;
            qint64 stored;
            const char* shownAfter;
            bool beeped;
        };
        // Typing is judged key by key: in "1e9" the e is refused with a beep and 19 remains, and
        // "-5" becomes 5. A paste is judged as a whole: "12 s" leaves the old text standing,
        // whereas blanks around a number pass and vanish when the edit ends. An emptied field is
        // allowed during the edit but stores nothing.
        const Case common[] = {
            {"1e9", false, "1e9", "19", 19, "19", true},
            {"2.7", false, "2.7", "27", 27, "27", true},
            {"1.5", false, "1.5", "15", 15, "15", true},
            {"abc", false, "abc", "", -1, "*", true},
            {"-5", false, "-5", "5", 5, "5", true},
            {"cleared", false, "", "", -1, "*", false},
            {"007", false, "007", "007", 7, "7", false},
            {"blanks around", false, "  42 ", "  42 ", 42, "42", false},
            {"blank between", false, "4 2", "4 ", 4, "4", true},
            {"zero", false, "0", "0", 0, "0", false},
            {"paste 12 s", true, "12 s", "*", -1, "*", true},
            {"paste 1e9", true, "1e9", "*", -1, "*", true},
            {"paste -5", true, "-5", "*", -1, "*", true},
            {"paste blanks around", true, " 42 ", " 42 ", 42, "42", false},
        };
        // The limit is the largest signed 32-bit number, 2147483647. Nine nines are still below
        // it; the tenth would make 9999999999, so that key is refused and 999999999 stays.
        const Case seconds[] = {
            {"largest", false, "2147483647", "2147483647", 2147483647, "2147483647", false},
            {"over 32 bits", false, "9999999999", "999999999", 999999999, "999999999", true},
            {"paste over 32 bits", true, "3000000000", "*", -1, "*", true},
        };
        // A percentage ends at 100. In "150" the last key would lead past it, so 15 stays; in
        // "1000" the third key still gives 100 and the fourth is refused.
        const Case percent[] = {
            {"100", false, "100", "100", 100, "100", false},
            {"150", false, "150", "15", 15, "15", true},
            {"1000", false, "1000", "100", 100, "100", true},
            {"paste 101", true, "101", "*", -1, "*", true},
            {"paste 12 %", true, "12 %", "*", -1, "*", true},
        };
        // A generic lambda, because the three arrays have different lengths and so different
        // types. The row name joins the field and the case, for example "crossFadeField 007",
        // which tells the same case apart from one field to the next.
        const auto rows = [](const char* field, const auto& cases) {
            for (const Case& c : cases) {
                QTest::addRow("%s %s", field, c.name)
                    << QString::fromLatin1(field) << c.pasted << QString::fromLatin1(c.text)
                    << QString::fromLatin1(c.whileEditing) << c.stored << QString::fromLatin1(c.shownAfter) << c.beeped;
            }
        };
        // The three fields that hold seconds get the common cases and those at the 32-bit limit;
        // the three volume fields get the common ones and those around 100.
        for (const char* field : {"crossFadeField", "minIntervalField", "maxIntervalField"}) {
            rows(field, common);
            rows(field, seconds);
        }
        for (const char* field : {"loopVolumeField", "minVolumeField", "maxVolumeField"}) {
            rows(field, common);
            rows(field, percent);
        }
    }
    void numberFieldsTakeWholeNumbersOnly()
    {
        QFETCH(QString, field);
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, whileEditing);
        QFETCH(qint64, stored);
        QFETCH(QString, shownAfter);
        QFETCH(bool, beeped);
        const quint32 loop = addLoopSounds({"Rain.wav"}).first();
        // The starting values differ from field to field, so a field wired to the wrong value of
        // the world would show up in the comparison of shownBefore with before.
        world().setLoopSoundVolume(loop, 0.5);
        world().setLoopSoundsCrossFadeDuration(1);
        const quint32 bell = addEnvironmentSounds({"Bell.wav"}).first();
        world().setEnvironmentSoundMaxInterval(bell, 50);
        world().setEnvironmentSoundMinInterval(bell, 20);
        world().setEnvironmentSoundMinVolume(bell, 0.3);
        world().setEnvironmentSoundMaxVolume(bell, 0.9);
        // Reads the value behind the field under test in the unit the field shows: seconds as they
        // are, volumes turned from 0.0 to 1.0 into percent. It can then be compared with the
        // field's text and with the data directly.
        const auto worldValue = [&]() -> qint64 {
            if (field == QLatin1String("crossFadeField"))
                return world().getLoopSoundsCrossFadeDuration();
            if (field == QLatin1String("loopVolumeField"))
                return volumeToPercent(world().getLoopSoundVolume(loop));
            if (field == QLatin1String("minIntervalField"))
                return world().getEnvironmentSoundMinInterval(bell);
            if (field == QLatin1String("maxIntervalField"))
                return world().getEnvironmentSoundMaxInterval(bell);
            if (field == QLatin1String("minVolumeField"))
                return volumeToPercent(world().getEnvironmentSoundMinVolume(bell));
            return volumeToPercent(world().getEnvironmentSoundMaxVolume(bell));
        };
        // Read before the editor opens, so the comparison below also shows that opening leaves the
        // value unchanged.
        const qint64 before = worldValue();
        open();
        const bool loopTab = field == QLatin1String("crossFadeField") || field == QLatin1String("loopVolumeField");
        editor->showTab(loopTab ? WorldEditorWindow::LOOP_SOUNDS_TAB : WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QLineEdit* target = child<QLineEdit>(qPrintable(field));
        const QString shownBefore = target->text();
        QCOMPARE(shownBefore, QString::number(before));

        // Beeps are compared with the count taken here. Only whether there was one matters, since
        // a text may contain several refused keys.
        const int beepsBefore = beeps->count();
        if (pasted) {
            QGuiApplication::clipboard()->setText(text);
            target->setFocus();
            target->selectAll();
            // The paste goes through the keyboard shortcut and the clipboard, as a user's does,
            // and replaces the selected text. Calling the field's setText would go round the check
            // of what may be entered.
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
        } else {
            replaceText(target, text);
        }
        QCOMPARE(target->text(), whileEditing == QLatin1String("*") ? shownBefore : whileEditing);
        QCOMPARE(beeps->count() > beepsBefore, beeped);
        QCOMPARE(worldValue(), stored < 0 ? before : stored);

        // The edit ends: the field shows what the world holds.
        (loopTab ? loopList() : environmentList())->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(target->text(), shownAfter == QLatin1String("*") ? shownBefore : shownAfter);
        // Once the edit is over, the text is the plain number held by the world: "007" has become
        // "7", blanks are gone, and an emptied field has its old number back.
        QCOMPARE(target->text(), QString::number(worldValue()));
        QCOMPARE(worldValue(), stored < 0 ? before : stored);
    }

    // Return ends an edit as leaving the field does; the field is shown again from the world
    // when another item is selected.
    void fieldsAreShownFromTheWorld()
    {
        const QList<quint32> loops = addLoopSounds({"a.wav", "b.wav"});
        world().setLoopSoundsCrossFadeDuration(8);
        const QList<quint32> bells = addEnvironmentSounds({"Bell.wav", "Gong.wav"});
        world().setEnvironmentSoundMinInterval(bells[0], 10);
        world().setEnvironmentSoundMinInterval(bells[1], 30);
        open();
        QLineEdit* crossFade = field("WET1", 15);
        // "00" stands for 0 and is stored at once, but the text stays as typed until the edit
        // ends. Return then tidies it to "0" without taking the focus away.
        replaceText(crossFade, QStringLiteral("00"));
        QCOMPARE(crossFade->text(), QStringLiteral("00"));
        QCOMPARE(world().getLoopSoundsCrossFadeDuration(), 0);
        QTest::keyClick(crossFade, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(crossFade->text(), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), crossFade);
        // Cleared, then another loop sound selected: the cross-fade of them all is shown again.
        replaceText(crossFade, QString());
        // Clearing the field stored nothing, so the world still has 0. The cross-fade belongs to
        // the world and not to a single sound, yet the change of selection is enough to show it
        // again.
        loopList()->selectOnly(loops[1]);
        QCOMPARE(crossFade->text(), QStringLiteral("0"));

        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        environmentList()->selectOnly(bells[0]);
        QLineEdit* minimum = field("WET2", 19);
        replaceText(minimum, QString());
        QCOMPARE(world().getEnvironmentSoundMinInterval(bells[0]), 10);
        // The field was left empty while Bell.wav was selected. Changing to Gong.wav must show
        // that sound's 30 and must not carry the empty text over to either of them.
        environmentList()->selectOnly(bells[1]);
        QCOMPARE(minimum->text(), QStringLiteral("30"));
        QCOMPARE(beeps->count(), 0);
    }

    // A cross-fade longer than the shortest loop sound is stored all the same, and marked.
    void aCrossFadeLongerThanALoopSoundIsMarked()
    {
        // The lengths of 20 and 30 seconds leave a range in which a cross-fade is too long for one
        // sound only. At 25 the mark has to name Rain.wav, the shorter.
        world().addLoopSound(aliasOf(sound("Rain.wav", 20.0)));
        world().addLoopSound(aliasOf(sound("Brook.wav", 30.0)));
        world().setLoopSoundsCrossFadeDuration(5);
        open();
        QLabel* mark = child<QLabel>("crossFadeMark");
        QVERIFY(!mark->isVisible());
        replaceText(field("WET1", 15), QStringLiteral("25"));
        QCOMPARE(world().getLoopSoundsCrossFadeDuration(), 25);
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->text(), QStringLiteral("longer than “Rain.wav” (20 s)"));
        // Exactly as long is not longer: with 20 seconds against a sound of 20 seconds the mark
        // goes away, and with 21 it returns.
        replaceText(field("WET1", 15), QStringLiteral("20"));
        QVERIFY(!mark->isVisible());
        slider("WET1", 14)->setValue(21);  // as a drag does
        QVERIFY(mark->isVisible());

        // A shorter sound added is named in its place, its length never rounded up.
        editor->addSoundFilesToList(loopList(), {sound("Drip.wav", 2.58)}, 0);  // as a drop does
        QCOMPARE(world().getNumLoopSounds(), 3);
        // The cross-fade is still 21 seconds, now too long for two sounds, and the shortest is
        // named. Its 2.58 seconds are cut to 2.5; rounding would give 2.6, more than the sound
        // has.
        QCOMPARE(mark->text(), QStringLiteral("longer than “Drip.wav” (2.5 s)"));
        QCOMPARE(selectedNames(loopList()), QStringList{"Drip.wav"});
        // The added sound is the one selected, so the Delete key removes it and the mark falls
        // back to Rain.wav.
        QTest::keyClick(loopList(), Qt::Key_Delete);
        QCOMPARE(mark->text(), QStringLiteral("longer than “Rain.wav” (20 s)"));
        slider("WET1", 14)->setValue(3);
        QVERIFY(!mark->isVisible());
    }

    // A volume typed in percent moves its slider and is stored; a slider moved fills its field.
    // Typed past its partner, a volume moves the partner in the world at once and on screen half
    // a second after the last key, as a typed pause does.
    void percentFieldsKeepInStepWithTheirSliders()
    {
        const quint32 loop = addLoopSounds({"Rain.wav"}).first();
        const quint32 bell = addEnvironmentSounds({"Bell.wav"}).first();
        world().setEnvironmentSoundMinVolume(bell, 0.2);
        world().setEnvironmentSoundMaxVolume(bell, 0.6);
        open();
        QLineEdit* loopVolume = child<QLineEdit>("loopVolumeField");
        QCOMPARE(loopVolume->text(), QStringLiteral("100"));
        // 35 percent is stored as 0.35 and moves the slider to 35. The slider moved to 70 below
        // fills the field in turn, and neither direction may set off the other again.
        replaceText(loopVolume, QStringLiteral("35"));
        QCOMPARE(world().getLoopSoundVolume(loop), 0.35);
        QCOMPARE(slider("WET1", 8)->value(), 35);
        slider("WET1", 8)->setValue(70);  // as a drag does
        QCOMPARE(loopVolume->text(), QStringLiteral("70"));

        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QLineEdit* minimum = child<QLineEdit>("minVolumeField");
        QLineEdit* maximum = child<QLineEdit>("maxVolumeField");
        QCOMPARE(minimum->text(), QStringLiteral("20"));
        QCOMPARE(maximum->text(), QStringLiteral("60"));
        // Typing 3 on the way to 30 into the maximum lowers the minimum in the world only while
        // the 3 stands.
        replaceText(maximum, QStringLiteral("3"));
        // The minimum was 20 percent. A maximum of 3 drags it to 0.03, but the editor remembers
        // where it stood before the edit: when the next key makes 30 of the 3, the minimum returns
        // to 0.2. Without that memory, typing any two-digit number could ruin the partner on the
        // way.
        QCOMPARE(world().getEnvironmentSoundMinVolume(bell), 0.03);
        typingtest::typeKeys(maximum, QStringLiteral("0"));
        QCOMPARE(world().getEnvironmentSoundMinVolume(bell), 0.2);
        QCOMPARE(world().getEnvironmentSoundMaxVolume(bell), 0.3);
        QCOMPARE(minimum->text(), QStringLiteral("20"));
        // 8 on the way to 80 leaves the maximum alone; 80 takes it along.
        replaceText(minimum, QStringLiteral("8"));
        QCOMPARE(world().getEnvironmentSoundMaxVolume(bell), 0.3);
        typingtest::typeKeys(minimum, QStringLiteral("0"));
        // 80 percent lies above the maximum of 30, so both become 0.8 in the world. The maximum's
        // field still reads 30 until the delay has passed.
        QCOMPARE(world().getEnvironmentSoundMinVolume(bell), 0.8);
        QCOMPARE(world().getEnvironmentSoundMaxVolume(bell), 0.8);
        QCOMPARE(maximum->text(), QStringLiteral("30"));
        QTRY_COMPARE_WITH_TIMEOUT(maximum->text(), QStringLiteral("80"), 2000);
        QCOMPARE(slider("WET2", 15)->value(), 80);
        slider("WET2", 15)->setValue(90);
        QCOMPARE(maximum->text(), QStringLiteral("90"));
        QCOMPARE(beeps->count(), 0);
    }

    void slidersPushTheirPartners()
    {
        const quint32 bell = addEnvironmentSounds({"Bell.wav"}).first();
        world().setEnvironmentSoundMinVolume(bell, 0.2);
        world().setEnvironmentSoundMaxVolume(bell, 0.6);
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QCOMPARE(slider("WET2", 10)->value(), 20);
        QCOMPARE(slider("WET2", 15)->value(), 60);

        // With a slider the partner follows at once, on screen and in the world, because a handle
        // has no half-typed values to wait for. 80 pushes the maximum up from 60, and 30 then
        // pulls the minimum down from 80.
        slider("WET2", 10)->setValue(80);
        QCOMPARE(slider("WET2", 15)->value(), 80);
        QCOMPARE(world().getEnvironmentSoundMinVolume(bell), 0.8);
        QCOMPARE(world().getEnvironmentSoundMaxVolume(bell), 0.8);
        slider("WET2", 15)->setValue(30);
        QCOMPARE(slider("WET2", 10)->value(), 30);
        QCOMPARE(world().getEnvironmentSoundMinVolume(bell), 0.3);
        QCOMPARE(world().getEnvironmentSoundMaxVolume(bell), 0.3);

        slider("WET2", 18)->setValue(100);  // above the maximum of 40
        QCOMPARE(slider("WET2", 22)->value(), 100);
        // The pauses have number fields as well, and both fields have to follow along with the two
        // sliders.
        QCOMPARE(field("WET2", 23)->text(), QStringLiteral("100"));
        QCOMPARE(field("WET2", 19)->text(), QStringLiteral("100"));
        QCOMPARE(world().getEnvironmentSoundMinInterval(bell), 100);
        QCOMPARE(world().getEnvironmentSoundMaxInterval(bell), 100);
        slider("WET2", 22)->setValue(10);
        QCOMPARE(slider("WET2", 18)->value(), 10);
        QCOMPARE(world().getEnvironmentSoundMinInterval(bell), 10);
        QCOMPARE(world().getEnvironmentSoundMaxInterval(bell), 10);
        QCOMPARE(beeps->count(), 0);
    }

    void theDisplayOfWhatIsSelected()
    {
        const quint32 birds = world().addGroup(QStringLiteral("Birds"));
        world().setGroupMinInterval(birds, 30);
        world().setGroupMaxInterval(birds, 90);
        const quint32 lark = addEnvironmentSounds({"Lark.wav"}, birds).first();
        // 0.555 is not a whole percent. It shows whether the display cuts or rounds, and whether
        // merely showing a sound writes the coarser slider value back.
        world().setEnvironmentSoundMinVolume(lark, 0.555);
        world().setEnvironmentSoundMaxVolume(lark, 0.75);
        const quint32 bell = addEnvironmentSounds({"Bell.wav"}).first();
        world().setEnvironmentSoundMinInterval(bell, 5);
        world().setEnvironmentSoundMaxInterval(bell, 15);
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        SoundListView* list = environmentList();
        auto* volumes = control<QGroupBox>("WET2", 7);
        auto* intervals = control<QGroupBox>("WET2", 16);

        // A group has pauses but no volume of its own, so the volume box is disabled and its
        // sliders rest at 100.
        list->selectOnly(birds);
        QVERIFY(!volumes->isEnabled());
        QVERIFY(intervals->isEnabled());
        QCOMPARE(slider("WET2", 10)->value(), 100);
        QCOMPARE(slider("WET2", 15)->value(), 100);
        QCOMPARE(field("WET2", 19)->text(), QStringLiteral("30"));
        QCOMPARE(field("WET2", 23)->text(), QStringLiteral("90"));

        // For a sound in a group it is the other way round: the volumes are its own, while the
        // pauses are those of the group, shown as 30 and 90 but not open to change here.
        list->selectOnly(lark);
        QVERIFY(volumes->isEnabled());
        QVERIFY(!intervals->isEnabled());
        QCOMPARE(slider("WET2", 10)->value(), 55);  // truncated
        QCOMPARE(slider("WET2", 15)->value(), 75);
        QCOMPARE(field("WET2", 19)->text(), QStringLiteral("30"));
        QCOMPARE(field("WET2", 23)->text(), QStringLiteral("90"));

        // A sound outside any group has both its own volumes and its own pauses, so both boxes are
        // enabled.
        list->selectOnly(bell);
        QVERIFY(volumes->isEnabled());
        QVERIFY(intervals->isEnabled());
        QCOMPARE(field("WET2", 19)->text(), QStringLiteral("5"));
        QCOMPARE(field("WET2", 23)->text(), QStringLiteral("15"));

        list->selectionModel()->clearSelection();
        QVERIFY(!volumes->isEnabled());
        QVERIFY(!intervals->isEnabled());
        // With no selection the fields must not keep the numbers of Bell.wav, which could be taken
        // for values still in force.
        QCOMPARE(field("WET2", 19)->text(), QString());
        QCOMPARE(field("WET2", 23)->text(), QString());

        // Showing never stores: the stored volume keeps its precision.
        list->selectOnly(lark);
        list->selectOnly(bell);
        QCOMPARE(world().getEnvironmentSoundMinVolume(lark), 0.555);
        QCOMPARE(world().getGroupMinInterval(birds), 30);
        QCOMPARE(world().getEnvironmentSoundMinInterval(bell), 5);
    }

    void aLoopSoundVolumeShownTruncatedAndKept()
    {
        const QList<quint32> loops = addLoopSounds({"a.wav", "b.wav"});
        world().setLoopSoundVolume(loops[0], 0.555);
        open();
        // 0.555 is shown as 55, cut and not rounded. Selecting the other sound moves the slider to
        // 100, and that movement must not be stored in either sound.
        QCOMPARE(slider("WET1", 8)->value(), 55);
        loopList()->selectOnly(loops[1]);
        QCOMPARE(slider("WET1", 8)->value(), 100);
        QCOMPARE(world().getLoopSoundVolume(loops[0]), 0.555);
        // A real change goes to the selected sound alone: b.wav becomes 0.4 while a.wav keeps its
        // 0.555.
        slider("WET1", 8)->setValue(40);
        QCOMPARE(world().getLoopSoundVolume(loops[1]), 0.4);
        QCOMPARE(world().getLoopSoundVolume(loops[0]), 0.555);
    }

    void theTextFieldsStoreEveryKeystroke()
    {
        GetInfoWindow info;
        // The info window shows the world's name in its title and is reached through this global,
        // so the test can see it follow the typing. The pointer is cleared at the end because the
        // window is local to the test.
        gGetInfoWindow = &info;
        open();
        info.show();
        editor->showTab(WorldEditorWindow::WORLD_INFO_TAB);
        QLineEdit* name = field("WET4", 3);
        QCOMPARE(QApplication::focusWidget(), name);
        type(name, QStringLiteral("Rai"));
        // The name is read in the middle of the typing, without Return or a change of focus, so
        // each key has to be stored as it comes.
        QCOMPARE(world().getName(), QStringLiteral("Rai"));
        type(name, QStringLiteral("n"));
        QCOMPARE(world().getName(), QStringLiteral("Rain"));
        QVERIFY2(info.widget()->windowTitle().contains(QLatin1String("Rain")), qPrintable(info.widget()->windowTitle()));
        type(field("WET4", 5), QStringLiteral(" Ann "));
        QCOMPARE(world().getAuthor(), QStringLiteral(" Ann "));  // stored as typed
        auto* description = control<QPlainTextEdit>("WET4", 7);
        description->setFocus();
        type(description, QStringLiteral("Soft"));
        QCOMPARE(world().getDescription(), QStringLiteral("Soft"));
        QVERIFY(world().getModified());
        gGetInfoWindow = nullptr;
    }

    void tabsAndTheirFocus()
    {
        addLoopSounds({"a.wav"});
        open();
        QVERIFY(QTest::qWaitForWindowActive(editor->widget()));
        editor->showTab(WorldEditorWindow::PICTURE_TAB);
        // The picture tab has no field to type into, so the window is left without a focus widget;
        // a leftover focus in a hidden tab would receive the user's keys.
        QCOMPARE(editor->widget()->focusWidget(), nullptr);
        QVERIFY(control<PictureWell>("WET3", 2)->isVisible());
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QCOMPARE(QApplication::focusWidget(), environmentList());
        // The tab widget counts from 0 while the editor's tab constants count from 1, so index 0
        // is LOOP_SOUNDS_TAB. Setting the index directly goes past showTab, and the focus must be
        // moved all the same.
        control<QTabWidget>("WERT", 1)->setCurrentIndex(0);  // a click on the tab
        QCOMPARE(editor->currentTab(), WorldEditorWindow::LOOP_SOUNDS_TAB);
        QCOMPARE(QApplication::focusWidget(), loopList());
        QVERIFY(!environmentList()->isVisible());

        // Reopening keeps the tab last shown.
        editor->showTab(WorldEditorWindow::WORLD_INFO_TAB);
        editor->hide();
        editor->startEditing();
        QCOMPARE(editor->currentTab(), WorldEditorWindow::WORLD_INFO_TAB);
    }

    // The tab keys of Linux desktops go round the tabs from wherever the focus is, and each tab
    // gives the focus to its first field.
    void tabKeysGoRoundTheTabs_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("step");
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 1;
        // Shift+Tab arrives as Backtab.
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << -1;
        QTest::newRow("Ctrl+PgDown") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << -1;
    }
    void tabKeysGoRoundTheTabs()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, step);
        addLoopSounds({"a.wav"});
        addEnvironmentSounds({"Bell.wav"});
        open();
        const auto press = [&] {
            // Keys go to whatever holds the focus. The picture tab leaves no focus widget, so
            // there the window itself receives them, and the keys have to work in that case too.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : editor->widget(),
                            Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        };
        int expected = WorldEditorWindow::LOOP_SOUNDS_TAB;
        // Six presses for five tabs: the sixth shows that going round does not stop at the end.
        for (int i = 0; i < 6; ++i) {  // once round and on
            press();
            // Tabs are numbered 1 to 5. Adding 5 before the remainder keeps it from going
            // negative: from tab 1 with step -1 the sum is 4, which gives tab 5; from tab 5 with
            // step 1 it is 10, the remainder 0 and so tab 1.
            expected = (expected - 1 + step + 5) % 5 + 1;
            QCOMPARE(int(editor->currentTab()), expected);
            if (expected == WorldEditorWindow::WORLD_INFO_TAB)
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field("WET4", 3)));
            else if (expected == WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB)
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(environmentList()));
        }
        // Also from a number field and from the description, which takes Tab itself.
        editor->showTab(WorldEditorWindow::LOOP_SOUNDS_TAB);
        field("WET1", 15)->setFocus();
        press();
        // Starting from tab 1 the next one is 2, and the one before it is 5 by going round.
        QCOMPARE(int(editor->currentTab()), step > 0 ? 2 : 5);
        editor->showTab(WorldEditorWindow::WORLD_INFO_TAB);
        control<QPlainTextEdit>("WET4", 7)->setFocus();
        press();
        QCOMPARE(int(editor->currentTab()), step > 0 ? 5 : 3);
        // The description would take a plain Tab as text. It must still be empty, which proves
        // that the key changed the tab and was not typed into it as well.
        QCOMPARE(world().getDescription(), QString());
    }

    // A group left open and a selection are kept when the lists are filled again from the same
    // world and when the tab is changed.
    void theTreeKeepsWhatWasOpenAndSelected()
    {
        const quint32 birds = world().addGroup(QStringLiteral("Birds"));
        const QList<quint32> songs = addEnvironmentSounds({"Lark.wav", "Wren.wav"}, birds);
        world().addGroup(QStringLiteral("Water"));
        addEnvironmentSounds({"Bell.wav"});
        const QList<quint32> loops = addLoopSounds({"a.wav", "b.wav"});
        open();
        // Selects the second loop sound on purpose. The first is what the editor would pick by
        // itself, so a selection that was lost could not be told from one that was kept.
        loopList()->selectOnly(loops[1]);
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        SoundListView* list = environmentList();
        QVERIFY(!list->isExpanded(list->soundModel()->indexOfItem(birds)));
        list->selectOnly(songs[1]);
        // Selecting a sound inside a closed group opens the group, since otherwise the selection
        // could not be seen.
        QVERIFY(list->isExpanded(list->soundModel()->indexOfItem(birds)));

        control<QTabWidget>("WERT", 1)->setCurrentIndex(0);  // a click on the tab
        control<QTabWidget>("WERT", 1)->setCurrentIndex(1);
        QVERIFY(list->isExpanded(list->soundModel()->indexOfItem(birds)));
        QCOMPARE(list->selectedItemIDs(), QList<quint32>{songs[1]});

        // The lists are filled from scratch here, so every index changes. What was open and
        // selected has to be carried over by item ID.
        editor->startEditing();  // as the shell does after a save
        QVERIFY(list->isExpanded(list->soundModel()->indexOfItem(birds)));
        QCOMPARE(list->selectedItemIDs(), QList<quint32>{songs[1]});
        QCOMPARE(editor->getSelectedEnvironmentSoundID(), songs[1]);
        QCOMPARE(loopList()->selectedItemIDs(), QList<quint32>{loops[1]});

        // Closed by the user: closed it stays.
        list->collapse(list->soundModel()->indexOfItem(birds));
        editor->startEditing();
        QVERIFY(!list->isExpanded(list->soundModel()->indexOfItem(birds)));
        // Hidden, the lists are emptied: the editor opens again as on a world new to it.
        list->selectOnly(songs[0]);
        editor->hide();
        editor->startEditing();
        QVERIFY(!list->isExpanded(list->soundModel()->indexOfItem(birds)));
        // After hiding, the editor falls back on the world's first loop sound instead of the
        // second one selected earlier.
        QCOMPARE(loopList()->selectedItemIDs(), QList<quint32>{loops[0]});
    }

    void thePreviewTogglesAndEnds()
    {
        const quint32 waves = addLoopSounds({"Waves.wav"}).first();
        // Only 0.4 seconds long, so that its preview can run to its end within this test.
        const quint32 brook = world().addLoopSound(aliasOf(sound("Brook.wav", 0.4)));
        world().setLoopSoundVolume(waves, 0.3);
        world().setVolume(0.5);
        open();
        // The editor offers itself through this global as the one who controls previews; other
        // code, such as a save, can then stop a preview without knowing the editor.
        QCOMPARE(gSoundPreviewControl, static_cast<SoundPreviewControl*>(editor.get()));
        SoundListView* list = loopList();

        doubleClick(list, centreOf(list, waves));
        QCOMPARE(editor->previewSoundID(), waves);
        // At the world's volume, not the loop sound's own.
        QCOMPARE(editor->soundPreview()->movieVolume(), qint16(128));
        // The same sound again ends its preview, whereas the double-click on another sound further
        // down changes over to that one.
        doubleClick(list, centreOf(list, waves));
        QCOMPARE(editor->previewSoundID(), 0u);
        QVERIFY(!editor->soundPreview()->isPlaying());

        doubleClick(list, centreOf(list, waves));
        doubleClick(list, centreOf(list, brook));
        QCOMPARE(editor->previewSoundID(), brook);  // one at a time

        // It stops by itself at the end of the sound.
        playback->render(0.6);
        QTRY_COMPARE_WITH_TIMEOUT(editor->previewSoundID(), 0u, 2000);
        QVERIFY(!editor->soundPreview()->isPlaying());

        // Tab changes, hiding, a save and the removal of the previewed item stop it.
        QCOMPARE(editor->playSound(true, waves), status::kOK);
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QCOMPARE(editor->previewSoundID(), 0u);
        editor->showTab(WorldEditorWindow::LOOP_SOUNDS_TAB);
        QCOMPARE(editor->playSound(true, waves), status::kOK);
        // Goes through the global, the way a save reaches the preview, and not through the editor
        // itself.
        gSoundPreviewControl->killSound();
        QCOMPARE(editor->previewSoundID(), 0u);
        QCOMPARE(editor->playSound(true, waves), status::kOK);
        list->selectOnly(brook);
        editor->handleCommand(WorldEditorWindow::kRemoveLoopSounds);
        QCOMPARE(editor->previewSoundID(), waves);  // another item: it goes on
        // Removing the sound that is being previewed stops the preview first; it must not go on
        // playing a sound the world no longer has.
        list->selectOnly(waves);
        editor->handleCommand(WorldEditorWindow::kRemoveLoopSounds);
        QCOMPARE(editor->previewSoundID(), 0u);
        QCOMPARE(editor->playSound(true, waves), -43);  // gone from the world
        QVERIFY(!editor->soundPreview()->isPlaying());
    }

    void anEnvironmentPreviewDrawsItsVolumeEachTime()
    {
        const quint32 bell = addEnvironmentSounds({"Bell.wav"}).first();
        world().setEnvironmentSoundMinVolume(bell, 0.25);
        world().setEnvironmentSoundMaxVolume(bell, 0.75);
        world().setVolume(0.1);  // not applied
        open();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QSet<qint16> volumes;
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(editor->playSound(false, bell), status::kOK);
            const qint16 volume = editor->soundPreview()->movieVolume();
            // On the scale of 256 the limits of 0.25 and 0.75 are 64 and 192. Had the world's
            // volume of 0.1 been applied, the result could not exceed 19.
            QVERIFY2(volume >= 64 && volume <= 192, qPrintable(QString::number(volume)));
            volumes.insert(volume);
        }
        // Twenty draws from such a range are practically never all equal, so a set of one value
        // would mean that the volume is not drawn anew.
        QVERIFY(volumes.size() > 1);
        editor->hide();
        QCOMPARE(editor->previewSoundID(), 0u);
    }

    void editsAreHeardInTheRunningPlayback()
    {
        const quint32 waves = world().addLoopSound(aliasOf(sound("Waves.wav", 20.0)));
        open();  // showing the editor starts the playback
        QVERIFY(world().isPlaying());
        playback->setKeepOutput(true);
        playback->ticks(world(), 15);
        // Half a second of frames. The output holds two samples per frame, hence the factor of 2
        // wherever it is turned into a range of samples.
        const qsizetype frames = playback->sampleRate() / 2;
        // Measures only the last half second, when the sound has settled and a rise at its start
        // no longer lowers the figure.
        const double before = rms(playback->output(), playback->output().size() - 2 * frames, playback->output().size());
        QVERIFY2(before > 0.1, qPrintable(QString::number(before)));

        slider("WET1", 8)->setValue(25);
        QCOMPARE(world().getLoopSoundVolume(waves), 0.25);
        playback->clearOutput();
        playback->ticks(world(), 15);
        const double quieter = rms(playback->output(), playback->output().size() - 2 * frames, playback->output().size());
        // The loop sound played at full volume before, so 0.25 should leave a quarter of the
        // level. The margin of 0.03 allows for the noise not being equally loud everywhere.
        QVERIFY2(std::abs(quieter / before - 0.25) < 0.03, qPrintable(QString::number(quieter / before)));

        QVERIFY(editor->handleCommand(WorldEditorWindow::kRemoveLoopSounds));
        playback->clearOutput();
        playback->ticks(world(), 3);
        // Only the second half of the three ticks is measured. By then the removed sound has to be
        // silent to the last sample, and so exactly 0.0 is demanded.
        const double after = rms(playback->output(), playback->output().size() / 2, playback->output().size());
        QCOMPARE(after, 0.0);

        // A dropped environment sound joins the schedule at once.
        const qint32 moviesBefore = world().getNumMovies();
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        QVERIFY(dropOn(environmentList()->viewport(), belowTheItems(environmentList()), fileDrag({sound("Bell.wav")})));
        // The count rises by one without the playback being started again. The loop below then
        // looks for a slot whose start lies in the future, which shows that the new sound has been
        // given a time and not merely a place.
        QCOMPARE(world().getNumMovies(), moviesBefore + 1);
        bool scheduled = false;
        for (qint32 i = 0; i < world().getNumMovies(); ++i)
            scheduled = scheduled || world().getMovieSlot(i).scheduledTime > playback->now();
        QVERIFY(scheduled);
    }

    void thePictureWell()
    {
        open();
        editor->showTab(WorldEditorWindow::PICTURE_TAB);
        auto* well = control<PictureWell>("WET3", 2);
        auto* name = control<QLabel>("WET3", 3);
        QVERIFY(!well->hasPicture());
        QVERIFY(!name->isEnabled());

        // A file drag over the well highlights it until it leaves.
        std::unique_ptr<QMimeData> notes(fileDrag({textFile("notes.txt")}));
        // The events are sent one by one here, because dropOn does not stop between entering and
        // leaving to look at the highlight.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, notes.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(well, &enter);
        // A drag is accepted as soon as it carries files. Whether they are pictures is decided at
        // the drop, so the text file below is taken by the well and then refused with a message.
        QVERIFY(enter.isAccepted());
        QVERIFY(well->isHighlighted());
        QDragLeaveEvent leave;
        QApplication::sendEvent(well, &leave);
        QVERIFY(!well->isHighlighted());
        // A text file is refused: no picture, and a message.
        QVERIFY(dropOn(well, QPoint(20, 20), fileDrag({textFile("notes.txt")})));
        QVERIFY(!well->hasPicture());
        QVERIFY(world().getPictureFileAlias().isNull());
        QVERIFY(tookOneRefusal());

        // Of three images the last becomes the picture, scaled to fit.
        QVERIFY(dropOn(well, QPoint(20, 20),
                       fileDrag({picture("red.png", {40, 20}, Qt::red), picture("green.png", {40, 20}, Qt::green),
                                 picture("blue.png", {400, 200}, Qt::blue)})));
        QVERIFY(!well->isHighlighted());
        QVERIFY(well->hasPicture());
        // A single picture fits into a world, so each readable file replaces the one before it and
        // the last, blue.png, stays.
        QCOMPARE(name->text(), QStringLiteral("blue.png"));
        QVERIFY(name->isEnabled());
        const QImage shown = well->shownImage();
        QVERIFY(!shown.isNull());
        QVERIFY(shown.width() <= well->width() && shown.height() <= well->height());
        // The point in the middle is away from the edges, where scaling could mix in other
        // colours, so the blue has to be exact.
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        QCOMPARE(centre.blue(), 255);
        QCOMPARE(centre.red(), 0);
    }

    // Files that do not read as pictures, made here: `kind` names which.
    QString unreadablePicture(const QString& kind)
    {
        // The byte strings below contain zeros, so they are built with explicit lengths; taken as
        // C strings they would end at the first zero. Some literals are split after a hexadecimal
        // escape, because a following letter from a to f would be read as part of it.
        QByteArray bytes;
        QString name;
        if (kind == QLatin1String("cut")) {
            QFile whole(picture(QStringLiteral("whole.png"), {300, 200}, Qt::red));
            whole.open(QIODevice::ReadOnly);
            bytes = whole.readAll();
            // Half of the file leaves the beginning of a PNG intact, so it is recognised as one
            // and fails only while it is being read.
            bytes.truncate(bytes.size() / 2);
            name = QStringLiteral("cut.png");
        } else if (kind == QLatin1String("heic")) {
            // An ISO media file of the HEIC brand: what a phone's photo starts with.
            bytes = QByteArray("\0\0\0\x18" "ftypheic" "\0\0\0\0" "mif1heic", 24)
                    + QByteArray("\0\0\0\x08" "mdat", 8) + QByteArray(4096, '\x55');
            name = QStringLiteral("IMG_0001.HEIC");
        } else if (kind == QLatin1String("raw")) {
            // A TIFF header with the Canon raw mark after it.
            bytes = QByteArray("II*\0\x10\0\0\0" "CR\x02\0", 12) + QByteArray(4096, '\0');
            name = QStringLiteral("IMG_0002.CR2");
        } else {
            // A WebP header that gives 20000 x 20000 pixels, four times what is decoded whole.
            QByteArray chunk("VP8X\x0a\0\0\0" "\0\0\0\0", 12);
            // The header stores each side less one in three bytes, lowest byte first. 19999 is
            // 0x4E1F and is written as 1F 4E 00.
            const int side = 20000 - 1;
            for (int i = 0; i < 2; ++i)
                chunk += QByteArray(1, char(side & 0xff)) + char((side >> 8) & 0xff) + char(side >> 16);
            bytes = "WEBP" + chunk;
            // A RIFF size counts what follows the size field: 4 bytes for "WEBP" and 18 for the
            // chunk, 22 in all. It is written lowest byte first, and the two upper bytes can be
            // fixed at zero for so small a file.
            const quint32 size = quint32(bytes.size());
            bytes = "RIFF" + QByteArray(1, char(size & 0xff)) + char(size >> 8) + char(0) + char(0) + bytes;
            name = QStringLiteral("huge.webp");
        }
        const QString path = dir->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    void aPictureThatCannotBeReadLeavesTheOneThere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");  // what the refusal says of it
        QTest::newRow("a PNG cut short") << "cut" << "cut.png: the file is damaged or incomplete";
        QTest::newRow("a HEIC photo") << "heic" << "cannot read this kind of picture (HEIF image)";
        QTest::newRow("a camera raw file") << "raw" << "cannot read this kind of picture (Canon CR2 raw image)";
        QTest::newRow("a WebP of 400 megapixels") << "webp" << "too large (20000 × 20000 pixels";
    }

    void aPictureThatCannotBeReadLeavesTheOneThere()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        GetInfoWindow info;
        gGetInfoWindow = &info;
        open();
        info.show();
        editor->showTab(WorldEditorWindow::PICTURE_TAB);
        auto* well = control<PictureWell>("WET3", 2);
        auto* name = control<QLabel>("WET3", 3);
        const QString sky = picture(QStringLiteral("sky.png"), {400, 200}, Qt::blue);
        QVERIFY(dropOn(well, QPoint(20, 20), fileDrag({sky})));
        QVERIFY(alerts.alerts.isEmpty());
        // The cache key names the image data, not its looks. Finding the same key after the
        // refusal proves that the info window's picture was not even replaced by an equal one.
        const qint64 shownKey = info.widget()->findChild<InfoImageView*>()->picture().cacheKey();
        // Makes sure that there is a picture at all; otherwise two empty images would pass the
        // later comparison.
        QVERIFY(shownKey != QImage().cacheKey());

        const QString bad = unreadablePicture(kind);
        // The drop itself is accepted, since the drag carries a file. The refusal comes afterwards
        // as an alert.
        QVERIFY(dropOn(well, QPoint(20, 20), fileDrag({bad})));
        QString message;
        QVERIFY(tookOneRefusal(&message));
        QVERIFY2(message.contains(words), qPrintable(message));
        QVERIFY2(message.contains(QFileInfo(bad).fileName()), qPrintable(message));
        // The picture there stays: in the well, in the info window and in the world.
        QVERIFY(well->hasPicture());
        const QImage shown = well->shownImage();
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2).blue(), 255);
        QCOMPARE(name->text(), QStringLiteral("sky.png"));
        QCOMPARE(info.widget()->findChild<InfoImageView*>()->picture().cacheKey(), shownKey);
        // The world must still name the old file, not the one it could not read, because this is
        // what a save goes by.
        QCOMPARE(world().copyPictureDisplayFilename(), QStringLiteral("sky.png"));

        // Save As writes the picture there into the new package.
        FileRef folder;
        QCOMPARE(FileRef::fromPath(dir->path(), &folder), status::kOK);
        QVERIFY(world().doSaveAs(folder, QStringLiteral("Kept.vellisca")).succeeded());
        // Compares the files byte for byte, so a picture encoded anew from the decoded image would
        // not pass.
        QFile original(sky), copied(dir->filePath(QStringLiteral("Kept.vellisca/sky.png")));
        QVERIFY(original.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), original.readAll());
        gGetInfoWindow = nullptr;
    }

    // A phone's 48-megapixel photo, over Qt's own limit on an image's memory: read scaled to
    // what the screens show, while the package gets the file itself.
    void aLargePhotoLoadsScaled()
    {
        const QString photo = dir->filePath(QStringLiteral("PXL_0001.jpg"));
        {
            // This image takes 8064 × 6048 × 3 bytes, about 146 MB. The enclosing block frees it
            // before the editor loads the photo.
            QImage image(8064, 6048, QImage::Format_RGB888);
            image.fill(Qt::red);
            QPainter painter(&image);
            painter.fillRect(4032, 0, 4032, 6048, Qt::blue);
            painter.end();
            QVERIFY(image.save(photo, "JPEG", 50));
        }
        GetInfoWindow info;
        gGetInfoWindow = &info;
        open();
        info.show();
        editor->showTab(WorldEditorWindow::PICTURE_TAB);
        QVERIFY(dropOn(control<PictureWell>("WET3", 2), QPoint(20, 20), fileDrag({photo})));
        QVERIFY(alerts.alerts.isEmpty());
        const QImage loaded = world().getPicture();
        // Expected is the largest size that fits within largestPictureSize() at the photo's own
        // proportions. The check after it makes sure that the photo was really made smaller, which
        // the first alone would not show if the limit were larger than the photo.
        QCOMPARE(loaded.size(), QSize(8064, 6048).scaled(largestPictureSize(), Qt::KeepAspectRatio));
        QVERIFY(loaded.width() < 8064);
        // The samples are taken a quarter and three quarters across, far from the border between
        // the colours. JPEG and scaling both shift colours a little, so limits are used in place
        // of exact values.
        const QColor left = loaded.pixelColor(loaded.width() / 4, loaded.height() / 2);
        const QColor right = loaded.pixelColor(loaded.width() * 3 / 4, loaded.height() / 2);
        QVERIFY(left.red() > 200 && left.blue() < 60);
        QVERIFY(right.blue() > 200 && right.red() < 60);
        // The same key means that the info window shows the very image the world loaded and did
        // not decode the photo a second time.
        QCOMPARE(info.widget()->findChild<InfoImageView*>()->picture().cacheKey(), loaded.cacheKey());
        QCOMPARE(control<QLabel>("WET3", 3)->text(), QStringLiteral("PXL_0001.jpg"));

        FileRef folder;
        QCOMPARE(FileRef::fromPath(dir->path(), &folder), status::kOK);
        QVERIFY(world().doSaveAs(folder, QStringLiteral("Photo.vellisca")).succeeded());
        QFile original(photo), copied(dir->filePath(QStringLiteral("Photo.vellisca/PXL_0001.jpg")));
        QVERIFY(original.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), original.readAll());
        gGetInfoWindow = nullptr;
    }

    void aSidewaysPhotoShowsAsTaken()
    {
        // Stored landscape, red left of blue, with the EXIF orientation of a photo to be turned a
        // quarter clockwise (6): shown upright, red above blue.
        const QString photo = dir->filePath(QStringLiteral("PXL_0002.jpg"));
        {
            QImage image(400, 200, QImage::Format_RGB888);
            image.fill(Qt::red);
            QPainter painter(&image);
            painter.fillRect(200, 0, 200, 200, Qt::blue);
            painter.end();
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, "JPEG", 90));
            // An APP1 segment after the start-of-image marker: "Exif", a big-endian TIFF header
            // and one IFD entry, Orientation (0x0112), SHORT, 1, value 6.
            const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
            const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
            QByteArray segment = QByteArray::fromHex("ffe1");
            // The length counts its own two bytes but not the marker before it: 6 for "Exif" and
            // its zeros, 26 for the TIFF part and 2 for itself make 34. It is written with the
            // high byte first, unlike the WebP sizes above.
            const int length = exif.size() + 2;
            segment.append(char(length >> 8)).append(char(length & 0xff)).append(exif);
            QByteArray jpeg = buffer.data();
            // A JPEG begins with a marker of two bytes, and the segment has to come directly after
            // it, hence position 2.
            jpeg.insert(2, segment);
            QFile file(photo);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
        }
        open();
        editor->showTab(WorldEditorWindow::PICTURE_TAB);
        QVERIFY(dropOn(control<PictureWell>("WET3", 2), QPoint(20, 20), fileDrag({photo})));
        const QImage loaded = world().getPicture();
        // The quarter turn swaps the sides, so 400 × 200 becomes 200 × 400. The two points below
        // lie in the middle of the upper and the lower half.
        QCOMPARE(loaded.size(), QSize(200, 400));
        const QColor top = loaded.pixelColor(100, 100), bottom = loaded.pixelColor(100, 300);
        QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    }

    void theFileDialogs()
    {
        const quint32 existing = addLoopSounds({"Waves.wav"}).first();
        const quint32 birds = world().addGroup(QStringLiteral("Birds"));
        const quint32 lark = addEnvironmentSounds({"Lark.wav"}, birds).first();
        open();

        QVERIFY(editor->handleCommand(WorldEditorWindow::kAddLoopSounds));
        // The command returns while the dialog is still open, so the test can reach the dialog and
        // act for the user.
        QFileDialog* dialog = editor->openFileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->windowTitle(), localizedString(MISC_STRINGS_FILE, SELECT_LOOPING_SOUND_FILES_PROMPT_KEY));
        const int before = beeps->count();
        // The command counts as handled even though it opens nothing: the beep is the whole
        // answer, and the first dialog stays where it is.
        QVERIFY(editor->handleCommand(WorldEditorWindow::kSelectPicture));  // one dialog at a time
        QCOMPARE(beeps->count(), before + 1);
        QCOMPARE(editor->openFileDialog(), dialog);

        // The signal is sent by hand in place of clicks in the dialog, and done() then closes it.
        emit dialog->filesSelected({sound("Rain 1.wav"), sound("Waves.wav"), sound("Rain 2.wav"), sound("Rain 3.wav"),
                                    sound("Rain 4.wav")});
        // QFileDialog makes done() protected, while in QDialog it is public; the cast makes the
        // call possible, and being virtual it still reaches the file dialog's own version.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        QTRY_VERIFY(!editor->openFileDialog());
        // One sound was there before and four of the five files are new. Waves.wav is turned down
        // without keeping the others out.
        QCOMPARE(world().getNumLoopSounds(), 5);
        QCOMPARE(selectedNames(loopList()), QStringList{"Rain 1.wav"});
        QVERIFY(world().getLoopSoundIndex(existing) >= 0);
        QString message;
        QVERIFY(tookOneRefusal(&message));  // Waves.wav was a loop sound already
        QVERIFY2(message.contains(QLatin1String("Waves.wav")), qPrintable(message));

        // Environment sounds go into the group of the selected sound.
        editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        environmentList()->selectOnly(lark);
        editor->handleCommand(WorldEditorWindow::kAddEnvironmentSounds);
        dialog = editor->openFileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), localizedString(MISC_STRINGS_FILE, SELECT_ENVIRONMENT_SOUND_FILES_PROMPT_KEY));
        emit dialog->filesSelected({sound("Owl.wav")});
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        // Lark.wav has place 0, so the sound just added is found at 1. The selection moves on to
        // it.
        const quint32 owl = world().getIndEnvironmentSoundID(1);
        QCOMPARE(world().getEnvironmentSoundGroupID(owl), birds);
        QCOMPARE(environmentList()->selectedItemIDs(), QList<quint32>{owl});
        // With nothing selected, into no group.
        QTRY_VERIFY(!editor->openFileDialog());
        environmentList()->selectionModel()->clearSelection();
        editor->handleCommand(WorldEditorWindow::kAddEnvironmentSounds);
        dialog = editor->openFileDialog();
        emit dialog->filesSelected({sound("Bell.wav")});
        // The files come with the signal sent before, so Bell.wav is added even though the dialog
        // then ends as rejected.
        static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
        QCOMPARE(world().getEnvironmentSoundGroupID(world().getIndEnvironmentSoundID(2)), 0u);

        // Each dialog opens in the folder it was last chosen from.
        QTRY_VERIFY(!editor->openFileDialog());
        const QString elsewhere = dir->filePath("elsewhere");
        QDir().mkpath(elsewhere);
        worldtest::writeToneWav(elsewhere + "/Far.wav", 12000, 1200);
        editor->handleCommand(WorldEditorWindow::kAddEnvironmentSounds);
        dialog = editor->openFileDialog();
        // Stands for the user walking to another folder. The next dialog for environment sounds
        // must start there, although a new dialog object may have been made for it.
        dialog->setDirectory(elsewhere);
        emit dialog->filesSelected({elsewhere + "/Far.wav"});
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        QTRY_VERIFY(!editor->openFileDialog());
        editor->handleCommand(WorldEditorWindow::kAddEnvironmentSounds);
        QCOMPARE(editor->openFileDialog()->directory().absolutePath(), QDir(elsewhere).absolutePath());
        static_cast<QDialog*>(editor->openFileDialog())->done(QDialog::Rejected);

        // The picture dialog takes one file.
        QTRY_VERIFY(!editor->openFileDialog());
        editor->showTab(WorldEditorWindow::PICTURE_TAB);
        editor->handleCommand(WorldEditorWindow::kSelectPicture);
        dialog = editor->openFileDialog();
        // The picture dialog keeps a folder of its own and is not led away by the choice made for
        // the sounds.
        QVERIFY(dialog->directory().absolutePath() != QDir(elsewhere).absolutePath());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->windowTitle(), localizedString(MISC_STRINGS_FILE, SELECT_PICTURE_FILE_PROMPT_KEY));
        emit dialog->filesSelected({picture("sky.png", {30, 30}, Qt::cyan)});
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        QCOMPARE(control<QLabel>("WET3", 3)->text(), QStringLiteral("sky.png"));

        // Hiding the editor closes a dialog that is still open.
        QTRY_VERIFY(!editor->openFileDialog());
        editor->handleCommand(WorldEditorWindow::kSelectPicture);
        QVERIFY(editor->openFileDialog());
        editor->hide();
        // The dialog belongs to the editor's window and could not be used sensibly once that is
        // hidden. Its removal may need the event loop, hence the polling.
        QTRY_VERIFY(!editor->openFileDialog());
    }

    void theDialogsShowOnlySuitableFiles()
    {
        const QString folder = dir->filePath("folder");
        QDir().mkpath(folder);
        // A saved world is a folder with this ending. To the user it is one document, so unlike
        // the ordinary folder above it is not offered for entering.
        const QString package = dir->filePath("Rain.vellisca");
        QDir().mkpath(package);
        const ContentTypeFileFilter sounds(ContentTypeFileFilter::Kind::Sounds);
        const ContentTypeFileFilter pictures(ContentTypeFileFilter::Kind::Pictures);
        const QString wav = sound("tone.wav");
        const QString png = picture("sky.png", {4, 4}, Qt::gray);
        const QString txt = textFile("notes.txt");
        // A sound named like a picture is still a sound: the content decides.
        const QString disguised = dir->filePath("disguised.png");
        QFile::copy(wav, disguised);
        QVERIFY(sounds.acceptsPath(wav, false));
        QVERIFY(sounds.acceptsPath(disguised, false));
        QVERIFY(!sounds.acceptsPath(png, false));
        QVERIFY(!sounds.acceptsPath(txt, false));
        // The second argument says that the path is a folder. Plain folders have to stay visible
        // in both dialogs, or the user could not reach files inside them.
        QVERIFY(sounds.acceptsPath(folder, true));
        QVERIFY(!sounds.acceptsPath(package, true));
        QVERIFY(pictures.acceptsPath(png, false));
        QVERIFY(!pictures.acceptsPath(wav, false));
        QVERIFY(pictures.acceptsPath(folder, true));
        QVERIFY(!pictures.acceptsPath(package, true));
    }

    void theSoundDialogNamesItsFilterAndShowsItsColumns()
    {
        sound(QStringLiteral("Rain 1.wav"), 30.0);
        textFile(QStringLiteral("notes.txt"));
        // A larger font than the toolkit's own, as many users set: the columns grow with it.
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * 1.4);
        QApplication::setFont(font);
        // A failed check returns from the test at once. The guard puts the font back on that way
        // out too, so the tests that follow do not run with the larger one.
        const auto restoreFont = qScopeGuard([] { QApplication::setFont(QFont()); });
        open();
        QVERIFY(editor->handleCommand(WorldEditorWindow::kAddLoopSounds));
        QFileDialog* dialog = editor->openFileDialog();
        QVERIFY(dialog);
        // It shows sound files only, whatever their names: its filter says so.
        auto* filter = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // The box and the tree below are found by the names Qt gives them inside its own dialog;
        // they exist only when Qt draws the dialog itself and the desktop's is not used.
        QVERIFY(filter);
        QCOMPARE(filter->currentText(), QStringLiteral("Sound files"));
        dialog->setDirectory(dir->path());
        dialog->setViewMode(QFileDialog::Detail);
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(details);
        // Qt reads the folder in the background, so the rows appear some time after the folder was
        // set.
        QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) > 0);
        QCoreApplication::processEvents();
        const QModelIndex root = details->rootIndex();
        // Qt's item delegate leaves this much space on either side of a text, so a column needs
        // the width of the text plus twice the margin to show it uncut.
        const int margin = details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1;
        bool sawSound = false;
        for (int row = 0; row < details->model()->rowCount(root); ++row) {
            const QString name = details->model()->index(row, 0, root).data().toString();
            QVERIFY2(name != QStringLiteral("notes.txt"), "a text file shown");
            sawSound = sawSound || name == QStringLiteral("Rain 1.wav");
            // Column 0, the name, is left out: it may be cut when a file name is long. The others
            // have to show their texts in full even with the larger font.
            for (int column = 1; column < 4; ++column) {
                const QString text = details->model()->index(row, column, root).data().toString();
                const int needed = details->fontMetrics().horizontalAdvance(text) + 2 * margin;
                QVERIFY2(details->columnWidth(column) >= needed,
                         qPrintable(QStringLiteral("“%1”: %2 < %3").arg(text).arg(details->columnWidth(column)).arg(needed)));
            }
        }
        // Without this the loop would also pass on a listing that lacked the sound file.
        QVERIFY(sawSound);
        dialog->reject();
    }

    void theHelpButtonShowsOurPage()
    {
        // Without the application's help window there is nowhere to show it.
        QCOMPARE(myGotoHelpPage(localizedString(MISC_STRINGS_FILE, HELP_PAGE_CREATING_A_WORLD_KEY)), -50);
        HelpWindow help;
        // help is a local of this test; cleanup clears the pointer again, also when a check fails
        // half-way.
        gHelpWindow = &help;
        editor->startEditing();
        auto* button = editor->widget()->findChild<QAbstractButton*>(QStringLiteral("helpButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(help.isVisible());
        // The page compiled into the program, in a window of our own.
        QCOMPARE(help.page(), QUrl(QStringLiteral("qrc:/help/CreatingAWorld.html")));
        QVERIFY(help.browser()->toPlainText().contains(QStringLiteral("Loop sounds")));
        QCOMPARE(help.widget()->windowTitle(), QStringLiteral("Creating a World"));
        // A path that leads out of the help folder and a page that does not exist are turned down
        // with the same result, and the page already on show stays.
        QCOMPARE(myGotoHelpPage(QStringLiteral("../etc/passwd")), -43);
        QCOMPARE(myGotoHelpPage(QStringLiteral("NoSuchPage.html")), -43);
        QCOMPARE(help.page(), QUrl(QStringLiteral("qrc:/help/CreatingAWorld.html")));
        // An unknown command gives false, which leaves it free to be offered to the next handler;
        // a command the editor knows gives true even when it is refused.
        QVERIFY(!editor->handleCommand(fourCharCode("none")));
    }

private:
    QModelIndex environmentItemsIndex(quint32 id) { return environmentList()->soundModel()->indexOfItem(id); }
};

QTEST_MAIN(TestWorldEditor)
#include "tst_worldeditor.moc"
