#include "cli/csv.hpp"

#include "cli/utf8.hpp"

namespace vexlor::cli {

namespace {

constexpr std::string_view k_formula_starts = "=+-@\t\r";

} // namespace

void append_csv_field(std::string& out, std::string_view text)
{
    std::string valid = valid_utf8(text);
    if (!valid.empty() && k_formula_starts.find(valid.front()) != std::string_view::npos) {
        valid.insert(valid.begin(), '\'');
    }
    if (valid.find_first_of(",\"\r\n") == std::string::npos) {
        out += valid;
        return;
    }
    out += '"';
    for (const char c : valid) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

} // namespace vexlor::cli
