/*
 * Checks markupText and readMarkup, which turn HTML or FictionBook markup into plain text. Blocks
 * become paragraphs separated by blank lines, white space collapses outside pre, and lists,
 * tables, rules and image alt text get plain forms. Hidden and non-text parts are dropped and
 * character references are resolved. readMarkup also returns the root element's name, lower-cased
 * and without its prefix, and the document's title, chosen by the vocabulary. Each test is a table
 * of inputs with exact expected results.
 */
#include "markup/markupText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Faulty markup is read leniently: unclosed tags close at the next block, and stray end tags are
// ignored. A bare < or & stays literal, and an unknown reference, or one without its semicolon, is
// kept as written. List items follow a paragraph after a blank line, each on its own line, and a
// nested list starts after a blank line of its own.
TEST(MarkupText, EachRuleOfTheReader) {
  struct tCase {
    const char* what;
    const char* markup;
    const char* text;
  };
  const tCase cases[] = {
      {"paragraphs", "<p>One</p><p>Two</p>", "One\n\nTwo"},
      {"blocks of any kind", "<h1>Title</h1><div>Body <b>bold</b> end</div>",
       "Title\n\nBody bold end"},
      {"white space collapses", "<p>  a \n\t b  </p>", "a b"},
      {"br ends a line", "<p>a<br/>b<br>c</p>", "a\nb\nc"},
      {"pre keeps its white space", "<pre>a  b\r\n  c</pre><p>d  e</p>", "a  b\n  c\n\nd e"},
      {"the head and scripts are skipped",
       "<html><head><title>T</title><style>p{}</style></head><body><script>if (a<b) x();"
       "</script><p>Text</p></body></html>",
       "Text"},
      {"hidden elements", "<p>a<span hidden>no</span>b</p><div style='DISPLAY : None'>no</div>",
       "ab"},
      {"a template", "<template><p>no</p></template><p>yes</p>", "yes"},
      {"a list", "<p>Items:</p><ul><li>one</li><li>two</li></ul>", "Items:\n\n- one\n- two"},
      {"an ordered list", "<ol><li>a<li>b</ol>", "1. a\n2. b"},
      {"a list inside an item", "<ul><li>a<ol><li>b</li></ol></li></ul>", "- a\n\n1. b"},
      {"a table", "<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table>",
       "A | B\n1 | 2"},
      {"hr", "<p>a</p><hr/><p>b</p>", "a\n\n* * *\n\nb"},
      {"an image's alt text", "<p>See <img src='m.png' alt='A map'/> here<img src='x'/></p>",
       "See [A map] here"},
      {"ruby", "<ruby>漢字<rp>(</rp><rt>かんじ</rt><rp>)</rp></ruby>", "漢字(かんじ)"},
      {"references", "<p>&amp; &lt;&#233;&#xE9;&eacute; &nbsp;x&unknown; &amp</p>",
       "& <ééé x&unknown; &amp"},
      {"soft hyphens and zero-width spaces", "<p>hy&shy;phen&#x200B;ated</p>", "hyphenated"},
      {"a raw < and &", "<p>a < b & c</p>", "a < b & c"},
      {"unclosed tags", "<p>one<p>two<div>three", "one\n\ntwo\n\nthree"},
      {"a stray end tag", "<p>a</span>b</p></div>c", "ab\n\nc"},
      {"comments and CDATA", "<p>a<!-- no -->b<![CDATA[<c>]]></p>", "ab<c>"},
      {"right-to-left text stays in order", "<p dir='rtl'>שלום עולם</p>", "שלום עולם"},
      {"nothing", "", ""},
      // Found by the fuzzer: a preformatted space alone, then a break.
      {"white space alone before a break", "<pre> <li>j</pre>", "j"},
      {"white space alone before a line end", "<pre> <pre>\nj</pre></pre>", "j"},
  };
  // Each result is compared in full, so a trailing newline or space fails the case.
  for (const tCase& test : cases) EXPECT_EQ(markupText(test.markup), test.text) << test.what;
}

TEST(MarkupText, DepthBeyondTheLimitKeepsItsTextAndNoMemory) {
  std::string deep;
  // 100000 nested divs go far beyond kDeepestElement, yet their innermost text still comes out.
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  deep += "deep";
  EXPECT_EQ(markupText(deep), "deep");
  // Here the spans reach twice the limit inside a hidden div and their text stays hidden, so an
  // ancestor's hidden state still holds past the limit.
  std::string hiddenDeep = "<div hidden>";
  for (std::size_t i = 0; i < kDeepestElement * 2; ++i) hiddenDeep += "<span>";
  hiddenDeep += "no";
  EXPECT_EQ(markupText(hiddenDeep), "");
}

