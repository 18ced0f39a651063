// `cmake --install` into a fresh prefix: every file in its standard place, programs that run
// from there, a launcher whose program, icon and file types are all installed, and file types
// that the desktop's MIME database assigns.

#include "DesktopTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using desktoptest::Run;
using desktoptest::run;

namespace {

// The keys of a desktop file's [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QString& path)
{
    // Comes back empty when the file can't be opened, so a later lookup gives an empty string and
    // the caller's comparison fails there.
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    // Only lines under the [Desktop Entry] header count. Any other header switches collection off
    // again, so an Exec= in a further group can't overwrite the launcher's own.
    bool inEntry = false;
    while (!file.atEnd()) {
        // Trimming drops the line end as well. The key ends at the first equals sign and the value
        // keeps later ones: "Exec=a=b" gives "Exec" and "a=b". Of a repeated key the last value
        // stays.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

}  // namespace

// QtTest calls initTestCase() first and the other slots in the order declared, taking the rows of
// a test from its _data twin. The tests after it only read the prefix, so each can also be run
// alone.
class TestInstallation final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void installedFiles_data();
    void installedFiles();
    void programsRunFromThePrefix();
    void launcherNamesWhatIsInstalled();
    void fileTypes();
    void shellCompletion_data();
    void shellCompletion();
    void completionKnowsEveryOption();

private:
    // What the installed bash completion offers for the command line `words`, the last one
    // being completed.
    QStringList bashCompletes(const QStringList& words) const;

    // The path must be relative: QTemporaryDir::filePath() returns an empty string for an absolute
    // one.
    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }

    // Removed with the test object, so the installed tree lasts through every test.
    QTemporaryDir m_prefix;
    // Stays empty. It stands in for the user's data folder, so that MIME types of whoever runs the
    // test don't take part.
    QTemporaryDir m_home;
};

// A failure here makes QtTest skip the tests, which all need the installed prefix.
void TestInstallation::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QVERIFY(m_home.isValid());
    // Installs from the existing build folder; --prefix overrides the prefix the build was
    // configured with.
    const Run install = run(QStringLiteral(VELLISCA_CMAKE),
                            {QStringLiteral("--install"), QStringLiteral(VELLISCA_BUILD_DIR), QStringLiteral("--prefix"),
                             m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.err));
    // Compiles the XML under share/mime/packages into the database files that lookups use, as a
    // package's install step would.
    const Run mime = run(QStringLiteral("update-mime-database"), {installed(QStringLiteral("share/mime"))});
    QVERIFY2(mime.exitCode == 0, qPrintable(mime.err));
    // The MIME database is read on first use: from here on it is the installed one.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    // The prefix comes first, so its types win over an installed copy's; /usr/share follows for
    // the system's general types, which fileTypes() expects the new ones to inherit from.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(installed(QStringLiteral("share"))) + ":/usr/share");
}

void TestInstallation::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    const QStringList paths = {
        QStringLiteral("bin/vellisca"),
        QStringLiteral("bin/vellisca-render"),
        QStringLiteral("share/applications/vellisca.desktop"),
        QStringLiteral("share/metainfo/org.vellisca.Vellisca.metainfo.xml"),
        QStringLiteral("share/mime/packages/vellisca.xml"),
        QStringLiteral("share/icons/hicolor/scalable/apps/vellisca.svg"),
        QStringLiteral("share/icons/hicolor/16x16/apps/vellisca.png"),
        QStringLiteral("share/icons/hicolor/48x48/apps/vellisca.png"),
        QStringLiteral("share/icons/hicolor/512x512/apps/vellisca.png"),
        QStringLiteral("share/man/man1/vellisca.1"),
        QStringLiteral("share/man/man1/vellisca-render.1"),
        QStringLiteral("share/bash-completion/completions/vellisca"),
        QStringLiteral("share/zsh/site-functions/_vellisca"),
        QStringLiteral("share/vellisca/examples/Demo.vellisca/data.plist"),
        QStringLiteral("share/vellisca/examples/Demo.vellisca/Evening.jpg"),
    };
    // These rows carry the whole relative path as their name; the help and sound rows below carry
    // just the file name.
    for (const QString& path : paths)
        QTest::newRow(qPrintable(path)) << path;
    // The help pages, every one of the source tree's.
    const QDir help(QStringLiteral(VELLISCA_SOURCE_DIR "/resources/help"));
    // Listed from the source folder, so a newly added page is expected in the installation without
    // a change here.
    for (const QString& page : help.entryList(QDir::Files))
        QTest::newRow(qPrintable(page)) << QStringLiteral("share/vellisca/help/") + page;
    // The demo world whole: every sound of it.
    const QDir demo(QStringLiteral(VELLISCA_SOURCE_DIR "/examples/Demo.vellisca"));
    for (const QString& folder : {QStringLiteral("Loop Sounds"), QStringLiteral("Environment Sounds")}) {
        // The two-argument arg() fills both places in one pass, so a percent sign in a sound's
        // name is not taken for a place marker.
        for (const QString& sound : QDir(demo.filePath(folder)).entryList(QDir::Files))
            QTest::newRow(qPrintable(sound)) << QStringLiteral("share/vellisca/examples/Demo.vellisca/%1/%2").arg(folder, sound);
    }
}

