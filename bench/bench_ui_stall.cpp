// ui_stall_max_ms: the longest time the main thread spends in one event (a QApplication::notify
// of the event loop's own, everything it sets off included) while the world editor's minimum
// volume slider is dragged, at 60 moves a second for 3 s, and then a minimum interval is typed
// into its field, key by key, over 2 s; target < 16 (one frame at 60 Hz). The world has 100
// sounds (50 loop sounds and 50 environment sounds, WAV files of 2 to 6 s) and plays in real
// time to SDL's dummy device, on the offscreen platform. Also the 99th percentile of the same
// events. ui_stall_live_view_max_ms and _p99_ms: the same again with the live view open beside
// the editor in its own window, following the playback; to stay as the first.

#include "BenchSupport.h"

#include "audio/AudioEngine.h"
#include "platform/FileAlias.h"
#include "ui/AlertPresenter.h"
#include "ui/Globals.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundListModel.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/liveview/LiveViewWindow.h"
#include "world/World.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Times every event the event loop delivers; events sent from inside one count in it.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_measuring || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const double start = bench::wallSeconds();
        const bool result = QApplication::notify(receiver, event);
        const double ms = (bench::wallSeconds() - start) * 1000.0;
        m_durations.push_back(ms);
        if (ms > m_longest) {
            m_longest = ms;
            m_longestWhat = QStringLiteral("event %1 to a %2 \"%3\"")
                                .arg(int(event->type()))
                                .arg(QString::fromLatin1(receiver->metaObject()->className()), receiver->objectName());
        }
        --m_depth;
        return result;
    }

    void setMeasuring(bool on) { m_measuring = on; }
    void forget()
    {
        m_durations.clear();
        m_longest = 0.0;
        m_longestWhat.clear();
    }
    std::vector<double> durations() const { return m_durations; }
    QString longestWhat() const { return m_longestWhat; }

private:
    bool m_measuring = false;
    int m_depth = 0;
    std::vector<double> m_durations;
    double m_longest = 0.0;
    QString m_longestWhat;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    TimedApplication app(argc, argv);
    QTemporaryDir dir;
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    AudioEngine::useRealtimeOutput();

    gCurrentWorld = new World;
    quint32 firstEnvironmentSound = 0;
    for (int i = 0; i < World::MAX_LOOP_SOUNDS + World::MAX_ENVIRONMENT_SOUNDS; ++i) {
        const bool loop = i < World::MAX_LOOP_SOUNDS;
        const QString path = dir.filePath(QStringLiteral("%1%2.wav").arg(loop ? "Loop" : "Chirp").arg(i, 2, 10, QLatin1Char('0')));
        if (!bench::writeSawtoothWav(path, 48000, 2, 48000 * (2 + i % 5), 40 + i, 200)) {
            std::fprintf(stderr, "bench_ui_stall: cannot write %s\n", qPrintable(path));
            return 1;
        }
        const FileAlias alias = FileAlias::ofPath(path);
        if (loop) {
            gCurrentWorld->addLoopSound(alias);
        } else {
            const quint32 id = gCurrentWorld->addEnvironmentSound(alias);
            gCurrentWorld->setEnvironmentSoundMinInterval(id, 1);
            gCurrentWorld->setEnvironmentSoundMaxInterval(id, 3);
            if (firstEnvironmentSound == 0)
                firstEnvironmentSound = id;
        }
    }

    QtAlertPresenter alerts;
    auto* editor = new WorldEditorWindow(alerts);
    editor->startEditing();  // showing the editor starts the playback
    editor->widget()->resize(1100, 700);
    editor->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
    auto* list = qobject_cast<SoundListView*>(editor->myGetControlByID("WET2", 3));
    auto* slider = qobject_cast<ExactValueSlider*>(editor->myGetControlByID("WET2", 10));
    auto* field = qobject_cast<QLineEdit*>(editor->myGetControlByID("WET2", 19));
    if (list == nullptr || slider == nullptr || field == nullptr || !gCurrentWorld->isPlaying()) {
        std::fprintf(stderr, "bench_ui_stall: the editor's controls or the playback are missing\n");
        return 1;
    }
    list->selectionModel()->select(list->soundModel()->indexOfItem(firstEnvironmentSound),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    runFor(500);  // settled: shown, painted, sounds started

    std::unique_ptr<LiveViewWindow> liveView;
    for (const bool withLiveView : {false, true}) {
        if (withLiveView) {
            liveView = std::make_unique<LiveViewWindow>(*editor->liveWorld());
            liveView->widget()->resize(1100, 700);
            liveView->widget()->show();
            editor->widget()->activateWindow();
            runFor(500);
        }
        app.forget();
        app.setMeasuring(true);
        // The drag: press on the handle, move across the groove and back, release.
        const int y = slider->height() / 2;
        const int left = 4;
        const int right = slider->width() - 4;
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(left + (right - left) * slider->value() / 100, y));
        for (int step = 0; step < 180; ++step) {
            const int phase = step % 60;
            const int x = phase < 30 ? left + (right - left) * phase / 30 : right - (right - left) * (phase - 30) / 30;
            QTimer::singleShot(step * 1000 / 60, slider, [slider, x, y] { QTest::mouseMove(slider, QPoint(x, y)); });
        }
        runFor(3000 + 50);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(left, y));
        // The typing: a new value, one key every 200 ms.
        field->setFocus();
        field->selectAll();
        const QString keys = QStringLiteral("\b12\b\b7\b25");
        for (int i = 0; i < keys.size(); ++i) {
            const QChar key = keys[i];
            QTimer::singleShot(i * 200, field, [field, key] {
                if (key == QLatin1Char('\b'))
                    QTest::keyClick(field, Qt::Key_Backspace);
                else
                    QTest::keyClicks(field, QString(key));
            });
        }
        runFor(2000 + 50);
        app.setMeasuring(false);

        std::vector<double> durations = app.durations();
        std::sort(durations.begin(), durations.end());
        if (durations.empty() || !gCurrentWorld->isPlaying()) {
            std::fprintf(stderr, "bench_ui_stall: nothing measured\n");
            return 1;
        }
        std::fprintf(stderr, "bench_ui_stall: %zu events, slider at %d, field \"%s\", %d movies\n", durations.size(),
                     slider->value(), qPrintable(field->text()), int(gCurrentWorld->getNumMovies()));
        std::fprintf(stderr, "bench_ui_stall: the longest was %s\n", qPrintable(app.longestWhat()));
        bench::figure(withLiveView ? "ui_stall_live_view_max_ms" : "ui_stall_max_ms", durations.back(), "ms");
        bench::figure(withLiveView ? "ui_stall_live_view_p99_ms" : "ui_stall_p99_ms", durations[durations.size() * 99 / 100], "ms");
    }
    liveView.reset();
    delete editor;
    delete gCurrentWorld;
    gCurrentWorld = nullptr;
    AudioEngine::shutdown();
    return 0;
}
