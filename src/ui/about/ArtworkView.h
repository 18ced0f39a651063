#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// One of the program's SVG artworks, drawn at its own size for the screen the view is on.
// Without artwork (none set, or none of that name) the view is empty.
class ArtworkView final : public QWidget {
    Q_OBJECT

public:
    explicit ArtworkView(QWidget* parent = nullptr);
    ArtworkView(const ArtworkView&) = delete;
    ArtworkView& operator=(const ArtworkView&) = delete;

    // False when there is no artwork of that name; the view is then empty.
    bool setArtwork(const QString& name);
    const QString& artwork() const { return name; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name;
    QSize naturalSize;
    QImage drawn;  // at the view's size and device pixel ratio, redone when either changes
};
