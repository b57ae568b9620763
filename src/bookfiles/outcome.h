#pragma once
// What becomes of a book's conversion, in the words that both conversions answer in and the
// front end reads: one outcome for each thing that can happen to a book, and the system's reason
// where it gave one.

#include <string>

enum class tOutcome {
  /// The step is done: the HDB file, or a text's intermediate, is written and complete.
  done,
  // The book itself.
  /// No file has the book's name.
  missing,
  /// The name is a folder, a pipe, a device, or any other kind of file.
  notRegular,
  /// The book is there but could not be opened.
  cannotOpen,
  /// The database is no PalmDoc book, is damaged, or does not fit the HDB format.
  invalidDatabase,
  /// The book is damaged or no book of its kind; the reason says why.
  invalidBook,
  /// The book is locked by DRM; the reason names the scheme where the book does.
  lockedByDrm,
  /// The book holds no text.
  noText,
  /// The text file is mostly control bytes: no text.
  notText,
  /// A file named among books, where every argument is a book, is of no kind of book.
  notABook,
  /// The book's HDB file is newer than the book, and the run passes over such books.
  upToDate,
  /// The book was named before in the run, and its HDB file made then.
  namedAgain,
  /// The text could not be read to the size it had when it was opened.
  cannotRead,
  /// The text starts with the byte-order mark of UTF-16 or UTF-32, but is not of that form to
  /// its end; the reason names the form.
  notItsForm,
  /// The book, or the HDB file it would become, is larger than its format holds.
  tooLarge,
  // Refusals: a file that must not be written, or must not be written over.
  /// The HDB file would be the book itself.
  ownOutput,
  /// The HDB file's name would put it in another folder than its database.
  outputElsewhere,
  /// The HDB file would replace a file that this run made.
  alreadyMade,
  /// The HDB file would replace a file that this process may not write.
  writeProtected,
  /// The name the intermediate is to be kept under is taken.
  intermediateTaken,
  /// A file took the HDB file's name while the run wrote it: not the run's to replace.
  arrived,
  // Writing.
  /// The HDB file could not be written.
  cannotWriteHdb,
  /// No file could be made for the intermediate.
  cannotCreateIntermediate,
  /// The intermediate could not be written.
  cannotWriteIntermediate,
  /// The intermediate to be kept could not take its name.
  cannotKeepIntermediate,
  /// The host keeps its bytes in neither order.
  byteOrderUnknown,
};

/// The outcome of one step, and the system's words for why it failed where it gave any.
struct tStepResult {
  tOutcome outcome = tOutcome::done;
  std::string reason;
};
