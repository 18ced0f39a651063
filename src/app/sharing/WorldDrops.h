#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// A world dropped on any window of ours opens, as one opened from the file manager does: a
// world package, its data.plist or a world archive. What a window's own parts take (sounds on
// the editor's lists, a picture on its well) never reaches this. Main thread only.
class WorldDrops final : public QObject {
    Q_OBJECT
public:
    using Open = std::function<void(const QStringList& paths)>;
    explicit WorldDrops(Open open);

    // Takes drops on `window` from now on.
    void watch(QWidget* window);

    // The local paths among the dropped items that may be worlds, in their order.
    static QStringList worldPaths(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Open m_open;
};
