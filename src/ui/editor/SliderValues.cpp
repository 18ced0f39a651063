#include "ui/editor/SliderValues.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>
#include <limits>

qint32 volumeToPercent(double volume)
{
    const double percent = std::trunc(volume * 100.0);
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

bool isValidIntegerString(const QString& text)
{
    if (text.isEmpty() || text.size() > 255)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        if (c == QLatin1Char('-') && i == 0 && text.size() > 1)
            continue;
        return false;
    }
    return true;
}

bool parseTypedSeconds(const QString& text, qint32* value)
{
    const QString trimmed = text.trimmed();
    if (!isValidIntegerString(trimmed))
        return false;
    bool ok = false;
    const qlonglong parsed = trimmed.toLongLong(&ok);
    if (!ok) {
        // Beyond 64 bits: digits alone are a huge positive number, with a sign a huge negative.
        if (trimmed.startsWith(QLatin1Char('-')))
            return false;
        *value = std::numeric_limits<qint32>::max();
        return true;
    }
    if (parsed < 0)
        return false;
    *value = qint32(std::min<qlonglong>(parsed, std::numeric_limits<qint32>::max()));
    return true;
}

ExactValueSlider::ExactValueSlider(QWidget* parent) : ExactValueSlider(Qt::Horizontal, parent) {}

ExactValueSlider::ExactValueSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    m_exactValue = value();
}

void ExactValueSlider::showExactValue(qint32 value)
{
    m_exactValue = value;
    showPosition(value);
}

void ExactValueSlider::showPosition(int position)
{
    const QSignalBlocker blocker(this);
    setValue(position);
}

void ExactValueSlider::setValueLabel(QLabel* label, const QString& format)
{
    m_valueLabel = label;
    m_valueFormat = format;
    updateValueLabel();
}

void ExactValueSlider::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    if (change == SliderValueChange)
        updateValueLabel();
}

void ExactValueSlider::updateValueLabel()
{
    if (m_valueLabel)
        m_valueLabel->setText(m_valueFormat.arg(value()));
}

void syncEditTextWithSlider(const ExactValueSlider* slider, QLineEdit* field)
{
    field->setText(QString::number(slider->exactValue()));
}
