#pragma once
// The Palm database is big-endian. Its numbers are written byte by byte (palmdb/byteOrder.h),
// whatever the host; the host's own order is still probed once, as the text route has always
// done before writing, so that a host that keeps its bytes in neither order is told so.

/// True when the host keeps its numbers either low byte first or high byte first.
bool hostByteOrderIsKnown();
