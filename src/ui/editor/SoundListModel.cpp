/*
 * Presents the sounds and groups of a World as a Qt tree at most two levels deep. The shape is the
 * model's own record: m_top holds the top-level rows, m_children the rows of each group, and
 * m_container leads from a grouped sound back to its group; these three must change together.
 * Names and missing files are read from the World whenever they are asked for. An index carries
 * its item's ID, and 0 stands for the invisible root. Drops change nothing here: they leave as
 * filesDropped, and the rows come back through addItems.
 */
#include "ui/editor/SoundListModel.h"

#include "ui/QuietText.h"
#include "ui/SvgArtwork.h"
#include "world/World.h"

#include <QApplication>
#include <QMimeData>
#include <QPalette>
#include <QUrl>

#include <algorithm>

namespace {

// The values index the array in listIcon, so both must keep the same order.
enum class ListIcon { Sound, Group, Warning, Playing };

// Our own icons, from SVG at the screens' pixel ratios: the style's are small pictures that a
// fractional or double scale would stretch.
QIcon listIcon(ListIcon which)
{
    // Built at the first call and kept, so painting a row only copies a shared QIcon.
    static const QIcon icons[] = {
        svgArtworkIcon(QStringLiteral("sound.svg"), QSize(16, 16)),
        svgArtworkIcon(QStringLiteral("group.svg"), QSize(16, 16)),
        svgArtworkIcon(QStringLiteral("warning.svg"), QSize(16, 16)),
        svgArtworkIcon(QStringLiteral("playing.svg"), QSize(16, 16)),
    };
    return icons[int(which)];
}

// ASCII digits only. QChar::isDigit also accepts the digits of other scripts, and comparing those
// by code, as compareDigitRuns does, would not compare their values.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Compares the digit runs starting at a[i] and b[j] by value and moves past them.
int compareDigitRuns(const QString& a, qsizetype& i, const QString& b, qsizetype& j)
{
    // Leading zeros do not count, but the last digit of a run stays: "007" is compared as "7", and
    // "000" as "0".
    while (i < a.size() && a[i] == QLatin1Char('0') && i + 1 < a.size() && isDigit(a[i + 1]))
        ++i;
    while (j < b.size() && b[j] == QLatin1Char('0') && j + 1 < b.size() && isDigit(b[j + 1]))
        ++j;
    qsizetype endA = i, endB = j;
    while (endA < a.size() && isDigit(a[endA]))
        ++endA;
    while (endB < b.size() && isDigit(b[endB]))
        ++endB;
    int result = 0;
    // Without leading zeros the longer run is the larger number: "10" against "9" is two digits
    // against one, so 1. Runs of equal length are decided by their first differing digit. No
    // number is ever built, so a run of any length cannot overflow.
    if (endA - i != endB - j) {
        result = endA - i < endB - j ? -1 : 1;
    } else {
        for (qsizetype k = 0; k < endA - i && result == 0; ++k) {
            if (a[i + k] != b[j + k])
                result = a[i + k] < b[j + k] ? -1 : 1;
        }
    }
    // Both positions move on even for equal runs, because compareItemNames continues behind them.
    i = endA;
    j = endB;
    return result;
}

// The list's own type wins over a plain URI list when a drag carries both. With neither, the
// result is empty and `format` is left as it was.
QStringList urisOf(const QMimeData* data, QString* format)
{
    if (data->hasFormat(QLatin1String(SoundListModel::kSoundFilesMimeType))) {
        *format = QLatin1String(SoundListModel::kSoundFilesMimeType);
    } else if (data->hasUrls()) {
        *format = QStringLiteral("text/uri-list");
    } else {
        return {};
    }
    QStringList uris;
    const QByteArray raw = data->data(*format);
    // The lines of a URI list end in CRLF, and trimming takes off the '\r' that the split leaves.
    // Lines starting with '#' are comments in that format.
    for (const QByteArray& line : raw.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (!uri.isEmpty() && !uri.startsWith('#'))
            uris.append(QString::fromUtf8(uri));
    }
    return uris;
}

}  // namespace

