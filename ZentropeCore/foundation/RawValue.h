#pragma once

#include <QString>

#include <optional>
#include <span>

namespace zentrope {

// Enumerations with raw values offer rawValue(value) as an overload, and specialise
// allCases<Enum>() (the cases in their order) and fromRawValue<Enum>(raw).
template <typename Enum>
std::span<const Enum> allCases();
template <typename Enum>
std::optional<Enum> fromRawValue(const QString& raw);

// The case whose raw value is exactly the text, case included.
template <typename Enum>
std::optional<Enum> caseWithRawValue(const QString& raw)
{
    for (Enum value : allCases<Enum>()) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

} // namespace zentrope
