// The live view in the editor: a lane clicked selects its group or sound in the lists, a list's
// selection shows its lane selected in every view, and the view follows the playback only
// while it is shown.

#include "EditorFixture.h"

#include "ui/liveview/LiveTimelineView.h"
#include "world/LiveWorld.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

// The fixture is a private base, so its setUp and tearDown are not test slots and have to be
// called from the slots here. Qt Test runs init and cleanup around every test and every data row,
// so each starts with a new set of items.
class TestLiveView final : public QObject, private EditorFixture {
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestCase(); }
    void init()
    {
        // The fixture comes first, because the items below are added to its world. They make three
        // lanes: the loop chain, the group "Birds" with the bird in it, and the drip on its own.
        setUp();
        m_loop = addLoopSounds({"wind.wav"}).first();
        m_group = world().addGroup(QStringLiteral("Birds"));
        m_bird = addEnvironmentSounds({"bird.wav"}, m_group).first();
        m_drip = addEnvironmentSounds({"drip.wav"}).first();
        // Playback is started and moved on by 30 ticks, so there is something to show by the time
        // a test opens the editor.
        world().start();
        playback->ticks(world(), 30);
    }
    void cleanup()
    {
        // Undoes init in reverse order: playback stops before the fixture takes its parts down.
        world().stop();
        tearDown();
    }

    void aClickedLaneSelectsItsItem_data();
    void aClickedLaneSelectsItsItem();
    void theListsSelectTheirLane_data();
    void theListsSelectTheirLane();
    void upAndDownSelectTheNextLane();
    void followsThePlaybackOnlyWhileShown();
    void movesOnWithoutTicksWhileShown();

private:
    LiveTimelineView* view() { return editor->liveView(); }
    // The middle of the lane's row, in the view.
    QPoint pointOfLane(const PlayLane& lane)
    {
        // Tries every second row down the middle of the view until the lane is hit, then goes 6
        // pixels further so that the click lands inside the row and not on its edge. A first hit
        // at 40 gives 46. If the lane is not found, the result is (-1, -1), which the caller must
        // check.
        for (int y = 0; y < view()->height(); y += 2) {
            if (view()->laneAt(QPoint(view()->width() / 2, y)) == lane)
                return QPoint(view()->width() / 2, y + 6);
        }
        return QPoint(-1, -1);
    }
    // Turns the names used in the data tables into lanes. The loop chain has the fixed number 0,
    // while the other lanes carry the ID of their group or sound. A name that is not recognised
    // counts as the lone sound, so a new kind of lane needs its own branch.
    PlayLane laneNamed(const QString& which) const
    {
        if (which == QLatin1String("loop chain"))
            return PlayLane{PlayLane::Kind::LoopChain, 0};
        if (which == QLatin1String("group"))
            return PlayLane{PlayLane::Kind::Group, m_group};
        return PlayLane{PlayLane::Kind::LoneSound, m_drip};
    }

    quint32 m_loop = 0;
    quint32 m_group = 0;
    quint32 m_bird = 0;
    quint32 m_drip = 0;
};

void TestLiveView::aClickedLaneSelectsItsItem_data()
{
    QTest::addColumn<QString>("lane");
    QTest::newRow("loop chain") << "loop chain";
    QTest::newRow("group") << "group";
    QTest::newRow("lone sound") << "lone sound";
}

void TestLiveView::aClickedLaneSelectsItsItem()
{
    QFETCH(QString, lane);
    open();
    editor->showTab(WorldEditorWindow::LIVE_VIEW_TAB);
    // The lanes must be in the view's snapshot before a point can be looked up, and the snapshot
    // arrives some time after the tab is shown, hence the wait.
    QTRY_VERIFY(view()->isVisible() && view()->shownSnapshot().lanes.size() == 3);
    // Both lists are emptied first, so that a selection found afterwards can only come from the
    // click.
    loopList()->clearSelection();
    environmentList()->clearSelection();

    const PlayLane id = laneNamed(lane);
    const QPoint point = pointOfLane(id);
    QVERIFY(point.y() >= 0);
    QTest::mouseClick(view(), Qt::LeftButton, {}, point);
    // The lane is wrapped in an optional because QCOMPARE wants the same type on both sides.
    QCOMPARE(view()->selectedLane(), std::optional<PlayLane>(id));
    // The chain's lane does not carry a sound's ID, so the loop sound is expected by its own ID.
    // For a group or a lone sound the lane and the list item share one ID.
    if (id.kind == PlayLane::Kind::LoopChain)
        QCOMPARE(loopList()->firstSelectedItemID(), m_loop);
    else
        QCOMPARE(environmentList()->firstSelectedItemID(), id.kind == PlayLane::Kind::Group ? m_group : m_drip);
    // The view shown stays the live one: a click selects, it does not leave the tab.
    QCOMPARE(editor->currentTab(), WorldEditorWindow::LIVE_VIEW_TAB);
}

void TestLiveView::theListsSelectTheirLane_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("lane");
    QTest::newRow("loop sound") << "loop" << "loop chain";
    QTest::newRow("group") << "group" << "group";
    // The bird has no lane of its own: selecting it must show the lane of its group.
    QTest::newRow("sound of the group") << "bird" << "group";
    QTest::newRow("lone sound") << "drip" << "lone sound";
}

