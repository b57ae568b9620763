// The text side on real text from corpus/ (bench/makeCorpus.sh): cleanup, compression with each
// search path of this processor and with the literal search of the tests, the whole conversion
// of a book into an HDB file with each path on one thread and on every core, and Debian's
// txt2pdbdoc on the same book, so that one run gives every ratio. Books of markup (Debian's live
// manual as EPUB, where live-manual-epub is installed, and the corpus's Bible made a book of
// prose, as EPUB and as FictionBook) are converted beside their own texts saved as text files,
// read alone on one thread and on every core, and converted by calibre's ebook-convert where it
// is installed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bookfiles/compressionSettings.h"
#include "bookfiles/fileReading.h"
#include "bookfiles/pdbToHdb.h"
#include "bookfiles/textToPdb.h"
#include "palmdoc/cleanup.h"
#include "palmdoc/compressor.h"
#include "palmdoc/pdbWriter.h"
#include "support/literalSearch.h"
#include "support/zipBuilder.h"
#include "textsource/textSource.h"

namespace {

constexpr std::size_t kBlockSize = 4096;
const char* const kBooks[] = {"kjv.txt", "chinese.txt"};

std::filesystem::path corpusFile(const std::string& name) {
  return std::filesystem::path(TREVANTO_CORPUS_DIR) / name;
}

std::vector<unsigned char> readCorpus(const std::string& name) {
  std::ifstream in(corpusFile(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void countBytes(benchmark::State& state, std::uint64_t perIteration) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(perIteration));
}

bool haveCorpus(benchmark::State& state, const std::string& name) {
  if (std::filesystem::exists(corpusFile(name))) return true;
  state.SkipWithError("no corpus: run bench/makeCorpus.sh");
  return false;
}

std::span<const unsigned char> blockAt(const std::vector<unsigned char>& text, std::size_t at) {
  return std::span(text).subspan(at, std::min(kBlockSize, text.size() - at));
}

// The blocks of a book as the compressor meets them: cut into 4096 bytes and cleaned.
std::vector<std::vector<unsigned char>> cleanedBlocks(const std::vector<unsigned char>& text) {
  std::vector<std::vector<unsigned char>> blocks;
  for (std::size_t at = 0; at < text.size(); at += kBlockSize) {
    tBuf block = blockOf(blockAt(text, at));
    cleanText(block);
    const auto content = contentOf(block);
    blocks.emplace_back(content.begin(), content.end());
  }
  return blocks;
}

void cleanBook(benchmark::State& state, const std::string& name) {
  if (!haveCorpus(state, name)) return;
  const auto text = readCorpus(name);
  for (auto _ : state) {
    for (std::size_t at = 0; at < text.size(); at += kBlockSize) {
      tBuf block = blockOf(blockAt(text, at));
      benchmark::DoNotOptimize(cleanText(block));
    }
  }
  countBytes(state, text.size());
}

void compressBook(benchmark::State& state, const std::string& name, tMatchFinder find) {
  if (!haveCorpus(state, name)) return;
  const auto text = readCorpus(name);
  const auto blocks = cleanedBlocks(text);
  std::size_t compressed = 0;
  for (auto _ : state) {
    compressed = 0;
    for (const auto& cleaned : blocks) {
      tBuf block = blockOf(cleaned);
      compressed += compressBlockWith(block, find);
    }
  }
  countBytes(state, text.size());
  state.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(text.size());
}

// Runs in a folder of its own, with the program's messages kept off the benchmark's report.
class tQuietFolder {
 public:
  tQuietFolder() : folder_(std::filesystem::temp_directory_path() / "trevanto-bench") {
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    std::fflush(stdout);
    savedOutput_ = dup(1);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, 1);
    close(nowhere);
  }
  ~tQuietFolder() {
    std::fflush(stdout);
    dup2(savedOutput_, 1);
    close(savedOutput_);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  int savedOutput_ = -1;
};

// The text route of the book `path`: the intermediate database, then its HDB file.
void convertFile(benchmark::State& state, const std::string& path, tCompression compression) {
  const tBookKind& kind = *kindNamedBy(path);
  for (auto _ : state) {
    tBookFiles files = textFiles(path, kind.extensions.front());
    const tTextResult text = textToPdb(files, kind.textSource, compression);
    if (!text.intermediate) {
      state.SkipWithError("the intermediate was not written");
      break;
    }
    files.database = text.intermediate->path();
    tFilesMade made;
    if (pdbToHdb(files, "<", made).outcome != tOutcome::done) {
      state.SkipWithError("the HDB file was not written");
    }
  }
  countBytes(state, std::filesystem::file_size(path));
}

void convertBook(benchmark::State& state, const std::string& name, tCompression compression) {
  if (!haveCorpus(state, name)) return;
  const tQuietFolder quiet;
  convertFile(state, corpusFile(name).string(), compression);
}

// The books of markup measured, each by its kind and name: Debian's live manual as EPUB, much
// markup about little text, and the Bible of the corpus made a book as prose books are, a
// paragraph to a verse and a document (or a FictionBook section) to every 64 KiB of them, much
// text in little markup, the FictionBook with a cover picture of 512 KiB as base64.
const char* const kLiveManual = "/usr/share/doc/live-manual/epub/live-manual.en.epub";
struct tMarkupBook {
  std::string kind;
  std::string name;
};
const tMarkupBook kMarkupBooks[] = {{"epub", "live-manual"}, {"epub", "kjv"}, {"fb2", "kjv"}};

std::string escapedMarkup(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else {
      out += c;
    }
  }
  return out;
}

// The corpus's Bible, a paragraph to a verse, in sections of 64 KiB of markup each.
std::vector<std::string> bibleSections() {
  std::ifstream bible(corpusFile("kjv.txt"));
  std::vector<std::string> sections(1);
  for (std::string verse; std::getline(bible, verse);) {
    sections.back().append("<p>").append(escapedMarkup(verse)).append("</p>\n");
    if (sections.back().size() >= (64 << 10)) sections.emplace_back();
  }
  if (sections.back().empty()) sections.pop_back();
  return sections;
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

void writeBibleEpub(const std::string& path) {
  tEpubBuilder book;
  book.title = "The Bible";
  for (const std::string& section : bibleSections()) {
    book.chapter("part" + std::to_string(book.items.size()), section);
  }
  const tTestBytes bytes = book.build();
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

void writeBibleFictionBook(const std::string& path) {
  std::string book =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook "
      "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><description><title-info>"
      "<book-title>The Bible</book-title></title-info></description><body>\n";
  for (const std::string& section : bibleSections()) {
    book.append("<section>\n").append(section).append("</section>\n");
  }
  book.append("</body><binary id=\"cover.jpg\" content-type=\"image/jpeg\">");
  for (std::size_t line = 0; line < (512 << 10) / 77; ++line) book.append(76, 'Q').append("\n");
  writeFile(path, book.append("</binary></FictionBook>\n"));
}

// Where the book is, made in the current folder where it is made; nothing, with the benchmark
// skipped, where it cannot be had.
std::optional<std::string> markupBook(benchmark::State& state, const tMarkupBook& book) {
  if (book.name == "kjv") {
    if (!haveCorpus(state, "kjv.txt")) return std::nullopt;
    const std::string path = "kjv." + book.kind;
    if (book.kind == "fb2") {
      writeBibleFictionBook(path);
    } else {
      writeBibleEpub(path);
    }
    return path;
  }
  if (std::filesystem::exists(kLiveManual)) return kLiveManual;
  state.SkipWithError("no EPUB book: install live-manual-epub");
  return std::nullopt;
}

void convertMarkupBook(benchmark::State& state, const tMarkupBook& book, tCompression compression) {
  const tQuietFolder quiet;
  if (const auto path = markupBook(state, book)) convertFile(state, *path, compression);
}

// The book's own text, as the program reads it.
std::string bookText(const std::string& path, unsigned threads) {
  const tOpenedSource book = openByteSource(path);
  const tTextSourceResult text =
      kindNamedBy(path)->textSource(*book.source, kLargestText, {threads});
  std::string content(static_cast<std::size_t>(text.source->size), '\0');
  text.source->read(std::span(reinterpret_cast<unsigned char*>(content.data()), content.size()));
  return content;
}

// Reading the book's text alone, which comes before its compression.
void readMarkupText(benchmark::State& state, const tMarkupBook& book, unsigned threads) {
  const tQuietFolder quiet;
  const auto path = markupBook(state, book);
  if (!path) return;
  for (auto _ : state) benchmark::DoNotOptimize(bookText(*path, threads));
  countBytes(state, std::filesystem::file_size(*path));
}

// The book's own text saved as a text file and converted so.
void convertMarkupText(benchmark::State& state, const tMarkupBook& book, tCompression compression) {
  const tQuietFolder quiet;
  const auto path = markupBook(state, book);
  if (!path) return;
  writeFile("bookText.txt", bookText(*path, 1));
  convertFile(state, "bookText.txt", compression);
}

// calibre's ebook-convert on the same book, where it is installed.
void ebookConvert(benchmark::State& state, const tMarkupBook& markup) {
  if (std::system("command -v ebook-convert > /dev/null") != 0) {
    state.SkipWithError("calibre's ebook-convert is not installed");
    return;
  }
  const tQuietFolder quiet;
  const auto book = markupBook(state, markup);
  if (!book) return;
  const std::string command = "ebook-convert " + *book + " book.txt";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ebook-convert failed");
  }
}

// Debian's txt2pdbdoc on the same book, as a process of its own.
void txt2pdbdocBook(benchmark::State& state, const std::string& name) {
  if (!haveCorpus(state, name)) return;
  const tQuietFolder quiet;
  const std::string command = "txt2pdbdoc book " + corpusFile(name).string() + " reference.pdb";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("txt2pdbdoc failed");
  }
  countBytes(state, std::filesystem::file_size(corpusFile(name)));
}

void registerAll() {
  using benchmark::RegisterBenchmark;
  for (const std::string book : kBooks) {
    RegisterBenchmark(("clean/" + book).c_str(), cleanBook, book);
    RegisterBenchmark(("compress/literal/" + book).c_str(), compressBook, book, findByGrowth);
    for (const auto& path : availableSearchPaths()) {
      RegisterBenchmark(("compress/" + std::string(path.name) + "/" + book).c_str(), compressBook,
                        book, path.find);
    }
    // On one thread and on every core; the wall clock counts, as the workers share the work.
    for (const auto& path : availableSearchPaths()) {
      for (unsigned threads : std::set<unsigned>{1, compressionFromEnvironment()->threads}) {
        const std::string label =
            "hdb/" + std::string(path.name) + "/threads:" + std::to_string(threads) + "/" + book;
        RegisterBenchmark(label.c_str(), convertBook, book, tCompression{path.find, threads})
            ->UseRealTime();
      }
    }
    RegisterBenchmark(("txt2pdbdoc/" + book).c_str(), txt2pdbdocBook, book)->Iterations(3);
  }
  const tCompression everyCore{fastestSearch(), compressionFromEnvironment()->threads};
  for (const tMarkupBook& book : kMarkupBooks) {
    const std::string& kind = book.kind;
    RegisterBenchmark((kind + "/" + book.name).c_str(), convertMarkupBook, book, everyCore)
        ->UseRealTime();
    RegisterBenchmark((kind + "-as-text/" + book.name).c_str(), convertMarkupText, book, everyCore)
        ->UseRealTime();
    for (unsigned threads : std::set<unsigned>{1, everyCore.threads}) {
      const std::string label =
          kind + "-text-alone/threads:" + std::to_string(threads) + "/" + book.name;
      RegisterBenchmark(label.c_str(), readMarkupText, book, threads)->UseRealTime();
    }
    RegisterBenchmark(("ebook-convert/" + kind + "/" + book.name).c_str(), ebookConvert, book)
        ->Iterations(3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
