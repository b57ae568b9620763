#pragma once
// The encodings a markup document declares, and a text of any known encoding as UTF-8: the forms
// of Unicode, and the encodings of bytes by our own tables, so that every system reads a text
// the same.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/charsetNames.h"
#include "textsource/decoder.h"
#include "textsource/wideText.h"

struct tDeclaredCharset {
  tCharset charset = tCharset::utf8;
  /// A declared encoding this reader does not know, read as UTF-8; empty for every other.
  std::string unknown;
  /// False where the document says nothing of its encoding: no mark, no declaration.
  bool declared = true;
};

/// The encoding of the markup document `bytes`: its byte-order mark, else the encoding its XML
/// declaration or a meta element near its start declares, else UTF-8, not declared.
tDeclaredCharset charsetOf(std::span<const unsigned char> bytes);

/// `bytes` as UTF-8, without a byte-order mark; a broken UTF-16 or UTF-32 character ends the text
/// with U+FFFD, and a byte of another encoding that is no character reads as U+FFFD.
std::string utf8Of(std::span<const unsigned char> bytes, tCharset charset);

/// The charset of a form of Unicode, and the form of a charset that is one.
tCharset charsetOf(tWideForm form);
std::optional<tWideForm> wideFormOf(tCharset charset);

/// The decoder of a text in `charset` without its byte-order mark; never for UTF-8, which is
/// read as it is.
std::unique_ptr<tDecoder> decoderOf(tCharset charset);