void TestLiveView::theListsSelectTheirLane()
{
    QFETCH(QString, item);
    QFETCH(QString, lane);
    // A view of its own window follows the lists as the editor's tab does.
    LiveTimelineView other(*editor->liveWorld());
    editor->attachLiveView(&other);
    open();
    loopList()->clearSelection();
    environmentList()->clearSelection();
    // Starting without a lane makes sure the one found below comes from the selection made here.
    QCOMPARE(view()->selectedLane(), std::optional<PlayLane>());
    if (item == QLatin1String("loop")) {
        loopList()->selectOnly(m_loop);
    } else {
        environmentList()->selectOnly(item == QLatin1String("group") ? m_group
                                      : item == QLatin1String("bird") ? m_bird
                                                                      : m_drip);
    }
    // Both views are compared with the same lane, so a change that reaches the editor's tab but
    // not the attached view fails here.
    const std::optional<PlayLane> expected = laneNamed(lane);
    QCOMPARE(view()->selectedLane(), expected);
    QCOMPARE(other.selectedLane(), expected);
    // Nothing selected: no lane.
    (item == QLatin1String("loop") ? loopList() : environmentList())->clearSelection();
    QCOMPARE(view()->selectedLane(), std::optional<PlayLane>());
    QCOMPARE(other.selectedLane(), std::optional<PlayLane>());
}

void TestLiveView::upAndDownSelectTheNextLane()
{
    open();
    editor->showTab(WorldEditorWindow::LIVE_VIEW_TAB);
    QTRY_VERIFY(view()->shownSnapshot().lanes.size() == 3);
    loopList()->clearSelection();
    environmentList()->clearSelection();
    // With nothing selected, Down goes to the first lane. The next three presses go to the group,
    // to the lone sound, and then nowhere, as the selection does not wrap round. Up then leads
    // back to the group.
    QTest::keyClick(view(), Qt::Key_Down);
    QCOMPARE(view()->selectedLane(), std::optional<PlayLane>(laneNamed(QStringLiteral("loop chain"))));
    QCOMPARE(loopList()->firstSelectedItemID(), m_loop);
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Down);  // the last lane stays
    QCOMPARE(view()->selectedLane(), std::optional<PlayLane>(laneNamed(QStringLiteral("lone sound"))));
    QCOMPARE(environmentList()->firstSelectedItemID(), m_drip);
    QTest::keyClick(view(), Qt::Key_Up);
    QCOMPARE(environmentList()->firstSelectedItemID(), m_group);
}

void TestLiveView::followsThePlaybackOnlyWhileShown()
{
    open();
    editor->showTab(WorldEditorWindow::LIVE_VIEW_TAB);
    // The counter may already have moved when the tab is shown, so the test looks for growth from
    // this value and not for a fixed number.
    const quint64 shownAt = view()->framesTaken();
    QTRY_VERIFY(view()->framesTaken() > shownAt + 5);
    QTRY_VERIFY(view()->picturesPainted() > 0);

    editor->showTab(WorldEditorWindow::LOOP_SOUNDS_TAB);
    QVERIFY(!view()->isVisible());
    // Lets events left over from the tab change run before the counters are read; a late one would
    // otherwise count as work done while hidden.
    QCoreApplication::processEvents();
    const quint64 frames = view()->framesTaken();
    const quint64 paints = view()->picturesPainted();
    // The first wait would show frames taken by a timer, and the ticks after it frames taken
    // because of the playback. The second wait gives a queued repaint time to happen.
    QTest::qWait(300);
    playback->ticks(world(), 5);
    QTest::qWait(100);
    QCOMPARE(view()->framesTaken(), frames);
    QCOMPARE(view()->picturesPainted(), paints);

    editor->showTab(WorldEditorWindow::LIVE_VIEW_TAB);
    QTRY_VERIFY(view()->framesTaken() > frames + 5);
    // Hiding the whole window leaves the live tab the current one, so the view has to go by its
    // real visibility and not by the chosen tab.
    editor->hide();
    QCoreApplication::processEvents();
    const quint64 hidden = view()->framesTaken();
    QTest::qWait(300);
    QCOMPARE(view()->framesTaken(), hidden);
}

// The playback's tick may sleep for a second when nothing is due: a shown view moves on by
// itself, and a hidden one still takes nothing.
void TestLiveView::movesOnWithoutTicksWhileShown()
{
    open();
    editor->showTab(WorldEditorWindow::LIVE_VIEW_TAB);
    QTRY_VERIFY(view()->isVisible());
    world().stop();  // no ticks from here on
    QCoreApplication::processEvents();
    const quint64 frames = view()->framesTaken();
    // Three more frames are enough, and the limit is generous, because without ticks the view may
    // move on more slowly.
    QTRY_VERIFY_WITH_TIMEOUT(view()->framesTaken() > frames + 2, 5000);

    editor->showTab(WorldEditorWindow::LOOP_SOUNDS_TAB);
    QCoreApplication::processEvents();
    const quint64 hidden = view()->framesTaken();
    // Longer than the second that a tick may sleep, so a view still updating at such a slow pace
    // would be caught.
    QTest::qWait(1200);
    QCOMPARE(view()->framesTaken(), hidden);
}

QTEST_MAIN(TestLiveView)
#include "tst_liveview.moc"
