/*
 * Combines two reasons for a responsive sound device, the editor being shown and a recent volume
 * change, in one shared state and hands the result to AudioEngine through apply() when either
 * changes.
 */
#include "ui/SoundResponsiveness.h"

#include "audio/AudioEngine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

struct State {
    bool editorShown = false;
    bool volumeChanging = false;
    QPointer<QTimer> settle;  // owned by the application
};

State& state()
{
    static State s;
    return s;
}

void apply()
{
    AudioEngine::setResponsive(soundresponsiveness::wanted());
}

}  // namespace

namespace soundresponsiveness {

void setEditorShown(bool shown)
{
    if (state().editorShown == shown)
        return;
    state().editorShown = shown;
    apply();
}

void volumeChanging()
{
    State& s = state();
    if (s.settle == nullptr && QCoreApplication::instance() != nullptr) {
        s.settle = new QTimer(QCoreApplication::instance());
        s.settle->setSingleShot(true);
        s.settle->setInterval(kAfterVolumeMs);
        QObject::connect(s.settle, &QTimer::timeout, [] {
            state().volumeChanging = false;
            apply();
        });
    }
    // Starting the running timer restarts it: with changes at 0 and 2000 ms, it fires at 5000 ms.
    if (s.settle != nullptr)
        s.settle->start();
    if (!s.volumeChanging) {
        // Without a timer nothing would clear the flag, so it stays false.
        s.volumeChanging = s.settle != nullptr;
        apply();
    }
}

bool wanted()
{
    return state().editorShown || state().volumeChanging;
}

}  // namespace soundresponsiveness
