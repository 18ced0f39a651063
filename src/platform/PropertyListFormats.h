#pragma once

// The two readers behind readPropertyList, and what they share. Private to the platform.

#include "platform/PropertyList.h"

namespace plist_detail {

// How much of a list is read at a time: the XML reader never holds much more of its text.
inline constexpr qsizetype kPieceBytes = 64 * 1024;

// The pieces of a list, counted against limits.maxBytes.
class Pieces final {
public:
    Pieces(const PlistPieces& read, qsizetype maxBytes) : m_read(read), m_maxBytes(maxBytes) {}
    // Up to maxBytes more, fewer only at the end (none there); false, with *error set, when the
    // read fails or the list is larger than the cap.
    bool next(qsizetype maxBytes, QByteArray* piece, QString* error);
    // Of the read that failed, status::kFileTooLarge past the cap, or status::kOK.
    Status fault() const { return m_fault; }

private:
    const PlistPieces& m_read;
    qsizetype m_maxBytes;
    qsizetype m_total = 0;
    Status m_fault = status::kOK;
};

// Both set *error on failure. readXml takes the first piece, then the rest from `pieces`;
// readBinary's caller checks limits.maxBytes.
bool readXml(QByteArray head, Pieces& pieces, const PlistLimits& limits, PlistValue* out, QString* error);
bool readBinary(const QByteArray& bytes, const PlistLimits& limits, PlistValue* out, QString* error);

// Milliseconds since 1970-01-01 UTC of the first and last instants a date may hold:
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59.999Z, the years the XML form can write.
qint64 minDateMSecs();
qint64 maxDateMSecs();

}  // namespace plist_detail
