/*
 * Turns one decoded request into calls on the player's controls and returns the answer to send
 * back. The verb picks a branch in answer(), and arguments are checked before a control is
 * touched, so a refused request changes nothing. A verb that matches no branch comes back as
 * Unknown. status() only reads the world, the playback and the sleep timer, and its map travels in
 * the answer's values.
 */
#include "app/remote/RemoteControl.h"

#include "app/playback/PlaybackControl.h"
#include "app/playback/PlayerShell.h"
#include "app/playback/SleepTimer.h"
#include "platform/FileRef.h"
#include "ui/Globals.h"
#include "world/World.h"

#include <QCoreApplication>

#include <cmath>

namespace {

remote::Answer refused(const QString& message)
{
    remote::Answer answer;
    answer.outcome = remote::Answer::Outcome::Refused;
    answer.message = message;
    return answer;
}

// A whole number from `arguments`, within [low, high]; false when there is none.
bool wholeArgument(const QVariantMap& arguments, const char* name, int low, int high, int* value)
{
    const QVariant v = arguments.value(QLatin1String(name));
    // The type must be exactly Int: a missing argument gives an invalid QVariant and a string such
    // as "50" is not converted, so both are turned down.
    if (v.typeId() != QMetaType::Int)
        return false;
    *value = v.toInt();
    // `value` is already written when the range check fails, so callers use it only after true.
    return *value >= low && *value <= high;
}

}  // namespace

RemoteControl::RemoteControl(PlayerShell& shell, PlaybackControl& playback) : m_shell(shell), m_playback(playback)
{
}

remote::Answer RemoteControl::answer(const remote::Request& request)
{
    const QString& verb = request.verb;
    remote::Answer done;
    if (verb == QLatin1String(remote::kStatus)) {
        done.values = status();
        return done;
    }
    if (verb == QLatin1String(remote::kPause)) {
        m_playback.pause();
        return done;
    }
    // Both verbs share this check. A player that is already Playing passes it even if canPlay() is
    // false, so toggle can still pause it.
    if (verb == QLatin1String(remote::kPlay) || verb == QLatin1String(remote::kToggle)) {
        // Nothing would be heard: said, rather than taken for done.
        if (!m_playback.canPlay() && m_playback.state() != PlaybackControl::State::Playing)
            return refused(tr("The world has no sound that can play."));
        if (verb == QLatin1String(remote::kPlay))
            m_playback.play();
        else
            m_playback.playPause();
        return done;
    }
    if (verb == QLatin1String(remote::kVolume)) {
        int percent = 0;
        if (!wholeArgument(request.arguments, "percent", 0, 100, &percent))
            return refused(tr("The volume is a whole number from 0 to 100."));
        // Dividing by 100.0 keeps the fraction: 35 becomes 0.35, where whole-number division would
        // give 0.
        m_playback.setMasterVolume(percent / 100.0);
        return done;
    }
    if (verb == QLatin1String(remote::kVolumeUp) || verb == QLatin1String(remote::kVolumeDown)) {
        m_playback.stepMasterVolume(verb == QLatin1String(remote::kVolumeUp) ? 1 : -1);
        return done;
    }
    if (verb == QLatin1String(remote::kSleep)) {
        int minutes = 0;
        if (!wholeArgument(request.arguments, "minutes", 0, remote::MAX_SLEEP_MINUTES, &minutes))
            return refused(tr("The sleep timer takes a whole number of minutes from 0 to %1.").arg(remote::MAX_SLEEP_MINUTES));
        SleepTimer* timer = m_shell.sleepTimer();
        if (!timer)
            return refused(tr("Vellisca is quitting."));
        // 90 minutes start the timer with 5400.0 seconds; 0 passes the range check too and cancels
        // it.
        if (minutes > 0)
            timer->start(minutes * 60.0);
        else
            timer->cancel();
        return done;
    }
    if (verb == QLatin1String(remote::kQuit)) {
        m_shell.quitFromOutside();
        return done;
    }
    remote::Answer unknown;
    unknown.outcome = remote::Answer::Outcome::Unknown;
    return unknown;
}

QVariantMap RemoteControl::status() const
{
    QVariantMap values;
    if (gCurrentWorld) {
        FileRef package;
        // A name before :: never finds a function, so `status` here is the namespace and not this
        // method.
        const bool hasPackage = gCurrentWorld->getPackageAlias().resolve(&package) == status::kOK;
        QString name = gCurrentWorld->getName();
        if (name.isEmpty() && hasPackage)
            name = package.displayName();
        if (!name.isEmpty())
            values.insert(QStringLiteral("world"), name);
        if (hasPackage)
            values.insert(QStringLiteral("package"), package.path());
    }
    switch (m_playback.state()) {
    case PlaybackControl::State::Playing: values.insert(QStringLiteral("state"), QStringLiteral("playing")); break;
    case PlaybackControl::State::Paused: values.insert(QStringLiteral("state"), QStringLiteral("paused")); break;
    case PlaybackControl::State::Stopped: values.insert(QStringLiteral("state"), QStringLiteral("stopped")); break;
    }
    // Rounded, not cut: 0.29 * 100.0 comes out just under 29 in a double, and a plain cast would
    // report 28.
    values.insert(QStringLiteral("volume"), int(std::lround(m_playback.masterVolume() * 100.0)));
    // Rounded up, so that a running timer with 0.4 seconds left reports 1 rather than 0.
    if (const SleepTimer* timer = m_shell.sleepTimer(); timer && timer->isRunning())
        values.insert(QStringLiteral("sleepSeconds"), int(std::ceil(timer->remainingSeconds())));
    return values;
}
