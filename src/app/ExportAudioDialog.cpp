/*
 * Turns a typed length, a format and a path into one AudioExport run, and shows progress in the
 * same dialog while it renders. The row of the format box is the key that the others hang on:
 * extension, export format and longest length are all derived from it. Edits of the length or the
 * format go through lengthChanged(), which decides whether Export is enabled. startExport() checks
 * the fields again, hands them to the exporter and locks the form; the exporter's signals then
 * bring control back, and exportFinished() either closes the dialog or gives the form back.
 */
#include "app/ExportAudioDialog.h"

#include "app/AudioExport.h"
#include "prefs/Preferences.h"
#include "ui/DialogLooks.h"
#include "world/World.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The result is also the word kept in the preferences, which restoreChoices() compares with
// "flac". An index other than 1 gives WAV.
QString suffixFor(int formatIndex)
{
    return formatIndex == 1 ? QStringLiteral("flac") : QStringLiteral("wav");
}

// Must agree with suffixFor(), or a file would hold one format under the other's extension.
AudioExport::Format formatFor(int formatIndex)
{
    return formatIndex == 1 ? AudioExport::Format::Flac : AudioExport::Format::Wav;
}

// Pads the minutes only: 125 gives 2:05 and 45 gives 0:45, and parseLength() reads both back.
QString hoursAndMinutes(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Where an export goes when none went anywhere yet: the music folder, else home.
QString defaultFolder()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // The system can name a music folder that is not there, so the disk is asked as well.
    return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

// A negative number means that there is no estimate yet; startExport() passes -1 for it.
QString timeLeftText(double seconds)
{
    if (seconds < 0.0)
        return QCoreApplication::translate("ExportAudioDialog", "Estimating the time left…");
    // Rounded up, so that the text does not say 0 s while work remains: 0.2 gives 1, and 59.3
    // gives 60, shown as 1 min 0 s.
    const qint64 whole = qint64(std::ceil(seconds));
    if (whole >= 60)
        return QCoreApplication::translate("ExportAudioDialog", "About %1 min %2 s left").arg(whole / 60).arg(whole % 60);
    return QCoreApplication::translate("ExportAudioDialog", "About %1 s left").arg(whole);
}

}  // namespace

ExportAudioDialog::ExportAudioDialog(World& world, QWidget* parent)
    : QDialog(parent)
    , m_world(world)
    , m_export(new AudioExport(this))
{
    setObjectName(QStringLiteral("ExportAudioDialog"));
    setWindowTitle(tr("Export Audio"));
    auto* layout = new QVBoxLayout(this);
    // One parent for the input fields, so that they are disabled and enabled together around a
    // render.
    m_form = new QWidget(this);
    auto* form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    // Minutes or h:mm, digits and one colon only; what is too long for the format is shown
    // as typed, Export disabled, rather than cut to fit.
    m_length = new QLineEdit(m_form);
    m_length->setObjectName(QStringLiteral("length"));
    // This only limits what can be typed: 1:7 and 0 both pass here, and parseLength() turns them
    // down.
    m_length->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}(:[0-9]{0,2})?")), m_length));
    m_length->setMaximumWidth(m_length->fontMetrics().horizontalAdvance(QStringLiteral("00000:00")) + 16);
    m_lengthLimit = new QLabel(m_form);
    m_lengthLimit->setObjectName(QStringLiteral("lengthLimit"));
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(m_length);
    lengthRow->addWidget(m_lengthLimit, 1);
    auto* lengthLabel = new QLabel(tr("&Length:"), m_form);
    lengthLabel->setBuddy(m_length);
    form->addRow(lengthLabel, lengthRow);
    m_format = new QComboBox(m_form);
    m_format->setObjectName(QStringLiteral("format"));
    // The order matters: suffixFor() and formatFor() take row 1 for FLAC.
    m_format->addItem(tr("WAV (32-bit float)"));
    m_format->addItem(tr("FLAC (24-bit)"));
    form->addRow(tr("&Format:"), m_format);
    auto* fileRow = new QHBoxLayout;
    m_path = new QLineEdit(m_form);
    m_path->setObjectName(QStringLiteral("path"));
    m_path->setMinimumWidth(320);
    auto* browse = new QPushButton(tr("&Choose…"), m_form);
    browse->setObjectName(QStringLiteral("choose"));
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(browse);
    auto* fileLabel = new QLabel(tr("F&ile:"), m_form);
    fileLabel->setBuddy(m_path);
    form->addRow(fileLabel, fileRow);
    layout->addWidget(m_form);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    layout->addWidget(m_status);
    layout->addWidget(m_progress);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_exportButton = m_buttons->addButton(tr("&Export"), QDialogButtonBox::AcceptRole);
    m_exportButton->setDefault(true);
    layout->addWidget(m_buttons);

    // Runs once every widget exists, since it ends in lengthChanged(), and before the signals are
    // connected, so that filling the fields starts no handler.
    restoreChoices();

    connect(browse, &QPushButton::clicked, this, &ExportAudioDialog::chooseFile);
    connect(m_format, &QComboBox::currentIndexChanged, this, &ExportAudioDialog::formatChanged);
    connect(m_length, &QLineEdit::textChanged, this, &ExportAudioDialog::lengthChanged);
    // A click only starts the export. The accepted signal of the button box stays unconnected, so
    // the dialog remains open until exportFinished() accepts it.
    connect(m_exportButton, &QPushButton::clicked, this, &ExportAudioDialog::startExport);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ExportAudioDialog::reject);
    connect(m_export, &AudioExport::progressChanged, this, &ExportAudioDialog::updateProgress);
    connect(m_export, &AudioExport::finished, this, &ExportAudioDialog::exportFinished);
    makeRoomForTitle(this);
}

