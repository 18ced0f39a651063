#pragma once

#include <QHash>
#include <QSortFilterProxyModel>

// What a file dialog shows: folders, so that the user can open them, and files whose content
// is sound (resp. a picture). A world package is a folder that stands for a file: it is not
// opened and, being neither, not shown. Set on a QFileDialog with setProxyModel.
class ContentTypeFileFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum class Kind { Sounds, Pictures };

    explicit ContentTypeFileFilter(Kind kind, QObject* parent = nullptr);

    // Whether a file or folder at a path is shown.
    bool acceptsPath(const QString& path, bool isDirectory) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    Kind m_kind;
    mutable QHash<QString, bool> m_conforms;  // path and modification time -> answer
};
