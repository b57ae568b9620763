#pragma once
// The files of one book's conversion, named here from the book's name alone and handed to the
// conversions as a value: neither conversion makes a name of its own.
//
//   a database   book.pdb  ->  book.hdb beside it, named after the database's own name
//   a text       texts/notes.txt  ->  intermediate notes.pdb  ->  notes.hdb, both in the
//                current directory, named after the stem "notes"; the intermediate is written
//                under a temporary name and kept as notes.pdb only when the text's own name
//                holds "pdb" or "PDB"; the stem is the text's name without its last extension
//                (without ".fb2.zip" where that names its kind)
//
// Where the run names an output folder, the HDB files and the intermediates are written there
// instead, under the same names.

#include <optional>
#include <string>
#include <string_view>

struct tBookFiles {
  /// The book as the user, the dialog or the listing named it; the messages show this name.
  std::string input;
  /// The Palm database that becomes the HDB file: the input itself, or a text's intermediate
  /// once it is written.
  std::string database;
  /// A text's intermediate as it is named in the messages, and kept when `keepsIntermediate`.
  std::string intermediate;
  bool keepsIntermediate = false;
  /// The HDB file, and the folder it is to be in: the database's, the current directory for a
  /// text, or the run's output folder (empty for the current directory).
  std::string output;
  std::string outputFolder;
  /// The book's name in the HDB file; without it, the database's own name.
  std::optional<std::string> bookName;
  /// The first extension of the book's kind, as messages name the kind: ".epub".
  std::string kindExtension = ".pdb";
};

/// The files of the database `name`, its HDB file in `outputFolder` where there is one.
tBookFiles databaseFiles(const std::string& name,
                         const std::optional<std::string>& outputFolder = std::nullopt);

/// The files of the book `name` on the text route, of the kind named by `kindExtension`, in
/// `outputFolder` where there is one. Where the extension that names its kind is of more than
/// one part (".fb2.zip", `namingExtension`), the stem is the name without all of it.
tBookFiles textFiles(const std::string& name, std::string_view kindExtension = ".txt",
                     std::string_view namingExtension = {},
                     const std::optional<std::string>& outputFolder = std::nullopt);
