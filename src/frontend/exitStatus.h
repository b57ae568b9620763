#pragma once
// The exit statuses of a run, the same on every path. A run over several books ends with the
// highest status of its books.

/// Every book of the run was converted, a single one whatever became of its hand-off, or there
/// was none to convert; "--help" and "--version".
inline constexpr int kStatusDone = 0;
/// A usage or syntax error, a cancelled dialog or none at all; a book missing, of another kind of
/// file, that cannot be opened, is invalid or too large, or whose output is refused; an HDB file
/// that could not be written; a pattern that matches nothing, a folder that cannot be read; no
/// more memory, or messages that could not be written.
inline constexpr int kStatusFailed = 1;
/// A text could not be read to its end, or its intermediate could not be made, written or kept.
inline constexpr int kStatusCannotWrite = 2;
