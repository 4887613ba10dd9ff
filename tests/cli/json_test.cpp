// JSON strings: the escapes a reader needs, wherever in a text the byte stands, since plain
// runs are found several bytes at a time.
#include "cli/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonString, EscapesEachByteThatNeedsItAtEveryPlace)
{
    const struct {
        std::string bytes;
        std::string written;
    } cases[] = {
        {std::string(1, '\0'), "\\u0000"},
        {"\x1f", "\\u001f"},
        {"\t", "\\u0009"},
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\x7f", "\\u007f"},
        {" ", " "},
        {"~", "~"},
        {"\xc3\xa9", "\xc3\xa9"},                 // é, well formed: kept
        {"\xf0\x9f\x8e\xac", "\xf0\x9f\x8e\xac"}, // a four-byte sequence
        {"\xff", "\xef\xbf\xbd"},                 // no UTF-8 at all: U+FFFD
        {"\xe2\x82", "\xef\xbf\xbd\xef\xbf\xbd"}, // cut short: one U+FFFD a byte
    };
    for (const auto& row : cases) {
        for (std::size_t before = 0; before <= 17; ++before) {
            const std::string plain_before(before, 'a');
            const std::string plain_after(20 - before, 'b');
            std::string out = "x";
            vexlor::cli::append_json_string(out, plain_before + row.bytes + plain_after);
            EXPECT_EQ(out, "x\"" + plain_before + row.written + plain_after + "\"")
                << row.written << " after " << before << " plain bytes";
        }
    }
}

} // namespace