void TestInstallation::installedFiles()
{
    QFETCH(QString, path);
    const QFileInfo info(installed(path));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QVERIFY(info.size() > 0);
    // Only the programs need the execute bit; data files are not asked about it.
    if (path.startsWith(QLatin1String("bin/")))
        QVERIFY(info.isExecutable());
}

void TestInstallation::programsRunFromThePrefix()
{
    const Run version = run(installed(QStringLiteral("bin/vellisca")), {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // An exact comparison, so the output has to reach it without its closing newline.
    QCOMPARE(version.out, QStringLiteral("vellisca " VELLISCA_VERSION));
    const Run help = run(installed(QStringLiteral("bin/vellisca")), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains(QLatin1String("data.plist")));
    const Run renderHelp = run(installed(QStringLiteral("bin/vellisca-render")), {QStringLiteral("--help")});
    QCOMPARE(renderHelp.exitCode, 0);
    QVERIFY(renderHelp.out.contains(QLatin1String("--duration")));

    // The installed demo world renders: the installed copy is whole.
    QTemporaryDir out;
    const Run render = run(installed(QStringLiteral("bin/vellisca-render")),
                           {installed(QStringLiteral("share/vellisca/examples/Demo.vellisca")), QStringLiteral("-o"),
                            out.filePath(QStringLiteral("demo.wav")), QStringLiteral("--duration"), QStringLiteral("5")});
    QVERIFY2(render.exitCode == 0, qPrintable(render.err));
    // Five seconds of 48000 frames at 8 bytes each are 1,920,000 bytes. The file must be larger,
    // as the WAV header comes on top of the samples.
    QVERIFY(QFileInfo(out.filePath(QStringLiteral("demo.wav"))).size() > 5 * 48000 * 8);
}

void TestInstallation::launcherNamesWhatIsInstalled()
{
    const QHash<QString, QString> entry = desktopEntry(installed(QStringLiteral("share/applications/vellisca.desktop")));
    // "vellisca %F" splits into the program and its argument. value() below gives an empty string
    // for a missing part, so a short Exec line fails a comparison instead of reading past the
    // list.
    const QStringList exec = entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '));
    QCOMPARE(exec.value(0), QStringLiteral("vellisca"));
    // Exec has no folder, so a desktop finds the program by its name on the PATH; that name must
    // exist in bin.
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + exec.value(0))).isExecutable());
    // %F: the file manager passes local paths, several at once (the first world package wins).
    QCOMPARE(exec.value(1), QStringLiteral("%F"));
    const QString icon = entry.value(QStringLiteral("Icon"));
    // Icon is a theme name without folder or extension, hence the .svg added here.
    QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))));

    // Such lists usually end in a semicolon, whose empty last part is skipped. The comparison also
    // fixes the order.
    const QStringList types = entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QCOMPARE(types, QStringList({QStringLiteral("application/x-vellisca-world"),
                                 QStringLiteral("application/x-vellisca-world-data"),
                                 QStringLiteral("application/x-vellisca-world-archive")}));
    // An unreadable file gives an empty array, and the search below then fails on the first type.
    const QByteArray mimeXml = [this] {
        QFile f(installed(QStringLiteral("share/mime/packages/vellisca.xml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The closing quote is part of the search: application/x-vellisca-world begins both other
    // names and would otherwise be found in them.
    for (const QString& type : types)
        QVERIFY2(mimeXml.contains("type=\"" + type.toLatin1() + "\""), qPrintable(type));
}

void TestInstallation::fileTypes()
{
    // Relies on the XDG variables set in initTestCase().
    QMimeDatabase db;
    const QMimeType world = db.mimeTypeForName(QStringLiteral("application/x-vellisca-world"));
    QVERIFY(world.isValid());
    QVERIFY(world.inherits(QStringLiteral("inode/directory")));
    QCOMPARE(world.globPatterns(), QStringList(QStringLiteral("*.vellisca")));
    // MatchExtension goes by the name alone, so the file need not exist.
    QCOMPARE(db.mimeTypeForFile(QStringLiteral("Evening Rain.vellisca"), QMimeDatabase::MatchExtension).name(),
             world.name());

    // The route every file manager has: the package's data.plist.
    const QMimeType data = db.mimeTypeForFile(installed(QStringLiteral("share/vellisca/examples/Demo.vellisca/data.plist")));
    QCOMPARE(data.name(), QStringLiteral("application/x-vellisca-world-data"));
    QVERIFY(data.inherits(QStringLiteral("application/xml")));
    // A shared world is a zip of its own type, by name; other zips stay zips.
    const QMimeType archive = db.mimeTypeForName(QStringLiteral("application/x-vellisca-world-archive"));
    QVERIFY(archive.isValid());
    QVERIFY(archive.inherits(QStringLiteral("application/zip")));
    // "*.vellisca" must match to the end of the name, so it does not claim ".vellisca-world".
    QCOMPARE(db.mimeTypeForFile(QStringLiteral("Evening Rain.vellisca-world"), QMimeDatabase::MatchExtension).name(),
             archive.name());
    QCOMPARE(db.mimeTypeForFile(QStringLiteral("Evening Rain.zip"), QMimeDatabase::MatchExtension).name(),
             QStringLiteral("application/zip"));
    // Other property lists keep their own type.
    QVERIFY(db.mimeTypeForFile(QStringLiteral("Info.plist"), QMimeDatabase::MatchExtension).name()
            != data.name());
}

// Does by hand what bash does on Tab: sets COMP_WORDS and COMP_CWORD, calls _vellisca and prints
// COMPREPLY one entry a line. For {"vellisca", "--vol"} the words are ('vellisca' '--vol') and the
// index is 1.
QStringList TestInstallation::bashCompletes(const QStringList& words) const
{
    // The quotes keep bash from expanding a word; a word must therefore hold no single quote
    // itself.
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(QLatin1Char('\'') + word + QLatin1Char('\''));
    const QString script = QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _vellisca; printf '%s\\n' \"${COMPREPLY[@]}\"")
                               .arg(installed(QStringLiteral("share/bash-completion/completions/vellisca")), quoted.join(u' '))
                               .arg(words.size() - 1);
    const Run r = run(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-c"), script});
    // An empty COMPREPLY still prints one blank line, which is skipped. A failed shell returns its
    // error as the only entry, so the caller's comparison shows it.
    return r.exitCode == 0 ? r.out.split(u'\n', Qt::SkipEmptyParts) : QStringList{QStringLiteral("bash: ") + r.err};
}

void TestInstallation::shellCompletion_data()
{
    QTest::addColumn<QStringList>("words");
    // Must be in sorted order, because the test sorts what it got.
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("volume options") << QStringList{"vellisca", "--vol"} << QStringList{"--volume", "--volume-down", "--volume-up"};
    QTest::newRow("status") << QStringList{"vellisca", "--st"} << QStringList{"--status"};
    QTest::newRow("sleep minutes") << QStringList{"vellisca", "--sleep", "3"} << QStringList{"30"};
    // A complete word is still offered beside the longer one it begins.
    QTest::newRow("volume percent") << QStringList{"vellisca", "--volume", "10"} << QStringList{"10", "100"};
}

void TestInstallation::shellCompletion()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QStringList got = bashCompletes(words);
    // The order in which the completion fills COMPREPLY doesn't matter.
    got.sort();
    QCOMPARE(got, offered);
}

void TestInstallation::completionKnowsEveryOption()
{
    // Every option --help lists is offered by bash and named in the zsh completion.
    const Run help = run(installed(QStringLiteral("bin/vellisca")), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QStringList options;
    // An option must follow a space, a comma or the line's start. "  -h, --help" yields "--help",
    // and a value after "=" or a space is left out.
    const QRegularExpression option(QStringLiteral("(?:^|[ ,])(--[a-z][a-z-]*)"));
    for (const QString& line : help.out.split(u'\n')) {
        // Lines that list options start with two spaces and a dash; usage text and deeper-indented
        // continuation lines are passed over.
        if (line.startsWith(QLatin1String("  -")))
            for (const QRegularExpressionMatch& m : option.globalMatch(line))
                options.append(m.captured(1));
    }
    // Guards the loop below: if the help's layout changed and nothing was collected, it would
    // check nothing and pass.
    QVERIFY2(options.contains(QLatin1String("--headless")) && options.contains(QLatin1String("--sleep")),
             qPrintable(options.join(u' ')));
    const QStringList bash = bashCompletes({QStringLiteral("vellisca"), QStringLiteral("--")});
    QFile zshFile(installed(QStringLiteral("share/zsh/site-functions/_vellisca")));
    QVERIFY(zshFile.open(QIODevice::ReadOnly));
    const QString zsh = QString::fromUtf8(zshFile.readAll());
    for (const QString& name : std::as_const(options)) {
        QVERIFY2(bash.contains(name), qPrintable(name + QStringLiteral(" not offered by bash: ") + bash.join(u' ')));
        // zsh writes an option as --name[text] or last in a {-n,--name} group. Requiring the
        // bracket or brace keeps --volume-down from passing for --volume.
        QVERIFY2(zsh.contains(name + QLatin1Char('[')) || zsh.contains(name + QLatin1Char('}')), qPrintable(name + QStringLiteral(" not in _vellisca")));
    }
}

// Needs no display: QMimeDatabase and QProcess work with a QCoreApplication.
QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
