#include "cli/csv.hpp"

#include "cli/utf8.hpp"

namespace vexlor::cli {

void append_csv_field(std::string& out, std::string_view text)
{
    const std::string valid = valid_utf8(text);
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
