/*
 * Puts the player on the session bus and keeps desktop controllers up to date. Calls from the bus
 * arrive at the two adaptors, which pass them to MprisService, and that turns them into calls on
 * the shell and the playback. In the other direction, signals from those two lead to
 * publishChanges(), which compares the current properties with the last published set and sends
 * the differences. A non-empty m_serviceName marks a completed registration, and both publishing
 * and the destructor depend on it.
 */
#include "app/desktop/MprisService.h"

#include "app/playback/PlaybackControl.h"
#include "app/playback/PlayerShell.h"
#include "platform/FileRef.h"
#include "ui/Globals.h"
#include "world/World.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

namespace {

constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
// Gives an empty string for a null alias or one that does not resolve; metadata() then leaves the
// entry out.
QString fileUrlOf(const FileAlias& alias)
{
    FileRef ref;
    if (alias.isNull() || alias.resolve(&ref) != status::kOK)
        return QString();
    return QUrl::fromLocalFile(ref.path()).toString();
}

}  // namespace

// Each early return leaves m_serviceName empty and no signal connected, so the object stays inert.
// The object is registered before the name, so a client that sees the name appear finds the
// interfaces already there.
MprisService::MprisService(PlayerShell& shell, PlaybackControl& playback)
    : m_shell(shell)
    , m_playback(playback)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The adaptors are children of this object: that is how ExportAdaptors finds them, and how
    // they get deleted.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    if (!bus.registerObject(QLatin1String(OBJECT_PATH), this, QDBusConnection::ExportAdaptors))
        return;
    // One Vellisca runs per session; should the name be taken all the same, the interface's
    // own rule gives each instance a name of its own.
    const QString name = QLatin1String(SERVICE_NAME);
    // With process ID 4321 the second candidate is org.mpris.MediaPlayer2.vellisca.instance4321.
    for (const QString& candidate : {name, name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid())}) {
        if (bus.registerService(candidate)) {
            m_serviceName = candidate;
            break;
        }
    }
    if (m_serviceName.isEmpty()) {
        bus.unregisterObject(QLatin1String(OBJECT_PATH));
        return;
    }
    // The starting point for the comparison in publishChanges(). Keep the keys the same as there:
    // one missing here would count as changed the first time.
    m_published = {{QStringLiteral("PlaybackStatus"), playbackStatus()},
                   {QStringLiteral("Metadata"), metadata()},
                   {QStringLiteral("Volume"), volume()},
                   {QStringLiteral("CanPlay"), canPlay()},
                   {QStringLiteral("CanPause"), canPause()}};
    connect(&m_playback, &PlaybackControl::stateChanged, this, &MprisService::publishChanges);
    connect(&m_playback, &PlaybackControl::volumeChanged, this, &MprisService::publishChanges);
    // Queued, so the properties are read from the event loop and not in the middle of the shell's
    // signal.
    connect(&m_shell, &PlayerShell::worldOpened, this, &MprisService::publishChanges, Qt::QueuedConnection);
    connect(&m_shell, &PlayerShell::worldChanged, this, &MprisService::publishChanges);
}

