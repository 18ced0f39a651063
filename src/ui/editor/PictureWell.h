#pragma once

#include <QFrame>
#include <QImage>
#include <QStringList>

// The well on the picture tab: shows the world's picture scaled to fit, centred, its aspect
// ratio kept; takes image files dropped on it, drawing a highlight while a file drag is over
// it. Main thread only.
class PictureWell final : public QFrame {
    Q_OBJECT
public:
    explicit PictureWell(QWidget* parent = nullptr);

    // The picture shown; a null image empties the well.
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !m_picture.isNull(); }
    // The picture as drawn at the well's present size; null when there is none.
    QImage shownImage() const;
    bool isHighlighted() const { return m_highlighted; }

signals:
    // Files dropped on the well, in order.
    void filesDropped(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHighlighted(bool highlighted);

    QImage m_picture;
    mutable QImage m_scaled;  // m_picture at the last drawn size
    bool m_highlighted = false;
};