// An empty-line gives one more line break than a paragraph break ("a\n\n\nb"), verses of a stanza
// end with single line breaks, and a second body of notes follows the main text after a blank
// line. An undeclared entity stays as written, while &amp; and numeric references resolve.
TEST(MarkupText, EachElementOfAFictionBook) {
  struct tCase {
    const char* what;
    const char* body;
    const char* text;
  };
  const tCase cases[] = {
      {"sections and titles",
       "<section><title><p>Chapter 1</p></title><p>It  was\nnight.</p><p>Rain.</p></section>"
       "<section><subtitle>Part</subtitle><p>Day.</p></section>",
       "Chapter 1\n\nIt was night.\n\nRain.\n\nPart\n\nDay."},
      {"an empty line", "<p>a</p><empty-line/><p>b</p>", "a\n\n\nb"},
      {"poems",
       "<poem><title><p>Song</p></title><stanza><v>one</v><v>two</v></stanza>"
       "<stanza><v>three</v></stanza><date>1830</date></poem>",
       "Song\n\none\ntwo\n\nthree\n\n1830"},
      {"epigraphs and citations",
       "<epigraph><p>Quote</p><text-author>Someone</text-author></epigraph>"
       "<cite><p>Cited</p></cite><p>x <emphasis>y</emphasis> <strong>z</strong></p>",
       "Quote\n\nSomeone\n\nCited\n\nx y z"},
      {"the notes after the main text",
       "<p>Main<a l:href='#n1' type='note'>[1]</a>.</p></body><body name='notes'>"
       "<section id='n1'><title><p>1</p></title><p>A note.</p></section>",
       "Main[1].\n\n1\n\nA note."},
      {"an entity no one declared", "<p>&FBReaderVersion; &amp; &#1071;</p>",
       "&FBReaderVersion; & Я"},
      {"images", "<image l:href='#pic'/><p>after</p>", "after"},
  };
  for (const tCase& test : cases) {
    // Each body is wrapped in a full FictionBook whose description holds the title and an
    // annotation and whose binary holds image data; neither may reach the text, while the book
    // title must come back in read.title.
    const std::string book =
        std::string(
            "<?xml version='1.0'?><FictionBook xmlns:l='http://www.w3.org/1999/xlink'>"
            "<description><title-info><book-title>The Title</book-title>"
            "<annotation><p>Not in the text</p></annotation></title-info></description>"
            "<body>") +
        test.body + "</body><binary id='pic' content-type='image/png'>iVBORw0KGgo=</binary>" +
        "</FictionBook>";
    const tMarkupDocument read = readMarkup(book, tVocabulary::fictionBook);
    EXPECT_EQ(read.text, test.text) << test.what;
    EXPECT_EQ(read.title, "The Title") << test.what;
    EXPECT_EQ(read.root, "fictionbook") << test.what;
  }
}

// Titles collapse and trim their white space, so " A\n  Page " becomes "A Page", and a title of
// spaces only counts as none. The HTML title is the head's, not one inside svg; the FictionBook
// title is book-title in title-info, not a section title. The root is the first element after
// comments and doctype, and is empty when there is none.
TEST(MarkupText, TheRootAndTheTitleOfEachVocabulary) {
  struct tCase {
    const char* what;
    const char* markup;
    tVocabulary vocabulary;
    const char* root;
    std::optional<std::string> title;
  };
  const tCase cases[] = {
      {"a web page's title",
       "<!DOCTYPE html><HTML><head><TITLE> A\n  Page </TITLE></head>"
       "<body><p>x</p><svg><title>Not this</title></svg></body></HTML>",
       tVocabulary::html, "html", "A Page"},
      {"a page without one", "<p>x</p>", tVocabulary::html, "p", std::nullopt},
      {"an empty title", "<html><title> </title></html>", tVocabulary::html, "html", std::nullopt},
      {"a prefixed FictionBook, after a comment",
       "<!-- made by hand --><fb:FictionBook xmlns:fb='x'><fb:description><fb:title-info>"
       "<fb:book-title>T</fb:book-title></fb:title-info></fb:description></fb:FictionBook>",
       tVocabulary::fictionBook, "fictionbook", "T"},
      {"a FictionBook's section titles are not its title",
       "<FictionBook><body><title><p>Chapter</p></title></body></FictionBook>",
       tVocabulary::fictionBook, "fictionbook", std::nullopt},
      {"no element at all", "just text", tVocabulary::fictionBook, "", std::nullopt},
  };
  for (const tCase& test : cases) {
    const tMarkupDocument read = readMarkup(test.markup, test.vocabulary);
    EXPECT_EQ(read.root, test.root) << test.what;
    EXPECT_EQ(read.title, test.title) << test.what;
  }
}
