#pragma once

namespace tidewell {

// The one condition of a query, on one property of its entity; its value is the query's
// parameter.
struct QueryCondition {
    enum class Kind {
        // Every object.
        none,
        // A text property ends with the parameter text, case-sensitively.
        endsWith,
        // An integer property equals the parameter.
        equals,
    };

    Kind kind = Kind::none;
    int propertyId = 0;
};

} // namespace tidewell
