#include "markup/markupText.h"

#include <gtest/gtest.h>

#include <string>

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
  for (const tCase& test : cases) EXPECT_EQ(markupText(test.markup), test.text) << test.what;
}

TEST(MarkupText, DepthBeyondTheLimitKeepsItsTextAndNoMemory) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  deep += "deep";
  EXPECT_EQ(markupText(deep), "deep");
  std::string hiddenDeep = "<div hidden>";
  for (std::size_t i = 0; i < kDeepestElement * 2; ++i) hiddenDeep += "<span>";
  hiddenDeep += "no";
  EXPECT_EQ(markupText(hiddenDeep), "");
}
