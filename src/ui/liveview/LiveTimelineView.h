#pragma once

#include "world/LiveWorld.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QWindow;

// The live timeline of the playing world (LiveWorld): its lanes labelled on the left, the last
// minute and the next scrolling right to left past the line of now, each play a bar as high as
// its volume (a loop's cross-fades as their curves), each lane's next play an outline at its
// time over the faint range its pause allows, and the master level as a meter on the right.
// A click on a lane selects it, as do Up and Down. It follows the playback only while it is
// shown and its window is on screen: each tick of the playback (and each edit) takes the
// world's state, and what changed is repainted through Qt's own update, which paces it to the
// screen: only the lanes right of their labels when the picture has moved by a step, the meter
// when the level changed. Hidden, it takes nothing and draws nothing. Main thread only.
class LiveTimelineView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int LABEL_WIDTH = 190;
    static constexpr int METER_WIDTH = 46;
    static constexpr int HEADER_HEIGHT = 22;
    static constexpr int LANE_HEIGHT = 34;

    explicit LiveTimelineView(LiveWorld& model, QWidget* parent = nullptr);
    ~LiveTimelineView() override;
    LiveTimelineView(const LiveTimelineView&) = delete;
    LiveTimelineView& operator=(const LiveTimelineView&) = delete;

    // The lane shown selected; none for no lane. Tells no one.
    void setSelectedLane(const std::optional<PlayLane>& lane);
    std::optional<PlayLane> selectedLane() const { return m_selected; }
    // The lane drawn at a point of the view; none outside the lanes.
    std::optional<PlayLane> laneAt(const QPoint& point) const;
    // The timeline as last drawn (or taken for drawing).
    const LiveWorld::Snapshot& shownSnapshot() const { return m_snapshot; }
    // Takes the world's state now and repaints what changed: what each frame does.
    void refresh();
    // The world has moved on or was edited: while shown, a frame is asked for.
    void followChange();
    // Frames taken and pictures painted since the view was made: what the benchmark reads.
    quint64 framesTaken() const { return m_frames; }
    quint64 picturesPainted() const { return m_paints; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user clicked a lane.
    void laneClicked(const PlayLane& lane);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Up and Down select the lane above or below, as a click would.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Look;
    void followFrames();
    int paceMs() const;
    QRectF timelineRect() const;
    double xOfFrame(qint64 frame, const QRectF& area) const;
    QRectF laneRect(int index) const;
    void paintHeader(QPainter& painter, const QRectF& area, const Look& look) const;
    void paintBackdrop();
    void paintLaneBackdrop(QPainter& painter, const LiveWorld::Lane& lane, int index, const QRectF& area,
                           const Look& look) const;
    void paintLanePlays(QPainter& painter, const LiveWorld::Lane& lane, int index, const QRectF& area,
                        const Look& look) const;
    void paintMeter(QPainter& painter, const Look& look) const;
    quint64 pictureKey() const;
    quint64 backdropKey() const;
    quint64 meterKey() const;
    QRectF meterRect() const;

    LiveWorld& m_model;
    LiveWorld::Snapshot m_snapshot;
    std::optional<PlayLane> m_selected;
    QPointer<QWindow> m_window;  // the window it is shown in, watched for coming back on screen
    bool m_following = false;
    // While shown: the timeline moves on between the playback's ticks, which may be a second
    // apart when nothing is due, one scroll step at a time.
    QTimer m_pace;
    quint64 m_shownKey = 0;
    quint64 m_shownMeterKey = 0;
    QImage m_backdrop;
    quint64 m_backdropKey = 0;
    int m_shownLanes = -1;
    quint64 m_frames = 0;
    quint64 m_paints = 0;
};
