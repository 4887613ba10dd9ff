// The last text the analysis gave each field, for tests that look at a few fields by name.
#pragma once

#include "probe/analysis.hpp"

#include <map>
#include <string>
#include <string_view>

namespace vexlor::test {

class FieldTexts final : public probe::FieldSink {
public:
    void set_field(probe::Field field, std::string_view text) override
    {
        texts[field] = std::string(text);
    }

    std::map<probe::Field, std::string> texts;
};

} // namespace vexlor::test
