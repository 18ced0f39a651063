// The autostart entry: what desktop-file-validate thinks of it, and whether its Exec line, read
// back as a desktop reads it, starts the program it was written for.

#include "platform/AutostartEntry.h"

#include "TestTools.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The Exec value as a desktop turns it into arguments: the string escapes first, then the
// quoting of the line; "%%" is a percent sign.
QStringList execArguments(const QString& text)
{
    // If several lines start with Exec=, the last one counts; without one the result is an empty
    // list.
    QString line;
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("Exec=")))
            line = l.mid(5);
    }
    // This pass must come before the unquoting, since each takes away one layer of backslashes.
    // Four of them inside quotes become two here and a single one below.
    QString value;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar next = line[++i];
            value += next == QLatin1Char('s') ? QChar(' ') : next == QLatin1Char('n') ? QChar('\n') : next;
        } else {
            value += line[i];
        }
    }
    QStringList arguments;
    QString current;
    // started tells an argument that is empty but quoted from no argument at all, so "" yields an
    // empty string while a run of spaces yields nothing.
    bool inQuotes = false, started = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < value.size())
                current += value[++i];
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = started = true;
        } else if (c == QLatin1Char(' ')) {
            if (started)
                arguments.append(current);
            current.clear();
            // The second sign is skipped, so 100%%/%%f gives 100%/%f.
            started = false;
        } else if (c == QLatin1Char('%') && i + 1 < value.size() && value[i + 1] == QLatin1Char('%')) {
            current += c;
            ++i;
            started = true;
        } else {
            current += c;
            started = true;
        }
    }
    // The last argument has no space after it to close it.
    if (started)
        arguments.append(current);
    return arguments;
}

}  // namespace

// The tests that write an entry do so in a temporary folder of their own, so the user's real
// autostart folder is left alone.
class TestAutostartEntry final : public QObject {
    Q_OBJECT

private slots:
    void writtenEntryValidates_data();
    void writtenEntryValidates();
    void refusedPrograms_data();
    void refusedPrograms();
    void removingIt();
    void itsPlace();
};

// Each path has to come back as one argument. The characters in these rows are ones that the
// escapes, the quoting or the percent rule treat specially, or that depend on the file being
// UTF-8.
void TestAutostartEntry::writtenEntryValidates_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/vellisca");
    QTest::newRow("a space") << QStringLiteral("/home/someone/My Programs/vellisca");
    QTest::newRow("quotes, dollar, backquote, backslash")
        << QStringLiteral("/opt/a \"b\" $HOME `x` back\\slash/vellisca");
    QTest::newRow("percent signs") << QStringLiteral("/opt/100%/%f/vellisca");
    QTest::newRow("not ASCII") << QStringLiteral("/home/zoë/Programme/vellisca");
}

void TestAutostartEntry::writtenEntryValidates()
{
    QFETCH(QString, program);
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    VELLISCA_REQUIRE_TOOL(!validate.isEmpty(), QStringLiteral("desktop-file-validate"), "desktop-file-utils");
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    // The folders config/autostart do not exist yet, so writeEntry() has to create them to
    // succeed.
    const QString path = dir.filePath(QStringLiteral("config/autostart/") + QLatin1String(autostart::ENTRY_FILE_NAME));
    QCOMPARE(autostart::writeEntry(path, program), status::kOK);
    QVERIFY(autostart::entryExists(path));

    QProcess check;
    check.start(validate, {path});
    QVERIFY(check.waitForFinished(30000));
    // Output alone fails the test, even with exit code 0, so a mere warning from the validator is
    // caught too.
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A space left unquoted would show here as two arguments, /home/someone/My and
    // Programs/vellisca.
    QCOMPARE(execArguments(QString::fromUtf8(file.readAll())), QStringList{program});
}

void TestAutostartEntry::refusedPrograms_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("relative") << QStringLiteral("bin/vellisca");
    QTest::newRow("empty") << QString();
    // Written as it is, this path would end the Exec line early and add a line of its own to the
    // entry, Terminal=true/vellisca.
    QTest::newRow("a line break") << QStringLiteral("/opt/a\nTerminal=true/vellisca");
}

void TestAutostartEntry::refusedPrograms()
{
    QFETCH(QString, program);
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(autostart::ENTRY_FILE_NAME));
    QVERIFY(autostart::entryText(program).isEmpty());
    // The folder exists here, so a missing file afterwards comes from the refusal and not from a
    // path that could not be written.
    QCOMPARE(autostart::writeEntry(path, program), status::kParamError);
    QVERIFY(!QFile::exists(path));
}

void TestAutostartEntry::removingIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("autostart/") + QLatin1String(autostart::ENTRY_FILE_NAME));
    // Removing is expected to succeed even when neither the file nor its folder exists, so a
    // caller need not check first.
    QCOMPARE(autostart::removeEntry(path), status::kOK);  // none there
    QCOMPARE(autostart::writeEntry(path, QStringLiteral("/usr/bin/vellisca")), status::kOK);
    QCOMPARE(autostart::removeEntry(path), status::kOK);
    QVERIFY(!autostart::entryExists(path));
    // The file is also looked for directly, so that the result does not rest on entryExists()
    // alone.
    QVERIFY(!QFile::exists(path));
}

void TestAutostartEntry::itsPlace()
{
    QTemporaryDir dir;
    // The variable has to be set before entryPath() is called and stays set for the rest of the
    // process. Qt Test runs the slots in the order of their declaration, so this one, being last,
    // does not affect the others.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QCOMPARE(autostart::entryPath(), dir.filePath(QStringLiteral("autostart/vellisca.desktop")));
}

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "tst_autostartentry.moc"
