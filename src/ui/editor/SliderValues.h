#pragma once

#include <QSlider>
#include <QString>
#include <QValidator>

#include <limits>

class QLineEdit;

// A World volume (0.0 to 1.0) as the percentage a slider shows, truncated toward zero
// (0.555 shows 55), and a slider's percentage as a World volume.
qint32 volumeToPercent(double volume);
double percentToVolume(qint32 percent);

// The largest numbers the editor's fields take: a volume in percent, and seconds (the World's
// intervals and cross-fade are signed 32-bit).
inline constexpr qint32 PERCENT_FIELD_MAXIMUM = 100;
inline constexpr qint32 SECONDS_FIELD_MAXIMUM = std::numeric_limits<qint32>::max();

// The text of a number field: Empty when it holds no digits (cleared, or blanks alone), a
// Number when it is decimal digits with blanks before and after them and no more than
// `maximum`, Invalid for anything else (a sign, a point, a letter, a blank between digits, a
// number too large).
enum class TypedNumber { Empty, Number, Invalid };
TypedNumber readTypedNumber(const QString& text, qint32 maximum, qint32* value);

// What a number field lets the user type or paste: the texts that readTypedNumber reads as a
// Number, and the empty field while the user types. Anything else is refused as it comes,
// key by key and paste by paste, so the field never shows a number it does not hold.
class NumberFieldValidator final : public QValidator {
    Q_OBJECT
public:
    NumberFieldValidator(qint32 maximum, QObject* parent);
    State validate(QString& input, int& position) const override;

private:
    qint32 m_maximum;
};

// Makes `field` a number field of 0 to `maximum`: a key or a paste it refuses gives a beep.
void makeNumberField(QLineEdit* field, qint32 maximum);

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

private:
    qint32 m_exactValue = 0;
};

// Shows the slider's exact value in its paired field.
void syncEditTextWithSlider(const ExactValueSlider* slider, QLineEdit* field);
// Shows a volume slider's position in its percent field: with nothing to show, the sliders
// stand at 100 whatever their exact values.
void syncPercentFieldWithSlider(const QSlider* slider, QLineEdit* field);
