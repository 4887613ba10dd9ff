// CSV fields: what is quoted, and formulas disarmed for spreadsheets.
#include "cli/csv.hpp"

#include <gtest/gtest.h>

namespace {

// Runs each row's text through append_csv_field and compares the whole output, so a missing quote
// and a stray apostrophe both fail the row. After a mismatch the later rows still run.
TEST(CsvField, QuotesOnlyWhatNeedsQuotingAndDisarmsFormulas)
{
    struct Case {
        const char* label;
        std::string_view text;
        std::string_view field;
    };
    // Rows that need several changes pin how these combine: =HYPERLINK("a","b") gets its
    // apostrophe inside the outer quotes, with the inner quotes doubled, while \x80= comes out
    // starting with U+FFFD and gets no apostrophe, as its sign is not first.
    const Case cases[] = {
        {"plain", "DivX ;-) MPEG-4 Low-Motion", "DivX ;-) MPEG-4 Low-Motion"},
        {"empty", "", ""},
        {"comma", "MPEG Layer 3, 128 kbit", "\"MPEG Layer 3, 128 kbit\""},
        {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line feed", "a\nb", "\"a\nb\""},
        {"carriage return", "a\rb", "\"a\rb\""},
        {"leading spaces kept", "  x ", "  x "},
        {"invalid UTF-8 replaced", "caf\xE9", "caf\xEF\xBF\xBD"},
        {"replaced and quoted", "\xFF,", "\"\xEF\xBF\xBD,\""},
        // A text a spreadsheet would take for a formula is shown as text.
        {"equals sign first", "=1+2", "'=1+2"},
        {"plus first", "+1", "'+1"},
        {"minus first", "-3.2", "'-3.2"},
        {"at sign first", "@SUM(A1)", "'@SUM(A1)"},
        {"tab first", "\tx", "'\tx"},
        {"carriage return first, then quoted", "\rx", "\"'\rx\""},
        {"apostrophe before the quotes", "=HYPERLINK(\"a\",\"b\")",
         "\"'=HYPERLINK(\"\"a\"\",\"\"b\"\")\""},
        {"formula sign later only", "a=b.avi", "a=b.avi"},
        {"apostrophe first left alone", "'x", "'x"},
        {"replacement character first left alone", "\x80=", "\xEF\xBF\xBD="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Fresh for each row: the function appends, so a string kept across rows would still hold
        // the earlier fields.
        std::string out;
        vexlor::cli::append_csv_field(out, c.text);
        EXPECT_EQ(out, c.field);
    }
}

} // namespace
