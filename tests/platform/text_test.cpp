#include "platform/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"

namespace ostrel::platform {
namespace {

TEST(TextTrim, RemovesTheBlankOnly) {
  struct Row {
    std::string text, trim, ltrim, rtrim;
  };
  // Only U+0020 is stripped, and a tab or line break stops the trimming: " \t a \r\n " loses just
  // its first and last character.
  const std::vector<Row> rows = {
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"\ta\n", "\ta\n", "\ta\n", "\ta\n"},
      {" \t a \r\n ", "\t a \r\n", "\t a \r\n ", " \t a \r\n"},
      {"\xe3\x80\x80"
       "年 ",
       "\xe3\x80\x80"
       "年",
       "\xe3\x80\x80"
       "年 ",
       "\xe3\x80\x80"
       "年"},  // U+3000 stays
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("\"" + row.text + "\"");
    EXPECT_EQ(Trim(row.text), row.trim);
    EXPECT_EQ(LTrim(row.text), row.ltrim);
    EXPECT_EQ(RTrim(row.text), row.rtrim);
  }
}

TEST(TextCase, ComparesWithoutAsciiCase) {
  EXPECT_TRUE(EqualsNoCase("Calvex.clsUpdate", "CALVEX.CLSUPDATE"));
  EXPECT_TRUE(EqualsNoCase("", ""));
  EXPECT_FALSE(EqualsNoCase("Calvex.clsUpdate", "Calvex.clsUpdat"));
  EXPECT_FALSE(EqualsNoCase("\xc3\x89", "\xc3\xa9"));  // É and é: only ASCII folds
  EXPECT_EQ(ToUpperAscii("ConnectString=会计"), "CONNECTSTRING=会计");
  EXPECT_EQ(ToLowerAscii("DBMS Name"), "dbms name");

  // "Provider=SQLite;" is 16 bytes long, so the match starts at offset 16. An empty search text
  // matches at 0.
  EXPECT_EQ(FindNoCase("Provider=SQLite;Data Source=x", "data SOURCE"), 16u);
  EXPECT_EQ(FindNoCase("abc", "abcd"), std::string_view::npos);
  EXPECT_EQ(FindNoCase("abc", "x"), std::string_view::npos);
  EXPECT_EQ(FindNoCase("abc", ""), 0u);

  NoCaseLess less;
  // Neither is less than the other, which makes them the same key for std::map. Folding also
  // matters for "abc" and "ABD": as raw bytes 'a' sorts after 'A', folded 'c' comes before 'd'.
  EXPECT_FALSE(less("abc", "ABC"));
  EXPECT_FALSE(less("ABC", "abc"));
  EXPECT_TRUE(less("abc", "ABD"));
  EXPECT_TRUE(less("AB", "abc"));
  // Needs an unsigned comparison: as a signed char, 0xC3 is negative and would sort before 'Z'.
  EXPECT_TRUE(less("Z", "\xc3\x89"));  // bytes above ASCII sort last

  std::map<std::string, int, NoCaseLess> keys{{"UserName", 1}, {"LANGUAGE", 2}};
  EXPECT_EQ(keys.count("username"), 1u);
  EXPECT_EQ(keys.find("Language")->second, 2);
  // The key already exists as "UserName", so nothing is inserted and its value stays 1.
  EXPECT_FALSE(keys.emplace("USERNAME", 3).second);
}

TEST(TextNumber, LeadingNumberReadsLikeVal) {
  struct Row {
    std::string text;
    double value;
  };
  // Reading stops at the first character that can't continue the number: "1.2.3" ends at the
  // second point, "2009-03-15" at the hyphen. Leading blanks are skipped but a tab is not, so
  // "\t5" gives 0.
  const std::vector<Row> rows = {
      {" 2009abc", 2009}, {"abc", 0},     {"-3.5x", -3.5}, {"", 0},    {"+7", 7},
      {".5", 0.5},        {"1.2.3", 1.2}, {"-", 0},        {"   ", 0}, {"2009-03-15", 2009},
      {"12", 12},         {"0012", 12},   {"-.25", -0.25}, {"1.", 1},  {"\t5", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("\"" + row.text + "\"");
    EXPECT_EQ(LeadingNumber(row.text), row.value);
  }
}

TEST(TextNumber, StrictConversionsRefuseWhatIsNotANumber) {
  struct Good {
    std::string text;
    double value;
  };
  for (const Good& row : std::vector<Good>{
           {" 2.5 ", 2.5}, {"2009", 2009}, {"-3", -3}, {"+5", 5}, {".5", 0.5}, {"1e3", 1000}, {"-0.125", -0.125}}) {
    SCOPED_TRACE("\"" + row.text + "\"");
    EXPECT_EQ(ToDouble(row.text), row.value);
  }
  // A bare strtod would accept several of these, such as "inf", "nan", "0x10" and "\t5", so the
  // strict conversion has to rule them out itself.
  for (const std::string& text : std::vector<std::string>{"", "  ", "abc", "2009abc", "-", "+", "--5", "+-5", "inf",
                                                          "nan", "1 2", "\t5", "0x10", "１２"}) {
    SCOPED_TRACE("\"" + text + "\"");
    try {
      ToDouble(text);
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), kErrTypeMismatch);
      // The message quotes the input unaltered, blanks included.
      EXPECT_NE(error.Description().find("\"" + text + "\""), std::string::npos) << error.Description();
    }
  }
}

TEST(TextNumber, ToInt32RoundsHalfToEvenWithinRange) {
  struct Row {
    std::string text;
    int32_t value;
  };
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, but 2.5001 is no tie and gives 3.
  // The range applies after rounding, so 2147483647.4 still fits.
  const std::vector<Row> rows = {
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"-3.5", -4},
      {"2.4999", 2},
      {"2.5001", 3},
      {"0.5", 0},
      {" 2009 ", 2009},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483647.4", 2147483647},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("\"" + row.text + "\"");
    EXPECT_EQ(ToInt32(row.text), row.value);
  }
  // 2147483647.5 lies halfway between an odd and an even number, rounds to 2147483648 and so
  // overflows.
  for (const std::string& text : std::vector<std::string>{"2147483648", "-2147483649", "2147483647.5", "1e10"}) {
    SCOPED_TRACE("\"" + text + "\"");
    try {
      ToInt32(text);
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.Number(), kErrOverflow);
    }
  }
  try {
    ToInt32("x");
    ADD_FAILURE() << "accepted";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), kErrTypeMismatch);
  }
  // NaN compares false with both limits, so a check for "too small or too large" alone would miss
  // it.
  EXPECT_THROW(RoundToInt32(std::nan("")), Error);
}

TEST(TextNumber, NumberToTextIsShortestAndRoundTrips) {
  struct Row {
    double value;
    std::string text;
  };
  // Negative zero loses its sign, and whole numbers carry neither a decimal point nor an exponent.
  const std::vector<Row> rows = {
      {2009.0, "2009"}, {0.5, "0.5"},       {-3.5, "-3.5"},
      {0.1, "0.1"},     {-0.0, "0"},        {0.0, "0"},
      {13.0, "13"},     {24109.0, "24109"}, {-2147483648.0, "-2147483648"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(NumberToText(row.value), row.text);
  }
  // The comparison is exact on purpose. 0.1 + 0.2 needs 17 significant digits,
  // 0.30000000000000004; cutting it to "0.3" would read back as a different double.
  for (double value : {0.1 + 0.2, 1.0 / 3.0, 39887.5, 1e-7, 123456789.125}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ToDouble(NumberToText(value)), value);
  }
}

}  // namespace
}  // namespace ostrel::platform
