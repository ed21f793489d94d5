// How the editor reads a source file's bytes and writes them back: the
// character set and the line ends are kept as found.
#include <gtest/gtest.h>

#include "editor/SourceTextModel.h"

using namespace wb51;

namespace {

const std::string GbkComment = "; \xD1\xD3\xCA\xB1";           // "; 延时" in GBK
const std::string Utf8Comment = "; \xE5\xBB\xB6\xE6\x97\xB6";  // "; 延时" in UTF-8

}  // namespace

TEST(SourceText, CharacterSetAndLineEndsAreFoundAndKept) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    TSourceEncoding Fallback;
    TSourceFormat Format;
    std::string Text;
  };
  using E = TSourceEncoding;
  using L = TLineEnd;
  const TCase cases[] = {
      {"GBK with CR LF",
       "MOV A,#1" + GbkComment + "\r\nNOP\r\n",
       E::Utf8,
       {E::Gbk, false, L::CrLf},
       "MOV A,#1" + Utf8Comment + "\nNOP\n"},
      {"UTF-8 with LF", Utf8Comment + "\nNOP\n", E::Gbk, {E::Utf8, false, L::Lf}, Utf8Comment + "\nNOP\n"},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF" + Utf8Comment + "\r\n",
       E::Gbk,
       {E::Utf8, true, L::CrLf},
       Utf8Comment + "\n"},
      {"old Mac line ends", "NOP\rRET\r", E::Gbk, {E::Gbk, false, L::Cr}, "NOP\nRET\n"},
      {"ASCII takes the fallback", "NOP\r\n", E::Utf8, {E::Utf8, false, L::CrLf}, "NOP\n"},
      {"ASCII takes the fallback (GBK)", "NOP\n", E::Gbk, {E::Gbk, false, L::Lf}, "NOP\n"},
      {"no line end: the new file's", "NOP", E::Gbk, {E::Gbk, false, L::Cr}, "NOP"},
      {"mixed: the most frequent", "A\r\nB\r\nC\nD\r\n", E::Gbk, {E::Gbk, false, L::CrLf}, "A\nB\nC\nD\n"},
      {"mixed: LF wins", "A\nB\nC\r\n", E::Gbk, {E::Gbk, false, L::Lf}, "A\nB\nC\n"},
      {"DOS end-of-file mark stays text", "NOP\r\n\x1A", E::Gbk, {E::Gbk, false, L::CrLf}, "NOP\n\x1A"},
      {"empty file", "", E::Utf8, {E::Utf8, false, L::Cr}, ""},
  };
  for (const TCase& c : cases) {
    const TDecodedSource d = DecodeSource(c.Bytes, c.Fallback, TLineEnd::Cr);
    EXPECT_EQ(d.Format, c.Format) << c.Name;
    EXPECT_EQ(d.Text, c.Text) << c.Name;
    EXPECT_EQ(d.InvalidBytes, 0u) << c.Name;
    // Written back unchanged, byte for byte, where the file had one kind of
    // line end.
    if (std::string(c.Name).rfind("mixed", 0) != 0) {
      EXPECT_EQ(EncodeSource(d.Text, d.Format), c.Bytes) << c.Name;
    }
  }
}

TEST(SourceText, MixedLineEndsBecomeTheMostFrequentOneWhenWritten) {
  const TDecodedSource d = DecodeSource("A\r\nB\nC\r\n", TSourceEncoding::Gbk, TLineEnd::Lf);
  EXPECT_EQ(EncodeSource(d.Text, d.Format), "A\r\nB\r\nC\r\n");
}

TEST(SourceText, EditedTextIsWrittenInTheFilesOwnForm) {
  // A Chinese comment typed into a GBK file is written in GBK with CR LF;
  // into a UTF-8 file in UTF-8.
  const TSourceFormat gbk{TSourceEncoding::Gbk, false, TLineEnd::CrLf};
  EXPECT_EQ(EncodeSource("NOP" + Utf8Comment + "\nRET", gbk), "NOP" + GbkComment + "\r\nRET");
  const TSourceFormat utf8{TSourceEncoding::Utf8, false, TLineEnd::Lf};
  EXPECT_EQ(EncodeSource("NOP" + Utf8Comment + "\n", utf8), "NOP" + Utf8Comment + "\n");
}

TEST(SourceText, ACharacterGbkCannotHoldIsNamedNotReplaced) {
  const TSourceFormat gbk{TSourceEncoding::Gbk, false, TLineEnd::CrLf};
  std::string bad;
  EXPECT_FALSE(EncodeSource("NOP\n; ok " + Utf8Comment + "\n; \xF0\x9F\x98\x80 smile\n", gbk, &bad));
  EXPECT_EQ(bad, "\xF0\x9F\x98\x80");
  // The same text goes to UTF-8 unchanged.
  EXPECT_TRUE(EncodeSource("; \xF0\x9F\x98\x80\n", TSourceFormat{TSourceEncoding::Utf8, false, TLineEnd::Lf}));
}

TEST(SourceText, BytesOfNeitherCharacterSetAreCounted) {
  // A UTF-8 file with one stray Latin-1 byte stays UTF-8; the byte shows as U+FFFD.
  const TDecodedSource latin = DecodeSource(Utf8Comment + " caf\xE9\n", TSourceEncoding::Gbk, TLineEnd::Lf);
  EXPECT_EQ(latin.Format.Encoding, TSourceEncoding::Utf8);
  EXPECT_EQ(latin.InvalidBytes, 1u);
  EXPECT_EQ(latin.Text, Utf8Comment + " caf\xEF\xBF\xBD\n");
  // A GBK file cut in the middle of a character stays GBK.
  const TDecodedSource cut = DecodeSource(GbkComment + GbkComment + "\r\n\xD1", TSourceEncoding::Utf8, TLineEnd::Lf);
  EXPECT_EQ(cut.Format.Encoding, TSourceEncoding::Gbk);
  EXPECT_GT(cut.InvalidBytes, 0u);
  EXPECT_EQ(cut.Text.substr(0, Utf8Comment.size()), Utf8Comment);
}
