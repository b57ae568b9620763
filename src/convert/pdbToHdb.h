#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

/// `refused`: the database, or the HDB file it would give, is one that the conversion must not
/// write; the message says why, and nothing was written.
enum class tConversionResult { converted, inputMissing, invalidDatabase, outputFailed, refused };

/// The HDB files a run has written so far: the run replaces none of them.
using tHdbFilesMade = std::vector<platform::tFileId>;

/// Converts the database that `workName` names into the HDB file beside it, whose name is
/// `workName` with 'h' as its third character from the end, and prints what happened.
/// `displayPath` names the input, the file the user's name or listing entry chose, in the
/// messages; the HDB file never replaces it, nor any file of `made`, to which it is added.
/// With `useStemName` the book is named after `stemName`, else after the database's own name.
/// After `converted`, `workName` names the database again; after the other results it keeps
/// its 'h'. The database is read from `readFrom` where it is given: an intermediate that has
/// no name of its own yet.
tConversionResult pdbToHdb(const std::string& displayPath, bool useStemName,
                           std::string_view ownerText, tHdbFilesMade& made,
                           const std::optional<std::string>& readFrom = std::nullopt);
