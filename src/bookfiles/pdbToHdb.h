#pragma once
// Converting one Palm database into its HDB file: the conversion's single entry point.

#include <optional>
#include <string_view>
#include <vector>

#include "bookfiles/bookFiles.h"
#include "bookfiles/fileWriting.h"
#include "bookfiles/outcome.h"
#include "platform/platform.h"

/// The files a run has written: its HDB files and the intermediates it keeps, each by its stamp,
/// so that no file made since by another program can be taken for one of them, though it took
/// the identity of one removed meanwhile. No file is held open: a run over any number of books
/// needs no more handles than one.
class tFilesMade {
 public:
  bool includes(const platform::tFileStamp& file) const;
  /// A file made, and the book it was made from: as the messages name it, and the book's file.
  struct tMade {
    platform::tFileStamp file;
    std::string maker;
    std::optional<platform::tFileId> makerId;
  };

  /// The file `file`, made from the book `maker`.
  void add(platform::tFileStamp file, std::string maker);
  /// The file `file` as this run made it; nothing for a file this run did not make.
  const tMade* find(const platform::tFileStamp& file) const;

 private:
  std::vector<tMade> files_;
};

/// Converts `files.database` into `files.output`, the book named `files.bookName` or else after
/// the database's own name, with `owner` in the owner field. The output never replaces the
/// input, nor any file of `made`, to which it is added, nor a file this process may not write.
/// Every outcome but `done` leaves the files as they were: the book cannot be opened
/// (`missing`, `notRegular`, `cannotOpen`), is `invalidDatabase` or `tooLarge`, its output is
/// refused (`ownOutput`, `outputElsewhere`, `alreadyMade` with the book it was made from as the
/// reason, or `namedAgain` where that is the same book, `writeProtected`) or could not be
/// written (`cannotWriteHdb`). With a `group`, `done` means that the HDB file is written and
/// waits in the group for its name, which the group's commit gives it or says why not.
tStepResult pdbToHdb(const tBookFiles& files, std::string_view owner, tFilesMade& made,
                     tCommitGroup* group = nullptr);
