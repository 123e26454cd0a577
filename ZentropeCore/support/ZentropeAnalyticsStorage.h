#pragma once

#include <QString>

#include <expected>
#include <optional>

namespace zentrope {

// Removes what an earlier analytics library left on disk: entries whose names begin with
// "posthog." in the folder, and in the project's subfolder (or, without a project key, in every
// real subfolder). Symbolic links are never followed: a linked folder fails the purge, a linked
// project subfolder is removed as a link.
namespace ZentropeAnalyticsStorage {

std::expected<void, QString> purge(const QString& folder, const std::optional<QString>& projectToken);

} // namespace ZentropeAnalyticsStorage

} // namespace zentrope
