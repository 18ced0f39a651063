// Warning marks on the loop-sound list: sounds made here that click or gap where they loop
// get a mark and a tooltip saying what was found; a smooth one gets none.

#include "ui/SvgArtwork.h"
#include "../audio/AudioTestSupport.h"
#include "platform/FileAlias.h"
#include "ui/editor/LoopSeamMarks.h"
#include "ui/editor/SoundListModel.h"
#include "world/World.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// At this rate one cycle of 480 Hz is exactly 100 frames, which lets the tests place the loop's
// end at a chosen point of the wave.
constexpr int kRate = 48000;

// 2 s of a 480 Hz sine (100 frames a cycle), plus `extra` frames of it, then `silence` frames
// of silence.
QString writeLoop(const QTemporaryDir& dir, const QString& name, int extra, int silence)
{
    QVector<float> samples;
    // Without extra frames there are 96000, or 960 full cycles, and the end runs smoothly into the
    // start. With 25 more the last sample is near the peak, about 0.399, and jumps to 0 at the
    // loop: a click.
    for (int i = 0; i < 2 * kRate + extra; ++i)
        samples.append(float(0.4 * std::sin(2.0 * M_PI * 480.0 * i / kRate)));
    samples += QVector<float>(silence, 0.0f);
    const QString path = dir.filePath(name);
    // An empty string stands for a failed write.
    return audiotest::writeWav16(path, kRate, 1, samples) ? path : QString();
}

}  // namespace

class TestLoopSeamMarks final : public QObject {
    Q_OBJECT

private slots:
    void marksWhatWouldClickOrGap();
    void itemsGoneBeforeTheirResult();
};

void TestLoopSeamMarks::marksWhatWouldClickOrGap()
{
    // Declared before the world and the model, so the folder and its sounds are removed only after
    // those are gone.
    QTemporaryDir dir;
    const QString smooth = writeLoop(dir, QStringLiteral("Smooth.wav"), 0, 0);
    const QString clicks = writeLoop(dir, QStringLiteral("Clicks.wav"), 25, 0);
    // 48000 / 20 is 2400 frames, the 50 ms expected in the tooltip below.
    const QString gaps = writeLoop(dir, QStringLiteral("Gaps.wav"), 0, kRate / 20);
    QVERIFY(!smooth.isEmpty() && !clicks.isEmpty() && !gaps.isEmpty());

    World world;
    SoundListModel model(world, SoundListModel::Kind::LoopSounds);
    LoopSeamMarks marks(&model);
    // The spy is in place before any item is added, so no result can be missed.
    QSignalSpy marked(&marks, &LoopSeamMarks::marked);
    const quint32 smoothID = world.addLoopSound(FileAlias::ofPath(smooth));
    const quint32 clicksID = world.addLoopSound(FileAlias::ofPath(clicks));
    const quint32 gapsID = world.addLoopSound(FileAlias::ofPath(gaps));
    model.addItems({smoothID, clicksID, gapsID});
    // The smooth sound is reported too: the signal says that a check is finished, not that
    // something was found. That is why three are expected for two warnings.
    QTRY_COMPARE_WITH_TIMEOUT(marked.count(), 3, 10000);
    QCOMPARE(marks.pending(), 0);

    // QIcon has no comparison of its own, so icons are drawn at the same size and compared pixel
    // by pixel.
    const QIcon warning = svgArtworkIcon(QStringLiteral("warning.svg"), QSize(16, 16));
    auto isWarning = [&](quint32 id) {
        const QIcon icon = model.data(model.indexOfItem(id), Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(16).toImage() == warning.pixmap(16).toImage();
    };
    auto tip = [&](quint32 id) { return model.data(model.indexOfItem(id), Qt::ToolTipRole).toString(); };
    QVERIFY(!isWarning(smoothID));
    QCOMPARE(tip(smoothID), QStringLiteral("Smooth.wav"));
    QVERIFY(isWarning(clicksID));
    QVERIFY2(tip(clicksID).startsWith(QStringLiteral("Clicks.wav\nIt may click where it loops")), qPrintable(tip(clicksID)));
    QVERIFY(isWarning(gapsID));
    QVERIFY2(tip(gapsID).contains(QStringLiteral("50 ms of silence at its end")), qPrintable(tip(gapsID)));
    // The name shown stays the name.
    QCOMPARE(model.data(model.indexOfItem(gapsID), Qt::DisplayRole).toString(), QStringLiteral("Gaps.wav"));

    // The world opened again in the editor: listed anew, checked anew.
    model.clear();
    // Clearing the list drops the warning with it, while the sound stays in the world and keeps
    // its ID. Adding that ID again must therefore start a new check.
    QCOMPARE(model.itemWarning(clicksID), QString());
    marked.clear();
    model.addItems({clicksID});
    QTRY_COMPARE_WITH_TIMEOUT(marked.count(), 1, 10000);
    QVERIFY(!model.itemWarning(clicksID).isEmpty());
}

void TestLoopSeamMarks::itemsGoneBeforeTheirResult()
{
    QTemporaryDir dir;
    const QString clicks = writeLoop(dir, QStringLiteral("Clicks.wav"), 25, 0);
    const QString other = writeLoop(dir, QStringLiteral("Other.wav"), 25, 0);
    World world;
    SoundListModel model(world, SoundListModel::Kind::LoopSounds);
    // Held by pointer so that it can be destroyed further down while the model is still alive.
    auto marks = std::make_unique<LoopSeamMarks>(&model);
    QSignalSpy marked(marks.get(), &LoopSeamMarks::marked);
    const quint32 first = world.addLoopSound(FileAlias::ofPath(clicks));
    const quint32 second = world.addLoopSound(FileAlias::ofPath(other));
    model.addItems({first, second});
    model.removeItems({first});
    // Waits for the pending checks and not for the signals, because the removed item has to be
    // counted off as well although it gives no signal.
    QTRY_COMPARE_WITH_TIMEOUT(marks->pending(), 0, 10000);
    QCOMPARE(marked.count(), 1);  // only the item still listed
    QVERIFY(model.itemWarning(first).isNull());
    QVERIFY(!model.itemWarning(second).isEmpty());

    // Destroyed with checks under way: nothing arrives afterwards.
    model.addItems({first});
    marks.reset();
    // Runs the event loop for a while, so that a late result would have the chance to reach the
    // model and fail the check below.
    QTest::qWait(100);
    QVERIFY(model.itemWarning(first).isNull());
}

QTEST_MAIN(TestLoopSeamMarks)
#include "tst_loopseammarks.moc"
