/*
 * Turns a tZipBuilder's entries into ZIP bytes, and a tEpubBuilder into such entries. build writes
 * each entry's local header and data in order while gathering its central directory header in a
 * second buffer. It then appends that directory, an optional ZIP64 locator and the end record that
 * points back at the directory. Both headers take their shared fields from commonFields, so a
 * test's overridden method, CRC or size shows up identically in each. archive lays out an EPUB as
 * mimetype, container.xml naming the package document, the package document built from items and
 * spine, the items kept in the archive, then extra.
 */
#include "support/zipBuilder.h"

#ifdef TREVANTO_TEST_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <array>
#include <map>

namespace {

// Little-endian, low byte first: 0x1234 gives 0x34 then 0x12; bits above 16 are dropped by the
// casts.
void put16(tTestBytes& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void put32(tTestBytes& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void append(tTestBytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Table-driven CRC-32 as ZIP uses it, with the register inverted at the start and at the end; an
// empty input gives 0.
std::uint32_t crcOf(const tTestBytes& bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> values{};
    for (std::uint32_t n = 0; n < values.size(); ++n) {
      std::uint32_t crc = n;
      for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
      values[n] = crc;
    }
    return values;
  }();
  std::uint32_t crc = 0xFFFFFFFF;
  for (const unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFF;
}

// The fields the local header and the directory header share, from "version needed" to the
// size.
tTestBytes commonFields(const tZipBuilder::tEntry& entry, bool deflate, const tTestBytes& packed) {
  tTestBytes out;
  put16(out, 20);
  put16(out, entry.flags);
  // Method 8 is deflate and 0 is stored, unless the test forces another value.
  put16(out, entry.method.value_or(deflate ? 8 : 0));
  put32(out, 0);  // time and date
  put32(out, entry.crc.value_or(crcOf(entry.content)));
  // The compressed size is always the real length of the packed data, even when a test overrides
  // the stated size.
  put32(out, static_cast<std::uint32_t>(packed.size()));
  put32(out, entry.size.value_or(static_cast<std::uint32_t>(entry.content.size())));
  return out;
}

// The common fields, then the lengths of the name and of the extra field.
void putFields(tTestBytes& out, const tTestBytes& fields, const std::string& name) {
  out.insert(out.end(), fields.begin(), fields.end());
  put16(out, static_cast<std::uint32_t>(name.size()));
  put16(out, 0);  // extra field
}

#ifdef TREVANTO_TEST_ZLIB
constexpr bool kDeflates = true;

tTestBytes deflated(const tTestBytes& bytes) {
  z_stream stream{};
  // Negative window bits give raw deflate without a zlib wrapper, which is what ZIP entries hold;
  // the output is sized by deflateBound so one Z_FINISH call can finish the stream, and total_out
  // then trims it.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  tTestBytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<unsigned char*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}
#else
// A cross-built host's tests have no zlib, and its program inflates nothing: every entry is
// stored.
constexpr bool kDeflates = false;

tTestBytes deflated(const tTestBytes& bytes) {
  return bytes;
}
#endif

}  // namespace

tTestBytes bytesOf(const std::string& text) {
  return tTestBytes(text.begin(), text.end());
}

tTestBytes tZipBuilder::build() const {
  tTestBytes out;
  tTestBytes directory;
  // Each entry's local header and common fields, by name, for the entries that share its data.
  std::map<std::string, std::pair<std::uint32_t, tTestBytes>> written;
  for (const tEntry& entry : entries) {
    if (!entry.dataOf.empty()) {
      // Nothing of its own in the archive: its directory header is the other entry's.
      written[entry.name] = written.at(entry.dataOf);
    } else {
      const bool deflate = entry.deflate && kDeflates;
      const tTestBytes packed = deflate ? deflated(entry.content) : entry.content;
      written[entry.name] = {static_cast<std::uint32_t>(out.size()),
                             commonFields(entry, deflate, packed)};
      put32(out, 0x04034B50);
      putFields(out, written[entry.name].second, entry.name);
      append(out, entry.name);
      out.insert(out.end(), packed.begin(), packed.end());
    }
    const auto& [localHeader, fields] = written[entry.name];
    put32(directory, 0x02014B50);
    put16(directory, 20);  // version made by
    putFields(directory, fields, entry.name);
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    // For a sharing entry this is the other entry's offset, so both directory headers point at one
    // local header.
    put32(directory, localHeader);
    append(directory, entry.name);
  }
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  if (zip64Locator) {
    put32(out, 0x07064B50);
    // The signature and 16 zero bytes make a 20-byte locator with every field zero.
    out.insert(out.end(), 16, 0);
  }
  put32(out, 0x06054B50);
  put32(out, 0);  // disks
  // Count on this disk and in total; a sharing entry counts even though it adds no data.
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directoryOffset);
  put16(out, static_cast<std::uint32_t>(comment.size()));
  append(out, comment);
  return out;
}

tEpubBuilder& tEpubBuilder::chapter(const std::string& id, const std::string& body) {
  // The document is named after its id, so chapter("c1", ...) adds c1.xhtml to the manifest and
  // spine.
  items.push_back({.id = id, .href = id + ".xhtml", .content = xhtml(body)});
  spine.push_back({id});
  return *this;
}

tZipBuilder tEpubBuilder::archive() const {
  tZipBuilder zip;
  // The mimetype entry comes first and is stored, as EPUB readers expect.
  zip.entries.push_back(
      {.name = "mimetype", .content = bytesOf("application/epub+zip"), .deflate = false});
  zip.entries.push_back(
      {.name = "META-INF/container.xml",
       .content = bytesOf("<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
                          "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                          "<rootfile full-path=\"" +
                          packagePath +
                          "\" media-type=\"application/oebps-package+xml\"/>"
                          "</rootfiles></container>")});
  std::string opf =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
      "version=\"3.0\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
      title + "</dc:title></metadata><manifest>";
  for (const tItem& item : items) {
    opf += "<item id=\"" + item.id + "\" href=\"" + item.href + "\" media-type=\"" +
           item.mediaType + "\"" +
           (item.fallback.empty() ? "" : " fallback=\"" + item.fallback + "\"") + "/>";
  }
  opf += "</manifest><spine>";
  for (const tSpineItem& itemref : spine) {
    opf += "<itemref idref=\"" + itemref.idref + "\"" + (itemref.linear ? "" : " linear=\"no\"") +
           "/>";
  }
  opf += "</spine></package>";
  zip.entries.push_back({.name = packagePath, .content = bytesOf(opf)});
  // Everything up to and including the last '/': "OEBPS/content.opf" gives "OEBPS/"; with no '/',
  // npos plus one wraps to 0 and the folder is empty.
  const std::string folder = packagePath.substr(0, packagePath.rfind('/') + 1);
  for (const tItem& item : items) {
    // Items kept out of the archive are still listed in the manifest above, so a test can name a
    // document that is absent.
    if (item.inArchive) {
      zip.entries.push_back({.name = folder + item.href, .content = bytesOf(item.content)});
    }
  }
  zip.entries.insert(zip.entries.end(), extra.begin(), extra.end());
  return zip;
}

std::string xhtml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<head><title>Chapter</title></head><body>" +
         body + "</body></html>";
}
