#include "JsonLimits.h"

namespace zentrope::JsonLimits {

std::optional<nlohmann::json> parse(std::string_view text) {
    bool tooDeep = false;
    // The callback sees every value as it opens; refusing the parse there keeps a hostile
    // line from building an arbitrarily deep tree.
    const nlohmann::json::parser_callback_t limit = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                                                nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= maximumDepth) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    try {
        nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), limit, true, false);
        if (tooDeep || value.is_discarded()) return std::nullopt;
        return value;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::string compact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace zentrope::JsonLimits