// Walks both names in step, taking a whole digit run at a time where both have one. For "Birds 2"
// and "birds 10", "birds " matches after case folding, then 2 against 10 gives -1. Zero does not
// mean identical text: "Rain 1" and "rain 01" also compare equal.
int compareItemNames(const QString& a, const QString& b)
{
    const QString foldedA = a.toCaseFolded();
    const QString foldedB = b.toCaseFolded();
    qsizetype i = 0, j = 0;
    while (i < foldedA.size() && j < foldedB.size()) {
        if (isDigit(foldedA[i]) && isDigit(foldedB[j])) {
            const int result = compareDigitRuns(foldedA, i, foldedB, j);
            if (result != 0)
                return result;
            // The runs were equal and already passed, so the single step at the end of the loop
            // must not happen.
            continue;
        }
        if (foldedA[i] != foldedB[j])
            return foldedA[i] < foldedB[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is the beginning of the other here, and the shorter one sorts first: "Rain" before
    // "Rain 2".
    if (i < foldedA.size())
        return 1;
    if (j < foldedB.size())
        return -1;
    return 0;
}

bool doesDragContainFiles(const QMimeData* data)
{
    if (!data)
        return false;
    QString format;
    bool containsFiles = false;
    for (const QString& uri : urisOf(data, &format)) {
        // One URI decides the answer: either the first is a local file, or the loop ends with
        // false.
        if (!QUrl(uri).isLocalFile())
            break;
        containsFiles = true;
    }
    return containsFiles;
}

// Unlike doesDragContainFiles, this passes over a URI that is not a local file and goes on: a
// file, a web address and a file give two paths.
QStringList filesOfDrag(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    QString format;
    for (const QString& uri : urisOf(data, &format)) {
        const QUrl url(uri);
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

SoundListModel::SoundListModel(World& world, Kind kind, QObject* parent)
    : QAbstractItemModel(parent), m_world(world), m_kind(kind)
{
}

SoundListModel::~SoundListModel() = default;

QString SoundListModel::nameOf(quint32 id) const
{
    if (m_kind == Kind::LoopSounds)
        return m_world.getLoopSoundFilename(id);
    if (isGroup(id))
        return m_world.getGroupName(id);
    return m_world.getEnvironmentSoundFilename(id);
}

std::optional<MissingSound> SoundListModel::missingOf(quint32 id) const
{
    if (m_kind == Kind::LoopSounds)
        return m_world.getMissingLoopSound(id);
    return isGroup(id) ? std::nullopt : m_world.getMissingEnvironmentSound(id);
}

// The one order of both lists, used for inserting and for sorting. A tie on the name falls back to
// the ID, so two different items never count as equal and each has a definite place.
bool SoundListModel::itemSortsBefore(quint32 a, quint32 b) const
{
    const QString nameA = nameOf(a);
    const QString nameB = nameOf(b);
    if (nameA.isNull())
        return nameB.isNull() ? a < b : true;
    if (nameB.isNull())
        return false;
    const int order = compareItemNames(nameA, nameB);
    if (order != 0)
        return order < 0;
    return a < b;
}

bool SoundListModel::isGroup(quint32 id) const
{
    if (m_kind != Kind::EnvironmentSounds || id == 0)
        return false;
    // A listed item stays what it was when it was listed: a save reads the world back with new
    // IDs before the list is filled again, and until then the list keeps its shape (what is
    // open, what is selected).
    if (contains(id))
        return m_children.contains(id);
    return m_world.getGroupIndex(id) >= 0;
}

bool SoundListModel::contains(quint32 id) const
{
    // Grouped sounds are found in m_container, top-level items in m_top; a listed item is in
    // exactly one of them.
    return m_container.contains(id) || m_top.contains(id);
}

quint32 SoundListModel::containerOf(quint32 id) const
{
    // An ID that is not listed gives 0 too, so ask contains() where the difference matters.
    return m_container.value(id, 0);
}

quint32 SoundListModel::itemID(const QModelIndex& index) const
{
    return index.isValid() ? quint32(index.internalId()) : 0;
}

// For writing only. The lookup creates an entry for an unknown container, which would turn that
// item into a group for isGroup, so callers pass 0 or a listed group.
QVector<quint32>& SoundListModel::rowsOf(quint32 container)
{
    return container == 0 ? m_top : m_children[container];
}

// The reading form creates nothing: an item that is no group gives null.
const QVector<quint32>* SoundListModel::rowsOf(quint32 container) const
{
    if (container == 0)
        return &m_top;
    const auto it = m_children.constFind(container);
    return it == m_children.constEnd() ? nullptr : &*it;
}

// The binary search relies on `rows` being sorted by the names the World gives now. After a group
// is renamed that holds again only once sortAll has run.
int SoundListModel::sortedRowFor(const QVector<quint32>& rows, quint32 id) const
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), id,
                                     [this](quint32 row, quint32 item) { return itemSortsBefore(row, item); });
    return int(it - rows.begin());
}

// The row is searched for at each call, as rows shift with every insertion and removal. An ID that
// is 0 or not listed gives an invalid index, which Qt also reads as the root.
QModelIndex SoundListModel::indexOfItem(quint32 id) const
{
    if (id == 0)
        return QModelIndex();
    const quint32 container = containerOf(id);
    const QVector<quint32>* rows = rowsOf(container);
    const int row = rows ? int(rows->indexOf(id)) : -1;
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, quintptr(id));
}

