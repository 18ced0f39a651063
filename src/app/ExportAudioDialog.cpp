/*
 * Asks for a length, a format and a file, hands them to an AudioExport child object and shows how
 * that render goes. The dialog has two states: with no render the form and the Export button can
 * be used; during one the form is disabled, the button is hidden and the progress bar shows.
 * startExport() enters the second state only once the exporter has started, and exportFinished()
 * either closes the dialog or goes back to the first. Progress and the end of the render arrive as
 * signals from the exporter.
 */
#include "app/ExportAudioDialog.h"

#include "app/AudioExport.h"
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
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The longest FLAC export, a full day of 1440 minutes; formatChanged() chooses between this and
// the WAV limit below.
constexpr int kMaxMinutes = 24 * 60;
// What a WAV file's 32-bit sizes hold of stereo float at 48 kHz: 3 h 6 min.
constexpr int kMaxWavMinutes = int((4294967295.0 - 64.0) / (8.0 * 48000.0) / 60.0);

// Row 1 of the format box is FLAC and row 0 is WAV. The same test on the index is made wherever
// the format matters, so the order of the addItem() calls in the constructor must not change
// alone.
QString suffixFor(int formatIndex)
{
    return formatIndex == 1 ? QStringLiteral("flac") : QStringLiteral("wav");
}

// A negative time means that no estimate exists yet. Otherwise the seconds are rounded up before
// they are split, so 59.2 becomes 60 and reads "About 1 min 0 s left", and 0.3 still shows 1 s.
QString timeLeftText(double seconds)
{
    if (seconds < 0.0)
        return QCoreApplication::translate("ExportAudioDialog", "Estimating the time left…");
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
    m_form = new QWidget(this);
    auto* form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    m_minutes = new QSpinBox(m_form);
    m_minutes->setObjectName(QStringLiteral("minutes"));
    // The box starts with the WAV limit because WAV is the row selected at first; the default of
    // 600 seconds gives 10 minutes.
    m_minutes->setRange(1, kMaxWavMinutes);
    m_minutes->setValue(int(AudioExport::kDefaultSeconds / 60));
    m_minutes->setSuffix(tr(" min"));
    form->addRow(tr("&Length:"), m_minutes);
    m_format = new QComboBox(m_form);
    m_format->setObjectName(QStringLiteral("format"));
    m_format->addItem(tr("WAV (32-bit float)"));
    m_format->addItem(tr("FLAC (24-bit)"));
    form->addRow(tr("&Format:"), m_format);
    auto* fileRow = new QHBoxLayout;
    m_path = new QLineEdit(m_form);
    m_path->setObjectName(QStringLiteral("path"));
    m_path->setMinimumWidth(320);
    auto* browse = new QPushButton(tr("&Choose…"), m_form);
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
    // The box's accepted() signal is left unconnected: a click runs startExport() and the dialog
    // stays open until the render succeeds.
    m_exportButton = m_buttons->addButton(tr("&Export"), QDialogButtonBox::AcceptRole);
    m_exportButton->setDefault(true);
    layout->addWidget(m_buttons);

    // The suggested folder must exist, so a missing music folder gives way to the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // A name for a file, whatever the world's name holds.
    QString name = world.getName().isEmpty() ? tr("Untitled World") : world.getName();
    // A slash would be read as a folder: "Rain/Wind" becomes "Rain-Wind.wav" rather than a file
    // "Wind.wav" in a folder "Rain".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    m_path->setText(QDir(folder).filePath(name + QStringLiteral(".wav")));

    // Connected only after the fields are filled: adding the first item to the format box already
    // changes its index, which would otherwise run formatChanged() before the path is set.
    connect(browse, &QPushButton::clicked, this, &ExportAudioDialog::chooseFile);
    connect(m_format, &QComboBox::currentIndexChanged, this, &ExportAudioDialog::formatChanged);
    connect(m_exportButton, &QPushButton::clicked, this, &ExportAudioDialog::startExport);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ExportAudioDialog::reject);
    connect(m_export, &AudioExport::progressChanged, this, &ExportAudioDialog::updateProgress);
    connect(m_export, &AudioExport::finished, this, &ExportAudioDialog::exportFinished);
}

ExportAudioDialog::~ExportAudioDialog() = default;

void ExportAudioDialog::formatChanged()
{
    // Lowering the maximum also clamps the value, so 600 minutes chosen for FLAC drop to 186 on a
    // return to WAV.
    m_minutes->setMaximum(m_format->currentIndex() == 1 ? kMaxMinutes : kMaxWavMinutes);
    // The file's extension follows the format.
    QFileInfo info(m_path->text());
    // An empty field stays empty instead of becoming a bare extension. Only the last suffix is
    // replaced: "rain.v2.wav" turns into "rain.v2.flac".
    if (!m_path->text().isEmpty())
        m_path->setText(QDir(info.path()).filePath(info.completeBaseName() + QLatin1Char('.') +
                                                   suffixFor(m_format->currentIndex())));
}

void ExportAudioDialog::chooseFile()
{
    auto* dialog = new QFileDialog(this, tr("Export Audio"), m_path->text());
    // open() returns at once, so the file dialog has to delete itself when closed. The path
    // changes only if a file is selected.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(suffixFor(m_format->currentIndex()));
    dialog->setNameFilter(m_format->currentIndex() == 1 ? tr("FLAC files (*.flac)") : tr("WAV files (*.wav)"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { m_path->setText(file); });
    dialog->open();
}

void ExportAudioDialog::startExport()
{
    // The button is hidden during a render, but this method is public and can be called at any
    // time, hence the check for a running export.
    if (m_export->isRunning() || m_path->text().trimmed().isEmpty())
        return;
    const AudioExport::Format format = m_format->currentIndex() == 1 ? AudioExport::Format::Flac : AudioExport::Format::Wav;
    m_status->show();
    // A failed start leaves the form enabled and the button visible, so the user can correct the
    // fields and try again with the reason in view. Minutes become seconds here.
    if (!m_export->start(m_world, m_path->text().trimmed(), m_minutes->value() * 60.0, format)) {
        m_status->setText(m_export->errorString());
        return;
    }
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
    // Success closes the dialog. After a failure or a cancel it stays open with the fields as they
    // were; an empty error string is what tells a cancel from a failure.
    if (succeeded) {
        accept();
        return;
    }
    m_form->setEnabled(true);
    m_progress->hide();
    m_exportButton->show();
    m_status->setText(m_export->errorString().isEmpty() ? tr("The export was cancelled.") : m_export->errorString());
}

// The Cancel button, Escape and closing the window all come through here. During a render the
// first request only stops it and keeps the dialog open; a later one, with nothing running, closes
// it.
void ExportAudioDialog::reject()
{
    if (m_export->isRunning()) {
        m_export->cancel();  // finished() follows, with no file
        return;
    }
    QDialog::reject();
}