ExportAudioDialog::~ExportAudioDialog() = default;

void ExportAudioDialog::restoreChoices()
{
    Preferences::ExportChoices choices;
    if (gPrefs)
        choices = gPrefs->getExportChoices();
    const QSignalBlocker blockFormat(m_format);
    // The format is set before the length and the path, because maxMinutes() and the suffix both
    // read the current row.
    m_format->setCurrentIndex(choices.format == QLatin1String("flac") ? 1 : 0);
    // A stored length may exceed what the format holds: with a maximum of 200, a stored 300 shows
    // as 200.
    m_length->setText(QString::number(std::min(choices.minutes, maxMinutes())));
    const QString folder = !choices.folder.isEmpty() && QFileInfo(choices.folder).isDir() ? choices.folder
                                                                                         : defaultFolder();
    // A name for a file, whatever the world's name holds.
    QString name = m_world.getName().isEmpty() ? tr("Untitled World") : m_world.getName();
    // A slash would be read as a folder: the world A/B is offered as A-B.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    m_path->setText(QDir(folder).filePath(name + QLatin1Char('.') + suffixFor(m_format->currentIndex())));
    lengthChanged();
}

// The patterns cover the whole trimmed text and limit the digits, so toInt() cannot overflow: the
// largest result is 999:59, or 59999. 1:75 fails because the minutes stop at 59, and 0:00 matches
// but ends as -1.
int ExportAudioDialog::parseLength(const QString& text)
{
    static const QRegularExpression minutesOnly(QStringLiteral("^([0-9]{1,4})$"));
    static const QRegularExpression hoursMinutes(QStringLiteral("^([0-9]{1,3}):([0-5][0-9])$"));
    const QString trimmed = text.trimmed();
    int minutes = -1;
    if (const QRegularExpressionMatch m = minutesOnly.match(trimmed); m.hasMatch())
        minutes = m.captured(1).toInt();
    else if (const QRegularExpressionMatch hm = hoursMinutes.match(trimmed); hm.hasMatch())
        minutes = hm.captured(1).toInt() * 60 + hm.captured(2).toInt();
    return minutes > 0 ? minutes : -1;
}

// Rounds down, so that the maximum offered still fits the format: 3659 s gives 60 min.
int ExportAudioDialog::maxMinutes() const
{
    return int(AudioExport::maxSeconds(formatFor(m_format->currentIndex())) / 60);
}

int ExportAudioDialog::lengthMinutes() const
{
    const int minutes = parseLength(m_length->text());
    return minutes > 0 && minutes <= maxMinutes() ? minutes : -1;
}