void SoundListModel::insertItem(quint32 id, quint32 container)
{
    // Only a listed top-level group can hold items, and groups do not nest. A listed ID is
    // refused, so no item ever has two rows; addItems takes it out first to move it.
    if (container != 0 && (!isGroup(container) || !m_top.contains(container)))
        return;
    if (id == 0 || contains(id) || (container != 0 && isGroup(id)))
        return;
    const QModelIndex parentIndex = indexOfItem(container);
    QVector<quint32>& rows = rowsOf(container);
    const int row = sortedRowFor(rows, id);
    // Must be asked before the ID enters m_top. From then on isGroup goes by m_children, where the
    // entry is still to come, and would answer false.
    const bool group = container == 0 && isGroup(id);
    beginInsertRows(parentIndex, row, row);
    rows.insert(row, id);
    if (container != 0)
        m_container.insert(id, container);
    // `rows` is m_top whenever this runs, so growing the hash cannot invalidate the reference used
    // above.
    if (group)
        m_children.insert(id, {});
    endInsertRows();
}

void SoundListModel::removeItem(quint32 id)
{
    const QModelIndex index = indexOfItem(id);
    if (!index.isValid())
        return;
    const quint32 container = containerOf(id);
    beginRemoveRows(index.parent(), index.row(), index.row());
    rowsOf(container).removeAt(index.row());
    m_container.remove(id);
    m_warnings.remove(id);
    // The sounds of a group leave with it. If their m_container entries stayed, contains() would
    // still report them and they could not be inserted again. For a lone sound the list is empty.
    if (container == 0) {
        for (quint32 child : m_children.value(id)) {
            m_container.remove(child);
            m_warnings.remove(child);
        }
        m_children.remove(id);
    }
    endRemoveRows();
}

void SoundListModel::addItems(const QList<quint32>& ids, quint32 container)
{
    for (quint32 id : ids) {
        // An item already in its place is skipped rather than taken out and put back, so its
        // selection and warning survive.
        if (contains(id) && containerOf(id) == container)
            continue;
        removeItem(id);
        insertItem(id, container);
    }
}

void SoundListModel::removeItems(const QList<quint32>& ids)
{
    for (quint32 id : ids)
        removeItem(id);
}

void SoundListModel::clear()
{
    beginResetModel();
    m_top.clear();
    m_children.clear();
    m_container.clear();
    m_warnings.clear();
    endResetModel();
}

// Announced as a layout change, not a reset, so views keep their selection and open groups. For
// that, each persistent index is tied to its item by ID and given the item's new row: a selected
// group that moves from row 0 to row 2 stays selected.
void SoundListModel::sortAll()
{
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<quint32> ids;
    ids.reserve(before.size());
    for (const QModelIndex& index : before)
        ids.append(itemID(index));
    const auto less = [this](quint32 a, quint32 b) { return itemSortsBefore(a, b); };
    std::stable_sort(m_top.begin(), m_top.end(), less);
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        std::stable_sort(it->begin(), it->end(), less);
    QModelIndexList after;
    after.reserve(ids.size());
    // Rows are looked up only now, when all the lists have their new order.
    for (quint32 id : ids)
        after.append(indexOfItem(id));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

QModelIndex SoundListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const QVector<quint32>* rows = rowsOf(itemID(parent));
    // A sound as parent has no list of rows, so it gives an invalid index.
    if (!rows || row >= rows->size() || (parent.isValid() && !isGroup(itemID(parent))))
        return QModelIndex();
    return createIndex(row, 0, quintptr(rows->at(row)));
}

// A top-level item has container 0, for which indexOfItem returns the invalid index Qt expects as
// its parent.
QModelIndex SoundListModel::parent(const QModelIndex& child) const
{
    return indexOfItem(containerOf(itemID(child)));
}

int SoundListModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only the first column has children.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return int(m_top.size());
    const quint32 id = itemID(parent);
    if (!isGroup(id))
        return 0;
    const QVector<quint32>* rows = rowsOf(id);
    return rows ? int(rows->size()) : 0;
}

int SoundListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant SoundListModel::data(const QModelIndex& index, int role) const
{
    const quint32 id = itemID(index);
    if (id == 0)
        return QVariant();
    const auto warning = m_warnings.constFind(id);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return nameOf(id);
    case Qt::ForegroundRole:
        // A missing sound is shown greyed, as what does not play, yet readable.
        if (missingOf(id))
            return missingSoundBrush();
        return QVariant();
    case Qt::ToolTipRole:
        // A missing file takes the tooltip over from a warning.
        if (const std::optional<MissingSound> missing = missingOf(id)) {
            const QString why = missing->reason == MissingSound::Reason::NotFound
                                    ? tr("Missing: no file at “%1”.")
                                    : tr("Missing: the file at “%1” does not play as a sound.");
            return nameOf(id) + QLatin1Char('\n') + why.arg(missing->lookedFor);
        }
        return warning != m_warnings.cend() ? nameOf(id) + QLatin1Char('\n') + *warning : nameOf(id);
    case Qt::DecorationRole:
        // The play mark goes before the warning, and the warning before the plain icon. The
        // warning text stays in the tooltip meanwhile.
        if (id == m_previewed)
            return listIcon(ListIcon::Playing);
        if (warning != m_warnings.cend())
            return listIcon(ListIcon::Warning);
        return listIcon(isGroup(id) ? ListIcon::Group : ListIcon::Sound);
    default:
        return QVariant();
    }
}

void SoundListModel::setItemWarning(quint32 id, const QString& text)
{
    if (!contains(id) || m_warnings.value(id) == text)
        return;
    if (text.isNull())
        m_warnings.remove(id);
    else
        m_warnings.insert(id, text);
    const QModelIndex index = indexOfItem(id);
    emit dataChanged(index, index, {Qt::ToolTipRole, Qt::DecorationRole});
}

void SoundListModel::setPreviewedItem(quint32 id)
{
    if (id == m_previewed)
        return;
    const quint32 before = m_previewed;
    // Set before the signals, as views answer them by calling data(), which compares with
    // m_previewed. Both the old and the new item need repainting.
    m_previewed = id;
    for (quint32 changed : {before, id}) {
        const QModelIndex index = indexOfItem(changed);
        if (index.isValid())
            emit dataChanged(index, index, {Qt::DecorationRole});
    }
}

// Only groups can be renamed, and the new name goes straight to the World. The row stays where it
// is until sortAll.
bool SoundListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const quint32 id = itemID(index);
    if (role != Qt::EditRole || !isGroup(id))
        return false;
    m_world.setGroupName(id, value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags SoundListModel::flags(const QModelIndex& index) const
{
    // The root takes drops, so files can be let go on the empty area below the rows.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const quint32 id = itemID(index);
    if (isGroup(id))
        result |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
    else if (m_kind == Kind::EnvironmentSounds)
        result |= Qt::ItemIsDragEnabled;
    // Tells the view not to look for children. A group without sounds does not get this flag.
    if (!isGroup(id))
        result |= Qt::ItemNeverHasChildren;
    return result;
}

QVariant SoundListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return m_kind == Kind::LoopSounds ? tr("Loop sound") : tr("Group or sound");
}

// Qt's views drop only with an action listed here. Move and link are included so that a drag
// proposing them is not turned away; SoundListView makes it a copy.
Qt::DropActions SoundListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions SoundListModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

QStringList SoundListModel::mimeTypes() const
{
    return {QLatin1String(kSoundFilesMimeType), QStringLiteral("text/uri-list")};
}

// Groups and sounds whose file does not resolve are left out. With nothing left the result is
// null, on which SoundListView::startDrag begins no drag. Otherwise the caller owns the data.
QMimeData* SoundListModel::mimeData(const QModelIndexList& indexes) const
{
    if (m_kind != Kind::EnvironmentSounds)
        return nullptr;
    QByteArray uris;
    for (const QModelIndex& index : indexes) {
        const quint32 id = itemID(index);
        if (id == 0 || isGroup(id))
            continue;
        FileRef file;
        if (m_world.getEnvironmentSound(id).resolve(&file) != status::kOK)
            continue;
        // Encoding escapes line breaks in a path, so one file stays one line for urisOf.
        uris += QUrl::fromLocalFile(file.path()).toEncoded() + "\r\n";
    }
    if (uris.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QLatin1String(kSoundFilesMimeType), uris);
    return data;
}

bool SoundListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                     const QModelIndex& parent) const
{
    // Onto a sound: refused. Between rows, the drop goes into the container of those rows.
    const quint32 target = itemID(parent);
    if (target != 0 && !isGroup(target))
        return false;
    Q_UNUSED(row);
    return doesDragContainFiles(data);
}

bool SoundListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The list is unchanged at this point; true says only that the drop was taken, not that any
    // file was added.
    emit filesDropped(filesOfDrag(data), itemID(parent));
    return true;
}

QBrush SoundListModel::missingSoundBrush()
{
    // Read at each call, so the colour follows a change of the application's palette.
    const QPalette palette = QApplication::palette();
    return quietTextColour(palette.color(QPalette::Text), palette.color(QPalette::Base),
                           palette.color(QPalette::AlternateBase));
}
