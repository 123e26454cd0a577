/*
 * Gives typed access to the user's preferences on top of an untyped key-value store. The getters
 * read the store on each call and check the stored type, so a missing or unsuitable value leads to
 * a default or to none, not to a conversion. Shortcuts and redaction rules are kept as JSON bytes
 * and pass through shared helpers for parsing, decoding and encoding. Before replacing redaction
 * rules that cannot be read, a caller can have them set aside, since saving new ones overwrites
 * the same key.
 */
#include "ZentropePreferencesStore.h"

#include "RecognitionLanguages.h"
#include "UserDefaults.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zentrope {

namespace {

// Only bytes are accepted, as the setters write them; JSON stored as text counts as unreadable.
std::optional<nlohmann::json> storedJSON(const QVariant& value)
{
    if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QByteArray data = value.toByteArray();
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value, tested
    // next.
    nlohmann::json parsed = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// Compact UTF-8 JSON; none when the value cannot be encoded.
std::optional<QByteArray> encodedJSON(const nlohmann::json& value)
{
    try {
        // dump throws when a string is not valid UTF-8. The setters then write nothing and the
        // earlier value stays.
        const std::string text = value.dump();
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Every entry must decode as a shortcut, or the whole value is unreadable.
std::optional<std::map<std::string, ZentropeShortcut>> decodedShortcuts(const nlohmann::json& object)
{
    if (!object.is_object()) return std::nullopt;
    std::map<std::string, ZentropeShortcut> entries;
    for (const auto& [key, value] : object.items()) {
        const auto shortcut = ZentropeShortcut::fromJSON(value);
        if (!shortcut) return std::nullopt;
        entries.emplace(key, *shortcut);
    }
    return entries;
}

// One rule that cannot be decoded makes the whole list unreadable. Skipping it would lose the rule
// unnoticed at the next save, and hasUnreadableRedactionRules could not report it.
std::optional<std::vector<PrivateHandoffRule>> decodedRules(const nlohmann::json& array)
{
    if (!array.is_array()) return std::nullopt;
    std::vector<PrivateHandoffRule> rules;
    rules.reserve(array.size());
    for (const nlohmann::json& element : array) {
        auto rule = PrivateHandoffRule::fromJSON(element);
        if (!rule) return std::nullopt;
        rules.push_back(std::move(*rule));
    }
    return rules;
}

// The limits are applied in 64 bits before narrowing: 5000000000 does not fit an int and would
// otherwise change value, but here it becomes the maximum.
int clampedHeight(qint64 height)
{
    return static_cast<int>(std::clamp<qint64>(height, ZentropePreferencesStore::minimumScrollingMaximumHeight,
                                               ZentropePreferencesStore::maximumScrollingMaximumHeight));
}

} // namespace

// A null pointer selects the standard defaults. Copies of a store share the same underlying
// defaults, so a change through one is seen by the others.
ZentropePreferencesStore::ZentropePreferencesStore(std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(defaults ? std::move(defaults) : platform::UserDefaults::standard())
{
}

ZentropePreferencesStore ZentropePreferencesStore::standard()
{
    return ZentropePreferencesStore(platform::UserDefaults::standard());
}

bool ZentropePreferencesStore::boolValue(const QString& key, bool fallback) const
{
    const QVariant value = defaults_->value(key);
    // toBool would read a text such as "no" as true, so anything but a real boolean gives the
    // fallback.
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

std::optional<QString> ZentropePreferencesStore::stringValue(const QString& key) const
{
    const QVariant value = defaults_->value(key);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

PostCaptureSurface ZentropePreferencesStore::postCaptureSurface() const
{
    return storedPostCaptureSurface(*defaults_);
}

void ZentropePreferencesStore::setPostCaptureSurface(PostCaptureSurface surface)
{
    storePostCaptureSurface(*defaults_, surface);
}

SavedImageFormat ZentropePreferencesStore::savedImageFormat() const
{
    // A missing value and a text that names no format both end as PNG.
    return fromRawValue<SavedImageFormat>(stringValue(outputFormatKey).value_or(QString())).value_or(SavedImageFormat::png);
}

void ZentropePreferencesStore::setSavedImageFormat(SavedImageFormat format)
{
    defaults_->setValue(outputFormatKey, rawValue(format));
}

bool ZentropePreferencesStore::saveAtOneX() const { return boolValue(outputOneXKey, false); }
void ZentropePreferencesStore::setSaveAtOneX(bool enabled) { defaults_->setValue(outputOneXKey, enabled); }

std::optional<QString> ZentropePreferencesStore::savedOutputFolder() const
{
    const auto path = stringValue(outputFolderKey);
    // The folder is checked at every read. If it has been deleted or its drive is not mounted, the
    // result is none, but the stored path stays and counts again once the folder is back.
    if (!path || path->isEmpty() || !QFileInfo(*path).isDir()) return std::nullopt;
    return path;
}

void ZentropePreferencesStore::setSavedOutputFolder(const std::optional<QString>& path)
{
    if (path) defaults_->setValue(outputFolderKey, *path);
    else defaults_->removeValue(outputFolderKey);
}

bool ZentropePreferencesStore::launchAtLogin() const { return boolValue(launchAtLoginKey, false); }
void ZentropePreferencesStore::setLaunchAtLogin(bool enabled) { defaults_->setValue(launchAtLoginKey, enabled); }

QString ZentropePreferencesStore::ocrLanguage() const
{
    // An empty value names no language: the default is read, as for a missing one.
    const std::optional<QString> stored = stringValue(ocrLanguageKey);
    return stored && !stored->isEmpty() ? *stored : defaultOCRLanguage;
}

void ZentropePreferencesStore::setOCRLanguage(const QString& language)
{
    defaults_->setValue(ocrLanguageKey, language);
}

bool ZentropePreferencesStore::removeOCRLineBreaks() const { return boolValue(removeOCRLineBreaksKey, false); }
void ZentropePreferencesStore::setRemoveOCRLineBreaks(bool enabled) { defaults_->setValue(removeOCRLineBreaksKey, enabled); }

// Unlike the OCR language, an empty text is returned as it is, so callers must tell it from none.
std::optional<QString> ZentropePreferencesStore::translationTargetLanguage() const
{
    return stringValue(translationTargetLanguageKey);
}

void ZentropePreferencesStore::setTranslationTargetLanguage(const std::optional<QString>& language)
{
    if (language) defaults_->setValue(translationTargetLanguageKey, *language);
    else defaults_->removeValue(translationTargetLanguageKey);
}

int ZentropePreferencesStore::scrollingMaximumHeight() const
{
    const QVariant value = defaults_->value(scrollingMaximumHeightKey);
    // Stored numbers are clamped on reading too, since the store may hold one that did not come
    // from the setter. A floating-point or text value gives the default.
    if (value.typeId() == QMetaType::LongLong) return clampedHeight(value.toLongLong());
    // Only integers above the signed range are stored unsigned.
    if (value.typeId() == QMetaType::ULongLong) return maximumScrollingMaximumHeight;
    return defaultScrollingMaximumHeight;
}

void ZentropePreferencesStore::setScrollingMaximumHeight(qint64 height)
{
    // The cast matters: the getter recognises only 64-bit integers, so a height stored as a plain
    // int could be read back as the default.
    defaults_->setValue(scrollingMaximumHeightKey, static_cast<qlonglong>(clampedHeight(height)));
}

ZentropePreferencesStore::Shortcuts ZentropePreferencesStore::shortcuts() const
{
    Shortcuts result;
    // Starting from the defaults gives every action an entry, including those the stored value
    // does not mention.
    for (ZentropeShortcutAction action : allCases<ZentropeShortcutAction>()) result[action] = defaultShortcut(action);
    const auto stored = storedJSON(defaults_->value(shortcutsKey));
    const auto entries = stored ? decodedShortcuts(*stored) : std::nullopt;
    if (!entries) return result;
    for (const auto& [key, shortcut] : *entries) {
        const auto action = fromRawValue<ZentropeShortcutAction>(QString::fromStdString(key));
        // An unknown action or an invalid shortcut is passed over alone and the default stays for
        // that action, whereas an entry that cannot be decoded has already discarded the whole
        // stored value.
        if (action && shortcut.isValid()) result[*action] = shortcut;
    }
    return result;
}

void ZentropePreferencesStore::setShortcuts(const Shortcuts& shortcuts)
{
    // Starting from an explicit object makes an empty map "{}"; a default JSON value would be
    // written as "null", which the decoder refuses.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [action, shortcut] : shortcuts) object[rawValue(action).toStdString()] = shortcut.toJSON();
    if (const auto data = encodedJSON(object)) defaults_->setValue(shortcutsKey, *data);
}

void ZentropePreferencesStore::resetShortcuts()
{
    // With the key gone, shortcuts() returns the built-in defaults, including any that change in a
    // later build.
    defaults_->removeValue(shortcutsKey);
}

bool ZentropePreferencesStore::agentAccessEnabled() const { return boolValue(agentAccessEnabledKey, false); }
void ZentropePreferencesStore::setAgentAccessEnabled(bool enabled) { defaults_->setValue(agentAccessEnabledKey, enabled); }

bool ZentropePreferencesStore::autoRedactEnabled() const { return boolValue(autoRedactEnabledKey, false); }
void ZentropePreferencesStore::setAutoRedactEnabled(bool enabled) { defaults_->setValue(autoRedactEnabledKey, enabled); }

// The one switch here that is on when nothing is stored.
bool ZentropePreferencesStore::detectsSecrets() const { return boolValue(detectsSecretsKey, true); }
void ZentropePreferencesStore::setDetectsSecrets(bool enabled) { defaults_->setValue(detectsSecretsKey, enabled); }

bool ZentropePreferencesStore::detectsFaces() const { return boolValue(detectsFacesKey, false); }
void ZentropePreferencesStore::setDetectsFaces(bool enabled) { defaults_->setValue(detectsFacesKey, enabled); }

RedactionStyle ZentropePreferencesStore::redactionStyle() const
{
    // Anything that is not an exact raw text, "OPAQUE" included, is read as opaque.
    return fromRawValue<RedactionStyle>(stringValue(redactionStyleKey).value_or(QString())).value_or(RedactionStyle::opaque);
}

void ZentropePreferencesStore::setRedactionStyle(RedactionStyle style)
{
    defaults_->setValue(redactionStyleKey, rawValue(style));
}

// The list can include rules that decode but are not valid. An unreadable value looks like an
// empty list here; hasUnreadableRedactionRules tells the two apart.
std::vector<PrivateHandoffRule> ZentropePreferencesStore::redactionRules() const
{
    const auto stored = storedJSON(defaults_->value(redactionRulesKey));
    if (!stored) return {};
    return decodedRules(*stored).value_or(std::vector<PrivateHandoffRule>{});
}

void ZentropePreferencesStore::setRedactionRules(const std::vector<PrivateHandoffRule>& rules)
{
    nlohmann::json array = nlohmann::json::array();
    for (const PrivateHandoffRule& rule : rules) array.push_back(rule.toJSON());
    if (const auto data = encodedJSON(array)) defaults_->setValue(redactionRulesKey, *data);
}

bool ZentropePreferencesStore::hasUnreadableRedactionRules() const
{
    const QVariant value = defaults_->value(redactionRulesKey);
    // An invalid variant means that nothing is stored, which is not the same as unreadable.
    if (!value.isValid()) return false;
    const auto stored = storedJSON(value);
    return !stored || !decodedRules(*stored).has_value();
}

// Call this before setRedactionRules, which overwrites the original. The value is copied, not
// moved, so it still counts as unreadable afterwards, and a later call replaces the earlier copy.
void ZentropePreferencesStore::keepUnreadableRedactionRulesAside()
{
    if (hasUnreadableRedactionRules())
        defaults_->setValue(redactionRulesKey + QStringLiteral(".unreadable"), defaults_->value(redactionRulesKey));
}

// Gathers the settings as they are now; later changes do not reach the result. autoRedactEnabled
// plays no part in it.
PrivateHandoffDetection ZentropePreferencesStore::privateHandoffDetection() const
{
    PrivateHandoffDetection detection;
    detection.detectsSecrets = detectsSecrets();
    // redactionRules() returns a fresh vector that lives until the loop ends, so its rules can be
    // moved out.
    for (PrivateHandoffRule& rule : redactionRules()) {
        if (rule.isValid()) detection.rules.push_back(std::move(rule));
    }
    detection.detectsFaces = detectsFaces();
    return detection;
}

QStringList ZentropePreferencesStore::supportedOCRLanguages()
{
    return supportedOCRLanguages(platform::RecognitionLanguages::supported());
}

QStringList ZentropePreferencesStore::supportedOCRLanguages(QStringList available)
{
    // The result is never empty: with no recognition language available, the default is still
    // offered.
    if (available.isEmpty()) return {defaultOCRLanguage};
    std::sort(available.begin(), available.end());
    return available;
}

} // namespace zentrope
