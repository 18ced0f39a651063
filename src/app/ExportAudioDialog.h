#pragma once

#include <QDialog>

class AudioExport;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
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
    // Starts the export with what the fields hold, as the Export button does.
    void startExport();

protected:
    void reject() override;  // cancels a render under way first

private:
    void chooseFile();
    void updateProgress(int percent);
    void exportFinished(bool succeeded);
    void formatChanged();

    World& m_world;
    AudioExport* m_export;
    QWidget* m_form;
    QSpinBox* m_minutes;
    QComboBox* m_format;
    QLineEdit* m_path;
    QLabel* m_status;
    QProgressBar* m_progress;
    QDialogButtonBox* m_buttons;
    QPushButton* m_exportButton;
};