void ExportAudioDialog::lengthChanged()
{
    const int max = maxMinutes();
    // Parsed without the maximum, to tell a length that is too long from text that is no length;
    // lengthMinutes() gives -1 for both.
    const int typed = parseLength(m_length->text());
    QString limit = tr("minutes, or h:mm; at most %1 min (%2)").arg(max).arg(hoursAndMinutes(max));
    if (typed > max)
        limit = tr("longer than a %1 file holds: at most %2 min (%3)")
                    .arg(m_format->currentIndex() == 1 ? QStringLiteral("FLAC") : QStringLiteral("WAV"))
                    .arg(max)
                    .arg(hoursAndMinutes(max));
    m_lengthLimit->setText(limit);
    // The text changes as the length is typed: the dialog grows to keep it whole.
    if (layout()) {
        // The layout is recomputed first, so that minimumSizeHint() counts the new text.
        // expandedTo() only enlarges, so a shorter text does not make the dialog jump back.
        layout()->activate();
        resize(size().expandedTo(minimumSizeHint()));
    }
    m_exportButton->setEnabled(lengthMinutes() > 0 && !m_export->isRunning());
}

void ExportAudioDialog::formatChanged()
{
    // The formats have their own maximums, so the same text may become too long or fit again.
    lengthChanged();
    // The file's extension follows the format.
    QFileInfo info(m_path->text());
    // Only the last extension is exchanged: rain.night.wav becomes rain.night.flac. An empty path
    // stays empty, rather than becoming a bare extension.
    if (!m_path->text().isEmpty())
        m_path->setText(QDir(info.path()).filePath(info.completeBaseName() + QLatin1Char('.') +
                                                   suffixFor(m_format->currentIndex())));
}

void ExportAudioDialog::chooseFile()
{
    auto* dialog = new QFileDialog(this, tr("Export Audio"), m_path->text());
    // open() does not wait: the choice arrives later through fileSelected, and closing without one
    // leaves the path as it was.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(suffixFor(m_format->currentIndex()));
    dialog->setNameFilter(m_format->currentIndex() == 1 ? tr("FLAC files (*.flac)") : tr("WAV files (*.wav)"));
    fitFileDialog(dialog);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { m_path->setText(file); });
    dialog->open();
}

void ExportAudioDialog::startExport()
{
    const int minutes = lengthMinutes();
    // Tested here as well as by the button, because this method is public and the button's state
    // does not depend on the path.
    if (m_export->isRunning() || m_path->text().trimmed().isEmpty() || minutes <= 0)
        return;
    m_status->show();
    // When the start is refused, the form is still enabled and the error shows below it, so the
    // user can correct the fields and try again.
    if (!m_export->start(m_world, m_path->text().trimmed(), minutes * 60.0, formatFor(m_format->currentIndex()))) {
        m_status->setText(m_export->errorString());
        return;
    }
    // The next export starts from this one.
    if (gPrefs)
        gPrefs->setExportChoices({minutes, suffixFor(m_format->currentIndex()),
                                  QFileInfo(m_export->outputPath()).absolutePath()});
    m_form->setEnabled(false);
    m_exportButton->hide();
    m_progress->setValue(0);
    m_progress->show();
    m_status->setText(timeLeftText(-1.0));
}

void ExportAudioDialog::updateProgress(int percent)
{
    m_progress->setValue(percent);
    m_status->setText(timeLeftText(m_export->secondsLeft()));
}

void ExportAudioDialog::exportFinished(bool succeeded)
{
    if (succeeded) {
        accept();
        return;
    }
    m_form->setEnabled(true);
    m_progress->hide();
    m_exportButton->show();
    // The button is shown again above; this sets whether it can be pressed for the length now in
    // the field.
    lengthChanged();
    // An empty error string is what tells a cancelled run from a failed one.
    m_status->setText(m_export->errorString().isEmpty() ? tr("The export was cancelled.") : m_export->errorString());
}

void ExportAudioDialog::reject()
{
    if (m_export->isRunning()) {
        // The dialog stays open after this: exportFinished() brings the form back, and a second
        // Cancel closes it.
        m_export->cancel();  // finished() follows, with no file
        return;
    }
    QDialog::reject();
}
