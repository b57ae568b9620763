#pragma once
// The text route's first stage, as the front end calls it: the intermediate's name, the texts
// it refuses, the temporary file it is written under, and the end of the process on failures
// that no batch can go on after.

#include <optional>
#include <string>

#include "common/fileIo.h"
#include "textdoc/pdbWriter.h"

/// Writes the text file `fileName` as the database that `workName` names: the stem of its base
/// name followed by ".pdb", in the current directory; `stemName` receives the stem. The
/// database is written under a hidden temporary name beside it, returned here, and keeps that
/// name until the caller gives it its own; it gets the permission bits of the text, never more.
/// The text is read up to the size it has when it is opened. Refuses with a message, returning
/// nothing and touching no file, a text larger than kLargestText and a text whose database name
/// is taken, since that file is not ours to overwrite. When the host's byte order is not known
/// the process ends with status 1; when the text cannot be opened or the database cannot be
/// written, with status 2, and no database is left behind.
std::optional<tTemporaryFile> textToPdb(const std::string& fileName,
                                        const tCompression& compression);
