// The field texts of an analysis by field, for tests that look at a few fields by name.
#pragma once

#include "probe/analysis.hpp"

#include <map>
#include <string>

namespace vexlor::test {

inline std::map<probe::Field, std::string> field_texts(const probe::Analysis& analysis)
{
    std::map<probe::Field, std::string> texts;
    for (const probe::Field field : probe::k_fill_order) {
        texts[field] = analysis.field(field);
    }
    return texts;
}

} // namespace vexlor::test
