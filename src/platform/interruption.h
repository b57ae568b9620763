#pragma once
// What the files of this layer arrange between them for an interruption: a signal that ends
// the process, Ctrl+C, a closed console.

namespace platform {

/// From now on an interruption removes the temporary files and puts the console back as the
/// run found it, before it ends the process as it would have ended it (temporaryFiles*.cpp).
void installInterruptHandlers();

/// Puts back what the start of the process changed in its console (desktop*.cpp).
void undoConsoleChanges();

}  // namespace platform
