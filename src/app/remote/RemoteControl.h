#pragma once

#include "app/remote/RemoteRequest.h"

#include <QCoreApplication>

class PlaybackControl;
class PlayerShell;

// Carries out what the command line asks of the running Vellisca, through the same controls as
// the menus and the media controls: the pause, the master volume, the sleep timer, the quit.
// Main thread only.
class RemoteControl final {
    Q_DECLARE_TR_FUNCTIONS(RemoteControl)

public:
    RemoteControl(PlayerShell& shell, PlaybackControl& playback);

    remote::Answer answer(const remote::Request& request);

    // What --status says.
    QVariantMap status() const;

private:
    PlayerShell& m_shell;
    PlaybackControl& m_playback;
};
