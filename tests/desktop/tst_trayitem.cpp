// The tray icon as a desktop's panel meets it: a status notifier watcher of the test's own on
// the session bus of dbus-run-session, the real vellisca on the demo world on a display server
// of its own (Wayland, and X11). The program registers its item with the watcher; the item's
// properties name it; its menu, read and clicked through the dbusmenu interface it exports,
// holds the known worlds, the volume levels, Pause and Quit, and a click on an entry does what
// the entry says.

#include "DisplayServer.h"
#include "TestTools.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using desktoptest::DisplayServer;

namespace {

constexpr int kWaitMs = 20000;
constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kMpris[] = "org.mpris.MediaPlayer2.vellisca";

}  // namespace

// What a panel runs: it takes the items' registrations and forgets an item whose owner leaves
// the bus. It says a host is there, which is what an application asks before it shows an item.
class StatusNotifierWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    StatusNotifierWatcher()
    {
        m_owners.setConnection(QDBusConnection::sessionBus());
        m_owners.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&m_owners, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& owner) {
            for (const QString& item : m_items.keys(owner)) {
                m_items.remove(item);
                emit StatusNotifierItemUnregistered(item);
            }
        });
    }

    QStringList registeredItems() const { return m_items.keys(); }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // The item as "bus name/object path".
    QString firstItem() const { return m_items.isEmpty() ? QString() : m_items.firstKey(); }

public slots:
    // `service` is the item's bus name, or an object path on the caller's connection.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        const QString owner = message.service();
        const QString item = service.startsWith(QLatin1Char('/')) ? owner + service : service + QStringLiteral("/StatusNotifierItem");
        m_items.insert(item, owner);
        m_owners.addWatchedService(owner);
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QMap<QString, QString> m_items;  // item -> the unique name of its owner
    QDBusServiceWatcher m_owners;
};

namespace {

// One entry of a dbusmenu layout.
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;

    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
    bool visible() const { return properties.value(QStringLiteral("visible"), true).toBool(); }
    // The first visible entry, this one or below, whose label is `label`.
    const MenuNode* find(const QString& label) const
    {
        if (visible() && this->label() == label)
            return this;
        for (const MenuNode& child : children) {
            if (const MenuNode* found = child.find(label))
                return found;
        }
        return nullptr;
    }
    QStringList visibleLabels() const
    {
        QStringList labels;
        for (const MenuNode& child : children) {
            if (child.visible())
                labels.append(child.properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                                  ? QStringLiteral("-")
                                  : child.label());
        }
        return labels;
    }
};

// (ia{sv}av), each child a variant holding the same structure.
MenuNode readNode(const QDBusArgument& argument)
{
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.append(readNode(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

QVariant itemProperty(const QString& service, const QString& path, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({QLatin1String(kItemInterface), name});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QString playbackStatus()
{
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(kMpris), QStringLiteral("/org/mpris/MediaPlayer2"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlaybackStatus")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

}  // namespace

class TestTrayItem final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void itemAndMenuOverTheBus_data();
    void itemAndMenuOverTheBus();

private:
    // The menu's layout from the root down; false with a message when the call failed.
    bool layout(MenuNode* root, QString* error);
    bool menuCall(const QString& method, const QVariantList& arguments, QString* error);
    bool click(const MenuNode& entry, QString* error);

    StatusNotifierWatcher m_watcher;
    QString m_itemService;
    QString m_menuPath;
};

void TestTrayItem::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.registerObject(QLatin1String(kWatcherPath), &m_watcher,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                    | QDBusConnection::ExportAllProperties),
             qPrintable(bus.lastError().message()));
    QVERIFY2(bus.registerService(QLatin1String(kWatcherService)), qPrintable(bus.lastError().message()));
}

bool TestTrayItem::menuCall(const QString& method, const QVariantList& arguments, QString* error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_itemService, m_menuPath, QLatin1String(kMenuInterface), method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kWaitMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    *error = method + QStringLiteral(": ") + reply.errorMessage();
    return false;
}

bool TestTrayItem::layout(MenuNode* root, QString* error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_itemService, m_menuPath, QLatin1String(kMenuInterface),
                                                       QStringLiteral("GetLayout"));
    call.setArguments({0, -1, QStringList()});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        *error = QStringLiteral("GetLayout: ") + reply.errorMessage();
        return false;
    }
    *root = readNode(reply.arguments().at(1).value<QDBusArgument>());
    return true;
}

