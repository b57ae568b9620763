/*
 * Names every file of one book's conversion from the book's name and the run's output folder
 * alone: a database goes straight to its HDB file, while a text passes through an intermediate
 * database named after its stem.
 */
#include "bookfiles/bookFiles.h"

#include "bookfiles/names.h"

tBookFiles databaseFiles(const std::string& name, const std::optional<std::string>& outputFolder) {
  // With an output folder, the HDB file keeps only the database's base name there; without one, it
  // lands beside the database.
  std::string output = outputFolder
                           ? inFolder(*outputFolder, hdbNameOf(std::string(baseNameOf(name))))
                           : hdbNameOf(name);
  return {name,
          name,
          {},
          false,
          std::move(output),
          outputFolder.value_or(std::string(folderOf(name))),
          std::nullopt,
          ".pdb"};
}

tBookFiles textFiles(const std::string& name, std::string_view kindExtension,
                     std::string_view namingExtension,
                     const std::optional<std::string>& outputFolder) {
  const std::string_view baseName = baseNameOf(name);
  // A naming extension of several parts is cut off whole when the name is longer than it, so
  // "war.fb2.zip" with ".fb2.zip" leaves "war"; otherwise only the last extension goes.
  const bool dropsWhole = namingExtension.find('.', 1) != std::string_view::npos &&
                          baseName.size() > namingExtension.size();
  const std::string_view stem =
      dropsWhole ? baseName.substr(0, baseName.size() - namingExtension.size()) : stemOf(baseName);
  const std::string folder = outputFolder.value_or("");
  const std::string intermediate = inFolder(folder, std::string(stem) + ".pdb");
  // A text whose own name holds "pdb" may be meant to leave its database; its folders say
  // nothing of it.
  const bool keeps = contains(baseName, "pdb") || contains(baseName, "PDB");
  return {name,
          {},
          intermediate,
          keeps,
          hdbNameOf(intermediate),
          folder,
          std::string(bookNameOf(stem)),
          std::string(kindExtension)};
}
