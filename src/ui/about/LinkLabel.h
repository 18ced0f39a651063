#pragma once

#include "ui/about/LinkTracker.h"

#include <QLabel>

// A text that opens something when clicked: centred, underlined and blue, red while pressed
// with the pointer over it, with the pointing hand over it. A release over the text, or Return
// or Space while it has the focus, sends activated.
class LinkLabel final : public QLabel {
    Q_OBJECT

public:
    static const QColor NORMAL_LINK_COLOR;
    static const QColor CLICKED_LINK_COLOR;

    explicit LinkLabel(QWidget* parent = nullptr);
    LinkLabel(const LinkLabel&) = delete;
    LinkLabel& operator=(const LinkLabel&) = delete;

    bool looksPressed() const { return tracker.looksPressed(); }

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyLook();

    LinkTracker tracker;
};