bool TestTrayItem::click(const MenuNode& entry, QString* error)
{
    return menuCall(QStringLiteral("Event"),
                    {entry.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), uint(0)}, error);
}

void TestTrayItem::itemAndMenuOverTheBus_data()
{
    QTest::addColumn<DisplayServer::Kind>("kind");
    QTest::newRow("wayland") << DisplayServer::Kind::Wayland;
    QTest::newRow("x11") << DisplayServer::Kind::X11;
}

void TestTrayItem::itemAndMenuOverTheBus()
{
    QFETCH(DisplayServer::Kind, kind);
    const QString missing = DisplayServer::missingPackage(kind);
    VELLISCA_REQUIRE_TOOL(missing.isEmpty(), missing, qPrintable(missing));
    DisplayServer display(kind);
    QString error;
    QVERIFY2(display.start(&error), qPrintable(error));

    QTemporaryDir dir;
    for (const char* folder : {"config", "cache"})
        QVERIFY(QDir(dir.path()).mkpath(QLatin1String(folder)));
    QProcessEnvironment env = display.clientEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    QProcess app;
    app.setProcessEnvironment(env);
    QSignalSpy registered(&m_watcher, &StatusNotifierWatcher::StatusNotifierItemRegistered);
    QSignalSpy unregistered(&m_watcher, &StatusNotifierWatcher::StatusNotifierItemUnregistered);
    app.start(QStringLiteral(VELLISCA_BINARY), {QStringLiteral(VELLISCA_DEMO_WORLD)});
    QVERIFY(app.waitForStarted(kWaitMs));
    auto stopApp = qScopeGuard([&app] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(kWaitMs);
        }
    });

    // The item registers once, with the watcher the test runs.
    QTRY_COMPARE_WITH_TIMEOUT(registered.size(), 1, kWaitMs);
    const QString item = registered.first().first().toString();
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    m_itemService = item.left(slash);
    const QString itemPath = item.mid(slash);
    QCOMPARE(m_watcher.registeredItems(), QStringList{item});

    // What the panel shows: the program's name (Qt gives its application name, the one of the
    // desktop file and the folders) and icon, its display name as the tooltip, the menu.
    QCOMPARE(itemProperty(m_itemService, itemPath, QStringLiteral("Id")).toString(), QStringLiteral("vellisca"));
    QCOMPARE(itemProperty(m_itemService, itemPath, QStringLiteral("Title")).toString(), QStringLiteral("vellisca"));
    QCOMPARE(itemProperty(m_itemService, itemPath, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    QCOMPARE(itemProperty(m_itemService, itemPath, QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));
    const QVariant iconName = itemProperty(m_itemService, itemPath, QStringLiteral("IconName"));
    const QVariant iconPixmap = itemProperty(m_itemService, itemPath, QStringLiteral("IconPixmap"));
    QVERIFY2(!iconName.toString().isEmpty() || iconPixmap.value<QDBusArgument>().currentType() == QDBusArgument::ArrayType,
             "the item has no icon");
    // The tooltip: (icon name, icon pixmaps, title, text).
    const QDBusArgument toolTip = itemProperty(m_itemService, itemPath, QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString toolTipIcon;
    QString toolTipTitle;
    toolTip.beginStructure();
    toolTip >> toolTipIcon;
    toolTip.beginArray();
    while (!toolTip.atEnd()) {
        toolTip.beginStructure();
        int width = 0;
        int height = 0;
        QByteArray pixels;
        toolTip >> width >> height >> pixels;
        toolTip.endStructure();
    }
    toolTip.endArray();
    toolTip >> toolTipTitle;
    toolTip.endStructure();
    QVERIFY2(toolTipTitle.startsWith(QLatin1String("Vellisca")), qPrintable(toolTipTitle));
    m_menuPath = itemProperty(m_itemService, itemPath, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    QVERIFY2(!m_menuPath.isEmpty() && m_menuPath != QLatin1String("/"), qPrintable(m_menuPath));

    // The menu as it opens: the known worlds (the demo world the checked one), the volume
    // levels in their submenu, Pause while the world plays, the windows, Quit.
    QVERIFY2(menuCall(QStringLiteral("AboutToShow"), {0}, &error), qPrintable(error));
    MenuNode root;
    QVERIFY2(layout(&root, &error), qPrintable(error));
    const QStringList top = root.visibleLabels();
    for (const QString& label : {QStringLiteral("Evening Rain"), QStringLiteral("Volume"), QStringLiteral("_Pause"),
                                 QStringLiteral("World _Info"), QStringLiteral("World _Editor"), QStringLiteral("_Quit")})
        QVERIFY2(top.contains(label), qPrintable(top.join(QLatin1String(" | "))));
    const MenuNode* world = root.find(QStringLiteral("Evening Rain"));
    QCOMPARE(world->properties.value(QStringLiteral("toggle-type")).toString(), QStringLiteral("radio"));
    QCOMPARE(world->properties.value(QStringLiteral("toggle-state")).toInt(), 1);
    const MenuNode* volume = root.find(QStringLiteral("Volume"));
    QCOMPARE(volume->properties.value(QStringLiteral("children-display")).toString(), QStringLiteral("submenu"));
    QCOMPARE(volume->visibleLabels(), (QStringList{QStringLiteral("Silent"), QStringLiteral("Level 1"), QStringLiteral("Level 2"),
                                                   QStringLiteral("Level 3"), QStringLiteral("Level 4"), QStringLiteral("Level 5"),
                                                   QStringLiteral("Level 6"), QStringLiteral("Full Volume")}));
    QCOMPARE(volume->find(QStringLiteral("Full Volume"))->properties.value(QStringLiteral("toggle-state")).toInt(), 1);

    // Pause clicked: the world pauses, and the entry says Play when the menu opens next.
    QCOMPARE(playbackStatus(), QStringLiteral("Playing"));
    QVERIFY2(click(*root.find(QStringLiteral("_Pause")), &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(playbackStatus(), QStringLiteral("Paused"), kWaitMs);
    QVERIFY2(menuCall(QStringLiteral("AboutToShow"), {0}, &error), qPrintable(error));
    QVERIFY2(layout(&root, &error), qPrintable(error));
    QVERIFY2(root.find(QStringLiteral("_Play")) != nullptr, qPrintable(root.visibleLabels().join(QLatin1String(" | "))));
    QVERIFY2(click(*root.find(QStringLiteral("_Play")), &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(playbackStatus(), QStringLiteral("Playing"), kWaitMs);

    // A level of the submenu clicked: its check moves there.
    QVERIFY2(click(*root.find(QStringLiteral("Level 3")), &error), qPrintable(error));
    QVERIFY2(menuCall(QStringLiteral("AboutToShow"), {0}, &error), qPrintable(error));
    QVERIFY2(layout(&root, &error), qPrintable(error));
    QCOMPARE(root.find(QStringLiteral("Level 3"))->properties.value(QStringLiteral("toggle-state")).toInt(), 1);
    QCOMPARE(root.find(QStringLiteral("Full Volume"))->properties.value(QStringLiteral("toggle-state")).toInt(), 0);

    // Quit clicked: the program ends as a quit does, and its item leaves the watcher.
    QVERIFY2(click(*root.find(QStringLiteral("_Quit")), &error), qPrintable(error));
    QVERIFY(app.waitForFinished(kWaitMs));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    // Nothing warned about on the way (a platform's missing feature, a menu without a parent).
    const QString err = QString::fromUtf8(app.readAllStandardError()).trimmed();
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QTRY_COMPARE_WITH_TIMEOUT(unregistered.size(), 1, kWaitMs);
    QVERIFY(m_watcher.registeredItems().isEmpty());
    QFile prefs(dir.filePath(QStringLiteral("config/vellisca/preferences.plist")));
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QVERIFY(prefs.readAll().contains("<key>Master Volume</key>\n\t<real>0.42857142857142855</real>"));
}

QTEST_GUILESS_MAIN(TestTrayItem)
#include "tst_trayitem.moc"
