/*
 * Converts one database into its HDB file. It opens the database, checks that the output lies in
 * the same folder, prepares the HDB source and applies the refusals. It then streams writeHdbImage
 * into writeFileReplacing and keeps the file written in `made`, so that later conversions in the
 * run refuse to replace it.
 */
#include "convert/pdbToHdb.h"

#include <algorithm>

#include "common/byteSource.h"
#include "common/fileIo.h"
#include "common/names.h"
#include "convert/hdbWriter.h"

namespace {

// Why the HDB file of `source` must not be written; nothing when it may. The output is judged
// by file identity, so that another name of the same file counts too.
std::optional<tConversionResult> refusal(const tHdbSource& source, const tBookFiles& files,
                                         const tHdbFilesMade& made) {
  // The size check comes first, so it applies even when no output file exists yet.
  if (hdbFileSize(source.layout) > kLargestHdbFile) return tConversionResult::tooLarge;
  const auto output = platform::fileIdOf(files.output);
  // Without an identity for the output there is no file to compare, so no other refusal applies.
  if (!output) return std::nullopt;
  // An input without an identity compares unequal here and gives no refusal.
  if (output == platform::fileIdOf(files.input)) return tConversionResult::ownOutput;
  if (made.includes(*output)) return tConversionResult::alreadyMade;
  if (!platform::mayWrite(files.output)) return tConversionResult::writeProtected;
  return std::nullopt;
}

}  // namespace

bool tHdbFilesMade::includes(const platform::tFileId& id) const {
  return std::any_of(files_.begin(), files_.end(),
                     [&](const platform::tHeldFile& file) { return file.id == id; });
}

tConversionResult pdbToHdb(const tBookFiles& files, std::string_view owner, tHdbFilesMade& made) {
  const auto database = openByteSource(files.database);
  if (!database) return tConversionResult::inputMissing;
  if (folderOf(files.output) != folderOf(files.database)) {
    return tConversionResult::outputElsewhere;
  }
  const auto source = prepareHdb(*database, files.bookName, owner);
  if (!source) return tConversionResult::invalidDatabase;
  if (const auto refused = refusal(*source, files, made)) return *refused;
  bool databaseCutShort = false;
  auto written = writeFileReplacing(files.output, files.input, [&](const tByteSink& sink) {
    databaseCutShort = !writeHdbImage(*source, sink);
    return !databaseCutShort;
  });
  // Checked before `written`, so that a failed read of the database is reported as invalidDatabase
  // rather than outputFailed.
  if (databaseCutShort) return tConversionResult::invalidDatabase;
  if (!written) return tConversionResult::outputFailed;
  made.add(std::move(*written));
  return tConversionResult::converted;
}
