#pragma once
// Converting one Palm database into its HDB file: the conversion's single entry point.

#include <string_view>
#include <vector>

#include "common/bookFiles.h"
#include "platform/platform.h"

/// What became of one conversion. Every result but `converted` leaves the files as they were.
enum class tConversionResult {
  converted,
  /// The database could not be opened.
  inputMissing,
  /// The database is no PalmDoc book, is damaged, or does not fit the HDB format.
  invalidDatabase,
  /// The HDB file could not be written.
  outputFailed,
  // Refusals: the HDB file is one that must not be written.
  /// It would pass the 4 GiB - 1 its offsets reach.
  tooLarge,
  /// It would be the input itself.
  ownOutput,
  /// Its name would put it in another folder than the database.
  outputElsewhere,
  /// It replaces an HDB file that this run made.
  alreadyMade,
  /// It replaces a file that this process may not write.
  writeProtected,
};

/// The HDB files a run has written. Each is held until the run ends, so that no file made since
/// by another program can be taken for one of them.
class tHdbFilesMade {
 public:
  bool includes(const platform::tFileId& id) const;
  void add(platform::tHeldFile file) { files_.push_back(std::move(file)); }

 private:
  std::vector<platform::tHeldFile> files_;
};

/// Converts `files.database` into `files.output`, the book named `files.bookName` or else after
/// the database's own name, with `owner` in the owner field. The output never replaces the
/// input, nor any file of `made`, to which it is added.
tConversionResult pdbToHdb(const tBookFiles& files, std::string_view owner, tHdbFilesMade& made);
