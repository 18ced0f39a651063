#pragma once

#include <QDialog>

class AudioExport;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class World;

// Export Audio…: asks for the length, the format and the file, then renders the world while it
// shows the progress and the time left; Cancel stops the render and leaves no file.
class ExportAudioDialog final : public QDialog {
    Q_OBJECT
public:
    ExportAudioDialog(World& world, QWidget* parent = nullptr);
    ~ExportAudioDialog() override;
    ExportAudioDialog(const ExportAudioDialog&) = delete;
    ExportAudioDialog& operator=(const ExportAudioDialog&) = delete;

    AudioExport* exporter() const { return m_export; }
    // Starts the export with what the fields hold, as the Export button does; nothing while
    // the length field holds no length the format takes.
    void startExport();

    // The length the field holds, in whole minutes, within the chosen format's maximum; -1
    // for none (empty, zero, not a length, too long).
    int lengthMinutes() const;
    // The chosen format's longest export, in whole minutes.
    int maxMinutes() const;
    // A length typed as minutes ("90") or hours and minutes ("1:30"); -1 when it is neither
    // or is zero. No maximum.
    static int parseLength(const QString& text);

protected:
    void reject() override;  // cancels a render under way first

private:
    void chooseFile();
    void updateProgress(int percent);
    void exportFinished(bool succeeded);
    void formatChanged();
    void lengthChanged();
    // What the dialog showed last time, or the defaults.
    void restoreChoices();

    World& m_world;
    AudioExport* m_export;
    QWidget* m_form;
    QLineEdit* m_length;
    QLabel* m_lengthLimit;
    QComboBox* m_format;
    QLineEdit* m_path;
    QLabel* m_status;
    QProgressBar* m_progress;
    QDialogButtonBox* m_buttons;
    QPushButton* m_exportButton;
};
