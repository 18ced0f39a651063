#pragma once

#include <QAbstractItemModel>
#include <QBrush>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>

class World;
struct MissingSound;

// Names compared as the lists sort them: case-insensitively, with runs of digits compared by
// their value ("Birds 2" before "birds 10"). Negative, zero or positive.
int compareItemNames(const QString& a, const QString& b);

// One of the editor's two lists, over World item IDs. The loop-sound list is flat; the
// environment list holds groups at the top level, each with its sounds as children, beside the
// sounds that are in no group. Items are kept sorted by name (items without a name first;
// equal names by item ID, so in the order they were added to the world); groups and lone
// sounds sort together. The model is the list's own record of what it shows: it changes only
// when the editor adds or removes items, never by itself when the World changes. A missing
// sound of the world (its file not found, or not a sound that plays) is shown greyed, its
// tooltip saying where its file was looked for. Main thread only.
class SoundListModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class Kind { LoopSounds, EnvironmentSounds };

    // The MIME type of environment sounds dragged out of the environment list: the files as a
    // URI list, under a type of our own so that no other program takes them (a file manager
    // would copy or move a world's sound).
    static constexpr char kSoundFilesMimeType[] = "application/x-vellisca-sound-files";

    // How a missing sound's name is drawn: greyed in the application's palette, still readable.
    static QBrush missingSoundBrush();

    SoundListModel(World& world, Kind kind, QObject* parent = nullptr);
    ~SoundListModel() override;
    SoundListModel(const SoundListModel&) = delete;
    SoundListModel& operator=(const SoundListModel&) = delete;

    Kind kind() const { return m_kind; }
    World& world() const { return m_world; }

    // Adds items under a container (0: the top level; else a group of the environment list),
    // each at its sorted place. An item already in the list moves there.
    void addItems(const QList<quint32>& ids, quint32 container = 0);
    // Removes items (a group with its children); IDs not in the list are ignored.
    void removeItems(const QList<quint32>& ids);
    void clear();
    // Sorts the whole list again, children included: a group whose name changed moves to its
    // place.
    void sortAll();

    bool contains(quint32 id) const;
    bool isGroup(quint32 id) const;
    quint32 containerOf(quint32 id) const;  // 0 for a top-level item
    quint32 itemID(const QModelIndex& index) const;  // 0 for the top level
    QModelIndex indexOfItem(quint32 id) const;
    // The item being previewed, shown with a play mark; 0 for none.
    void setPreviewedItem(quint32 id);
    // True when `a` sorts before `b`.
    bool itemSortsBefore(quint32 a, quint32 b) const;

    // A warning mark on an item: a warning icon, and `text` in its tooltip after its name. A
    // null text removes the mark. Marks go with their items.
    void setItemWarning(quint32 id, const QString& text);
    QString itemWarning(quint32 id) const { return m_warnings.value(id); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // A drop onto the list: the files as they came, in order, and the container they were
    // dropped into (0: the top level). The editor adds them (see SoundFileAdder).
    void filesDropped(const QStringList& paths, quint32 container);

private:
    QString nameOf(quint32 id) const;
    // The item's missing sound: the sound of the world that does not play (none for a group).
    std::optional<MissingSound> missingOf(quint32 id) const;
    QVector<quint32>& rowsOf(quint32 container);
    const QVector<quint32>* rowsOf(quint32 container) const;
    int sortedRowFor(const QVector<quint32>& rows, quint32 id) const;
    void insertItem(quint32 id, quint32 container);
    void removeItem(quint32 id);

    World& m_world;
    Kind m_kind;
    QVector<quint32> m_top;
    QHash<quint32, QVector<quint32>> m_children;  // group -> its sounds, sorted
    QHash<quint32, quint32> m_container;          // sound in a group -> the group
    QHash<quint32, QString> m_warnings;
    quint32 m_previewed = 0;
};

// Whether a drag carries files: true when its URIs, looked at in order, hold a local file
// before the first one that is not; so a drag whose first item is not a file is refused even
// when later ones are. Our own drags of environment sounds count as files.
bool doesDragContainFiles(const QMimeData* data);

// The local files of a drag, in order: the environment sounds dragged out of our own list, or
// the files of a URI list (from a file manager). URIs that do not name local files are left out.
QStringList filesOfDrag(const QMimeData* data);
