#pragma once
// The exit statuses of a run, the same on every path.

/// The file was converted and handed to the desktop, or the batch went through the directory.
inline constexpr int kStatusDone = 0;
/// A usage or syntax error, a cancelled dialog, a missing, invalid or refused input, an output
/// that could not be written.
inline constexpr int kStatusFailed = 1;
/// A text file or its intermediate database could not be opened or written.
inline constexpr int kStatusCannotWrite = 2;
