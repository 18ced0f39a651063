// The language comes from the environment as the desktop sets it (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG): the program's texts, Qt's own buttons, the help page and the numbers;
// a language without a translation gives English. Each case runs in a process of its own, as
// the locale is read once at start-up; the command-line client is run too, as it runs without
// an application object.

#include "app/Application.h"
#include "ui/help/HelpWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// Set by the test in the child's environment. Its presence alone, whatever its value, makes main
// report the language instead of running the tests, so one binary plays both parts.
constexpr char kChildVariable[] = "VELLISCA_LOCALE_CHILD";

// In the child: what the user would see, one line each.
int reportLanguage(int argc, char** argv)
{
    // The application object comes first, as the button box below is a widget and cannot be made
    // without it.
    QApplication app(argc, argv);
    setApplicationIdentity();
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    // The parent compares these four lines by their position, so their order is fixed, and none
    // may contain a line break.
    const QStringList lines = {
        box.button(QDialogButtonBox::Cancel)->text(),
        QCoreApplication::translate("AppMenus", "&File"),
        HelpWindow::pageUrl(QStringLiteral("CreatingAWorld.html")).toString(),
        QLocale().toString(2.5),
    };
    // No newline ends the output: the parent splits at newlines and would count a fifth, empty
    // line.
    std::fputs(lines.join(QLatin1Char('\n')).toUtf8().constData(), stdout);
    return 0;
}

// Starts from the system's environment, so that the process keeps its search paths, and then
// replaces the locale and the XDG directories. These lie below `dir`, which must outlive the
// process.
QProcessEnvironment environmentWith(const QStringList& settings, const QTemporaryDir& dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The locale of the machine running the test has to go first: an LC_ALL left in place would
    // override the LANG that a row sets.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANG"})
        environment.remove(QString::fromLatin1(name));
    // Only the first '=' divides name from value: "LANGUAGE=de:en" sets LANGUAGE to "de:en".
    for (const QString& setting : settings)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    // The offscreen platform lets the child make its widgets on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    return environment;
}

}  // namespace

class TestLocaleChoice final : public QObject {
    Q_OBJECT

private slots:
    void chosenFromTheEnvironment_data();
    void chosenFromTheEnvironment();
    void commandLineClient_data();
    void commandLineClient();
};

void TestLocaleChoice::chosenFromTheEnvironment_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("fileMenu");
    QTest::addColumn<QString>("helpPage");
    QTest::addColumn<QString>("number");
    const QString german = QStringLiteral("qrc:/help/de/CreatingAWorld.html");
    const QString english = QStringLiteral("qrc:/help/CreatingAWorld.html");
    QTest::newRow("LANG German") << QStringList{QStringLiteral("LANG=de_DE.UTF-8")} << QStringLiteral("Abbrechen")
                                 << QStringLiteral("&Datei") << german << QStringLiteral("2,5");
    // The territory must make no difference: de_AT expects the same texts, page and number as
    // de_DE.
    QTest::newRow("LANG German of Austria") << QStringList{QStringLiteral("LANG=de_AT.UTF-8")} << QStringLiteral("Abbrechen")
                                            << QStringLiteral("&Datei") << german << QStringLiteral("2,5");
    QTest::newRow("LC_ALL before LANG") << QStringList{QStringLiteral("LC_ALL=de_DE.UTF-8"), QStringLiteral("LANG=en_US.UTF-8")}
                                        << QStringLiteral("Abbrechen") << QStringLiteral("&Datei") << german
                                        << QStringLiteral("2,5");
    // LC_MESSAGES rules the texts alone. The number format falls to LANG, so German words stand
    // beside an English 2.5.
    QTest::newRow("LC_MESSAGES for the texts, LANG for the numbers")
        << QStringList{QStringLiteral("LC_MESSAGES=de_DE.UTF-8"), QStringLiteral("LANG=en_US.UTF-8")}
        << QStringLiteral("Abbrechen") << QStringLiteral("&Datei") << german << QStringLiteral("2.5");
    // LANGUAGE is a list in order of preference and concerns texts only, so the number again
    // follows LANG.
    QTest::newRow("LANGUAGE before LANG") << QStringList{QStringLiteral("LANGUAGE=de:en"), QStringLiteral("LANG=en_US.UTF-8")}
                                          << QStringLiteral("Abbrechen") << QStringLiteral("&Datei") << german
                                          << QStringLiteral("2.5");
    QTest::newRow("English") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << QStringLiteral("Cancel")
                             << QStringLiteral("&File") << english << QStringLiteral("2.5");
    // No translation exists for xx, so all four lines are expected just as in the English row.
    QTest::newRow("unknown language") << QStringList{QStringLiteral("LANG=xx_YY.UTF-8")} << QStringLiteral("Cancel")
                                      << QStringLiteral("&File") << english << QStringLiteral("2.5");
    QTest::newRow("no locale") << QStringList{QStringLiteral("LANG=C")} << QStringLiteral("Cancel")
                               << QStringLiteral("&File") << english << QStringLiteral("2.5");
}

void TestLocaleChoice::chosenFromTheEnvironment()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, cancel);
    QFETCH(QString, fileMenu);
    QFETCH(QString, helpPage);
    QFETCH(QString, number);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment environment = environmentWith(settings, dir);
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY2(child.waitForFinished(60000), "the child did not finish");
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Checked before the lines are read by index, as a child that printed less would have the
    // reads below run past the end of the list.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], cancel);
    QCOMPARE(lines[1], fileMenu);
    QCOMPARE(lines[2], helpPage);
    QCOMPARE(lines[3], number);
}

void TestLocaleChoice::commandLineClient_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("said");
    // The refused value, laut, is the same in both rows; the sentence and the quotation marks
    // around it tell the languages apart.
    QTest::newRow("German") << QStringLiteral("de_DE.UTF-8")
                            << QStringLiteral("--volume erwartet eine ganze Zahl von 0 bis 100, nicht „laut“.");
    QTest::newRow("unknown language") << QStringLiteral("xx_YY.UTF-8")
                                      << QStringLiteral("--volume takes a whole number from 0 to 100, not “laut”.");
}

void TestLocaleChoice::commandLineClient()
{
    QFETCH(QString, language);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess client;
    client.setProcessEnvironment(environmentWith({QStringLiteral("LANG=") + language}, dir));
    client.start(QStringLiteral(VELLISCA_BINARY), {QStringLiteral("--volume"), QStringLiteral("laut")});
    // Also false when the client could not be started, so a missing binary fails here and not at
    // the exit code.
    QVERIFY2(client.waitForFinished(60000), "the client did not finish");
    // Refusing the value must show in the exit code too, not just in the words.
    QVERIFY(client.exitCode() != 0);
    const QString error = QString::fromUtf8(client.readAllStandardError());
    // Looks for the sentence within the output, so a prefix or further lines around it do no harm.
    QVERIFY2(error.contains(said), qPrintable(error));
}

int main(int argc, char** argv)
{
    // Decided before any application object exists, because a process may have only one: the child
    // needs a QApplication for its widgets, while the parent does with a QCoreApplication.
    if (qEnvironmentVariableIsSet(kChildVariable))
        return reportLanguage(argc, argv);
    QCoreApplication app(argc, argv);
    TestLocaleChoice test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localechoice.moc"
