#pragma once

// The two readers behind readPropertyList, and what they share. Private to the platform.

#include "platform/PropertyList.h"

namespace plist_detail {

// Both set *error on failure; limits.maxBytes is checked by the caller.
bool readXml(const QByteArray& bytes, const PlistLimits& limits, PlistValue* out, QString* error);
bool readBinary(const QByteArray& bytes, const PlistLimits& limits, PlistValue* out, QString* error);

// Milliseconds since 1970-01-01 UTC of the first and last instants a date may hold:
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59.999Z, the years the XML form can write.
qint64 minDateMSecs();
qint64 maxDateMSecs();

}  // namespace plist_detail
