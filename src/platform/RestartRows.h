#pragma once
// Where a photo with restart markers can share its whole decode between two
// decodes, found from the markers alone: at a restart marker the coded data begins
// afresh (DC terms against zero, on a whole byte), so the rows from one that begins
// an interval can be cut into a JPEG of their own (JpegTail) without walking the
// codes before it. Many cameras write a marker at every row of units.
#include "platform/DcScan.h"
#include "platform/PictureIO.h"

#include <QString>

#include <optional>

// The row of units nearest the middle of the data that begins a restart interval,
// not the first nor the last; none without restart markers, when no row begins an
// interval, or when the markers before it are not numbered in order.
std::optional<dcscan::RowStart> RestartRowNearMiddle(const jpegcodes::Source& source);

// That row of the JPEG file at path, for a load (stamped with the file as read).
// Never throws.
std::optional<PictureIO::RowSplit> RestartSplit(const QString& path);
