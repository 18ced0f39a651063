#pragma once

#include <QPointer>
#include <QSlider>
#include <QString>

class QLabel;
class QLineEdit;

// A World volume (0.0 to 1.0) as the percentage a slider shows, truncated toward zero
// (0.555 shows 55), and a slider's percentage as a World volume.
qint32 volumeToPercent(double volume);
double percentToVolume(qint32 percent);

// A text of an optional leading minus sign and decimal digits, at most 255 ASCII characters;
// nothing else, no blanks. A lone minus sign and the empty text are not valid.
bool isValidIntegerString(const QString& text);

// A number typed into a seconds field: blanks around it allowed, a valid integer of 0 or more.
// Values beyond the 32-bit range are clamped to it. False for anything else.
bool parseTypedSeconds(const QString& text, qint32* value);

// A slider that keeps an exact value beside its position: the number the editor stores and
// shows in the paired field. It may lie outside the slider's range when a number was typed;
// the position then stays pinned at the range's end.
class ExactValueSlider final : public QSlider {
    Q_OBJECT
public:
    explicit ExactValueSlider(QWidget* parent = nullptr);
    explicit ExactValueSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    qint32 exactValue() const { return m_exactValue; }
    void setExactValue(qint32 value) { m_exactValue = value; }
    // Exact value and position at once, without telling anyone (the signals are blocked).
    void showExactValue(qint32 value);
    // The position alone, without telling anyone.
    void showPosition(int position);

    // A label beside the slider that shows its position in `format` ("%1 %"), also while the
    // position is set without telling anyone.
    void setValueLabel(QLabel* label, const QString& format);

protected:
    void sliderChange(SliderChange change) override;

private:
    void updateValueLabel();

    qint32 m_exactValue = 0;
    QPointer<QLabel> m_valueLabel;
    QString m_valueFormat;
};

// Shows the slider's exact value in its paired field.
void syncEditTextWithSlider(const ExactValueSlider* slider, QLineEdit* field);
