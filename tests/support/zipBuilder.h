#pragma once
// ZIP archives and EPUB books made in code for the tests, each field set on purpose, so that a
// test shows the bytes that matter to it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/pdbBuilder.h"

struct tZipBuilder {
  struct tEntry {
    std::string name;
    tTestBytes content{};
    /// Deflated by zlib, where the tests have it; stored elsewhere.
    bool deflate = true;
    // What the headers say, where a test damages it.
    std::optional<std::uint16_t> method{};
    std::optional<std::uint32_t> crc{};
    std::optional<std::uint32_t> size{};
    std::uint16_t flags = 0;
    /// The name of an earlier entry whose data this one names too, as a zip bomb names one
    /// piece of data many times; this entry's own content is then unused.
    std::string dataOf{};
  };
  std::vector<tEntry> entries;
  std::string comment;
  /// A ZIP64 end locator before the end record.
  bool zip64Locator = false;

  tTestBytes build() const;
};

/// `text`'s bytes.
tTestBytes bytesOf(const std::string& text);

/// An EPUB book: its package document at `packagePath`, its documents in the manifest in order,
/// and the spine as given.
struct tEpubBuilder {
  struct tItem {
    std::string id;
    std::string href;  // as the manifest writes it, relative to the package document
    std::string content{};
    std::string mediaType = "application/xhtml+xml";
    std::string fallback{};
    bool inArchive = true;
  };
  struct tSpineItem {
    std::string idref;
    bool linear = true;
  };
  std::string title = "A Book";
  std::string packagePath = "OEBPS/content.opf";
  std::vector<tItem> items;
  std::vector<tSpineItem> spine;
  /// Further entries of the archive, such as META-INF/encryption.xml.
  std::vector<tZipBuilder::tEntry> extra;

  /// Adds an XHTML document with `body` and puts it in the spine.
  tEpubBuilder& chapter(const std::string& id, const std::string& body);
  tZipBuilder archive() const;
  tTestBytes build() const { return archive().build(); }
};

/// An XHTML document whose body holds `body`.
std::string xhtml(const std::string& body);
