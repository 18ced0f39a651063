/*
 * Turns mouse and key events into the look of a link and its activated signal. The mouse handlers
 * ask the LinkTracker whether the look changed, call applyLook() only then, and leave to QLabel
 * the events that are no part of a left-button press. Return, Enter and Space send the signal
 * directly, without the pressed look.
 */
#include "ui/about/LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

// Pure blue reads on the about window's light card (7.6 to 1); pure red would not (3.5 to 1),
// so the pressed look is a deeper red.
const QColor LinkLabel::NORMAL_LINK_COLOR(0x00, 0x00, 0xFF);
const QColor LinkLabel::CLICKED_LINK_COLOR(0xC0, 0x00, 0x00);

LinkLabel::LinkLabel(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Plain text keeps QLabel from reading a text that looks like markup as rich text.
    setTextFormat(Qt::PlainText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    applyLook();
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    if (tracker.press(rect().contains(event->position().toPoint())))
        applyLook();
    event->accept();
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!tracker.isTracking()) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    if (tracker.move(rect().contains(event->position().toPoint())))
        applyLook();
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release of another button during a left press leaves the tracking as it is.
    if (event->button() != Qt::LeftButton || !tracker.isTracking()) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    bool open = false;
    if (tracker.release(rect().contains(event->position().toPoint()), &open))
        applyLook();
    event->accept();
    // The signal goes last, when the label already has its normal look.
    if (open)
        emit activated();
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        emit activated();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::applyLook()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, looksPressed() ? CLICKED_LINK_COLOR : NORMAL_LINK_COLOR);
    setPalette(colours);
}