MprisService::~MprisService()
{
    // With no name there is no object to withdraw either: the constructor did not register it or
    // has already taken it back.
    if (m_serviceName.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(m_serviceName);
    bus.unregisterObject(QLatin1String(OBJECT_PATH));
}

QString MprisService::playbackStatus() const
{
    switch (m_playback.state()) {
    case PlaybackControl::State::Playing:
        return QStringLiteral("Playing");
    case PlaybackControl::State::Paused:
        return QStringLiteral("Paused");
    case PlaybackControl::State::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisService::metadata() const
{
    QVariantMap map;
    // A world without a package file still counts as a track as long as it can play.
    if (!gCurrentWorld || (gCurrentWorld->getPackageAlias().isNull() && !canPlay())) {
        map.insert(QStringLiteral("mpris:trackid"),
                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return map;
    }
    // This ID is the same for every world, so a switch between worlds shows up in the other
    // entries.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/vellisca/Vellisca/CurrentWorld"))));
    QString title = gCurrentWorld->getName();
    const QString packageUrl = fileUrlOf(gCurrentWorld->getPackageAlias());
    // An unnamed world takes its file's name less the last suffix: “Night.Rain.abc” gives
    // “Night.Rain”.
    if (title.isEmpty() && !packageUrl.isEmpty())
        title = QFileInfo(QUrl(packageUrl).toLocalFile()).completeBaseName();
    if (!title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), title);
    // MPRIS defines artist and comment as lists of strings, hence the one-element lists.
    if (!gCurrentWorld->getAuthor().isEmpty())
        map.insert(QStringLiteral("xesam:artist"), QStringList(gCurrentWorld->getAuthor()));
    if (!gCurrentWorld->getDescription().isEmpty())
        map.insert(QStringLiteral("xesam:comment"), QStringList(gCurrentWorld->getDescription()));
    if (!packageUrl.isEmpty())
        map.insert(QStringLiteral("xesam:url"), packageUrl);
    const QString art = fileUrlOf(gCurrentWorld->getPictureFileAlias());
    if (!art.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), art);
    return map;
}

double MprisService::volume() const
{
    return m_playback.masterVolume();
}

// If the playback's volumeChanged has already published the new value, the second call finds no
// difference and sends nothing.
void MprisService::setVolume(double volume)
{
    m_playback.setMasterVolume(volume);
    publishChanges();
}

bool MprisService::canPlay() const
{
    return m_playback.canPlay();
}

// Shares canPlay()'s condition, so it does not depend on whether the world is playing at the
// moment.
bool MprisService::canPause() const
{
    return m_playback.canPlay();
}

bool MprisService::canRaise() const
{
    return m_shell.canRaise();
}

void MprisService::raise()
{
    m_shell.raise();
}

void MprisService::quit()
{
    // After the reply has gone out: the quit may end the event loop at once.
    m_shell.quitFromOutside();
}

void MprisService::play()
{
    m_playback.play();
}

void MprisService::pause()
{
    m_playback.pause();
}

void MprisService::playPause()
{
    m_playback.playPause();
}

void MprisService::openUri(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        return;
    const QString path = url.toLocalFile();
    // Opening waits for the next pass of the event loop, so the bus call can return first. The
    // path is captured by value because the lambda outlives this function.
    QTimer::singleShot(0, &m_shell, [this, path] { m_shell.doOpenDocsEvent({path}); });
}

void MprisService::publishChanges()
{
    if (m_serviceName.isEmpty())
        return;
    const QVariantMap now = {{QStringLiteral("PlaybackStatus"), playbackStatus()},
                             {QStringLiteral("Metadata"), metadata()},
                             {QStringLiteral("Volume"), volume()},
                             {QStringLiteral("CanPlay"), canPlay()},
                             {QStringLiteral("CanPause"), canPause()}};
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // Metadata is compared and sent as a whole: a new title resends the full map, while a
        // pause sends just PlaybackStatus.
        if (m_published.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    if (changed.isEmpty())
        return;
    m_published = now;
    // QtDBus does not announce changes of adaptor properties by itself, so the signal is built by
    // hand. Its arguments are, in order, the interface, the changed values and the names of
    // properties invalidated without a value, of which there are none.
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(OBJECT_PATH), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QLatin1String(kPlayerInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

// The service is both parent and target, so m_service stays valid for the adaptor's lifetime.
MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

bool MprisRootAdaptor::canRaise() const
{
    return m_service->canRaise();
}

QString MprisRootAdaptor::identity() const
{
    return QGuiApplication::applicationDisplayName();
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QGuiApplication::desktopFileName();
}

// Matches openUri(), which ignores any URL that is not a local file.
QStringList MprisRootAdaptor::supportedUriSchemes() const
{
    return {QStringLiteral("file")};
}

QStringList MprisRootAdaptor::supportedMimeTypes() const
{
    return {QStringLiteral("application/x-vellisca-world"), QStringLiteral("application/x-vellisca-world-data")};
}

void MprisRootAdaptor::Raise()
{
    m_service->raise();
}

void MprisRootAdaptor::Quit()
{
    m_service->quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_service->playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_service->metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return m_service->volume();
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    m_service->setVolume(volume);
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_service->canPlay();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_service->canPause();
}

void MprisPlayerAdaptor::Pause()
{
    m_service->pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_service->playPause();
}

// Takes the same path as Pause(), so PlaybackStatus afterwards is whatever state pausing leaves.
void MprisPlayerAdaptor::Stop()
{
    m_service->pause();
}

void MprisPlayerAdaptor::Play()
{
    m_service->play();
}

// The caller gets no error for a URI that is ignored, and a normal return does not mean the world
// has opened.
void MprisPlayerAdaptor::OpenUri(const QString& uri)
{
    m_service->openUri(uri);
}
