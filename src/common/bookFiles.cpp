#include "common/bookFiles.h"

#include "common/names.h"

tBookFiles databaseFiles(const std::string& name) {
  return {name, name, {}, false, hdbNameOf(name), std::nullopt};
}

tBookFiles textFiles(const std::string& name) {
  const std::string_view stem = stemOf(baseNameOf(name));
  const std::string intermediate = std::string(stem) + ".pdb";
  // A name with "pdb" in it may be meant to leave its database.
  const bool keeps = contains(name, "pdb") || contains(name, "PDB");
  return {name, {}, intermediate, keeps, hdbNameOf(intermediate), std::string(bookNameOf(stem))};
}
