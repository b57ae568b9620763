#pragma once
// The rules that derive one name from another. Names are carried whole, whatever their length.

#include <string>
#include <string_view>

/// The longest book name a database name field holds with its terminator.
inline constexpr std::size_t kBookNameLimit = 31;

bool contains(std::string_view text, std::string_view key);

/// The HDB file of the database `database`: its name with the third character from the end
/// made a lower-case 'h', so that *book.pdb* gives *book.hdb* and *BOOK.PDB* gives *BOOK.hDB*.
/// Names shorter than that stay as they are.
std::string hdbNameOf(std::string database);

/// The part of `path` after its folders, or all of it.
std::string_view baseNameOf(std::string_view path);

/// The folder part of `path`, separator (or drive) included; empty for a name in the current
/// directory.
std::string_view folderOf(std::string_view path);

/// The file `name` in `folder`, a separator put between them where `folder` ends in none; `name`
/// itself where `folder` is empty.
std::string inFolder(std::string_view folder, std::string_view name);

/// `baseName` without its last extension: the characters before its last '.'.
std::string_view stemOf(std::string_view baseName);

/// At most kBookNameLimit bytes of `stem`, cut before a UTF-8 sequence rather than through it.
std::string_view bookNameOf(std::string_view stem);
