/*
 * Converts between world volumes, slider positions and field texts. The validator and the tabs
 * read typed text through the same readTypedNumber(), so what a field accepts and what gets stored
 * follow one rule. A slider's exact value is kept apart from its position, which QSlider clamps to
 * its range.
 */
#include "ui/editor/SliderValues.h"

#include "platform/SystemBeep.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>
#include <limits>

qint32 volumeToPercent(double volume)
{
    const double percent = std::trunc(volume * 100.0);
    // NaN alone differs from itself. It is caught first because both comparisons below are false
    // for it, and converting it to an integer is undefined, as it is for numbers out of range.
    if (!(percent == percent))
        return 0;
    if (percent >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (percent <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(percent);
}

double percentToVolume(qint32 percent)
{
    return percent / 100.0;
}

TypedNumber readTypedNumber(const QString& text, qint32 maximum, qint32* value)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return TypedNumber::Empty;
    // Checked by hand because toULongLong() alone would also take a leading plus sign.
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return TypedNumber::Invalid;
    }
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    // Read in 64 bits so that 2147483648 is compared and refused instead of wrapping; `ok` is
    // false for numbers too long even for that.
    if (!ok || number > qulonglong(maximum))
        return TypedNumber::Invalid;
    *value = qint32(number);
    return TypedNumber::Number;
}

NumberFieldValidator::NumberFieldValidator(qint32 maximum, QObject* parent) : QValidator(parent), m_maximum(maximum)
{
}

QValidator::State NumberFieldValidator::validate(QString& input, int&) const
{
    qint32 value = 0;
    switch (readTypedNumber(input, m_maximum, &value)) {
    case TypedNumber::Empty:
        // Refusing the empty text would keep the user from clearing the field.
        return Intermediate;
    case TypedNumber::Number:
        return Acceptable;
    case TypedNumber::Invalid:
        break;
    }
    return Invalid;
}

void makeNumberField(QLineEdit* field, qint32 maximum)
{
    field->setValidator(new NumberFieldValidator(maximum, field));
    QObject::connect(field, &QLineEdit::inputRejected, field, [] { systemBeep(); });
}

ExactValueSlider::ExactValueSlider(QWidget* parent) : ExactValueSlider(Qt::Horizontal, parent) {}

ExactValueSlider::ExactValueSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // Starts the exact value at the slider's own position.
    m_exactValue = value();
}

void ExactValueSlider::showExactValue(qint32 value)
{
    m_exactValue = value;
    showPosition(value);
}

void ExactValueSlider::showPosition(int position)
{
    // Blocks until the function returns, so it covers setValue().
    const QSignalBlocker blocker(this);
    setValue(position);
}

void syncEditTextWithSlider(const ExactValueSlider* slider, QLineEdit* field)
{
    field->setText(QString::number(slider->exactValue()));
}

void syncPercentFieldWithSlider(const QSlider* slider, QLineEdit* field)
{
    field->setText(QString::number(slider->value()));
}
