#pragma once

#include "PostCaptureSurface.h"
#include "PrivateHandoffDetection.h"
#include "PrivateHandoffRule.h"
#include "RedactionStyle.h"
#include "SavedImageFormat.h"
#include "ZentropeShortcut.h"
#include "ZentropeShortcutAction.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope::platform {
class UserDefaults;
}

namespace zentrope {

// The one typed access path to the user's settings. Holds no state: every read goes to the
// domain and every write straight back, so a change applies at the next read everywhere. An
// absent, mistyped or undecodable value reads as the setting's default; nothing reports an error.
class ZentropePreferencesStore {
public:
    using Shortcuts = std::map<ZentropeShortcutAction, ZentropeShortcut>;

    static inline const QString launchAtLoginKey = QStringLiteral("zentrope.launchAtLogin");
    static inline const QString outputFormatKey = QStringLiteral("zentrope.savedOutputFormat");
    static inline const QString outputOneXKey = QStringLiteral("zentrope.savedOutputOneX");
    static inline const QString outputFolderKey = QStringLiteral("zentrope.savedOutputFolder");
    static inline const QString ocrLanguageKey = QStringLiteral("zentrope.ocrLanguage");
    static inline const QString removeOCRLineBreaksKey = QStringLiteral("zentrope.ocrRemoveLineBreaks");
    static inline const QString translationTargetLanguageKey = QStringLiteral("zentrope.translationTargetLanguage");
    static inline const QString scrollingMaximumHeightKey = QStringLiteral("zentrope.scrollingMaximumHeight");
    static inline const QString shortcutsKey = QStringLiteral("zentrope.globalShortcuts");
    static inline const QString agentAccessEnabledKey = QStringLiteral("zentrope.agents.enabled");
    static inline const QString autoRedactEnabledKey = QStringLiteral("zentrope.autoRedact.enabled");
    static inline const QString detectsSecretsKey = QStringLiteral("zentrope.redaction.detectsSecrets");
    static inline const QString detectsFacesKey = QStringLiteral("zentrope.redaction.detectsFaces");
    static inline const QString redactionStyleKey = QStringLiteral("zentrope.redaction.style");
    static inline const QString redactionRulesKey = QStringLiteral("zentrope.redaction.customRules");

    static constexpr int defaultScrollingMaximumHeight = 20000;
    static constexpr int minimumScrollingMaximumHeight = 1000;
    static constexpr int maximumScrollingMaximumHeight = 100000;
    static inline const QString defaultOCRLanguage = QStringLiteral("en-US");

    // Over the given domain; the standard user defaults when none is given.
    explicit ZentropePreferencesStore(std::shared_ptr<platform::UserDefaults> defaults = nullptr);
    // The store over the standard user defaults.
    static ZentropePreferencesStore standard();

    const std::shared_ptr<platform::UserDefaults>& defaults() const { return defaults_; }

    PostCaptureSurface postCaptureSurface() const;
    void setPostCaptureSurface(PostCaptureSurface surface);

    SavedImageFormat savedImageFormat() const;
    void setSavedImageFormat(SavedImageFormat format);

    bool saveAtOneX() const;
    void setSaveAtOneX(bool enabled);

    // The remembered save folder's path, only while it names an existing directory; the stored
    // path stays in place when it does not.
    std::optional<QString> savedOutputFolder() const;
    // None removes the key.
    void setSavedOutputFolder(const std::optional<QString>& path);

    bool launchAtLogin() const;
    void setLaunchAtLogin(bool enabled);

    // Taken as stored, not compared with the supported languages.
    QString ocrLanguage() const;
    void setOCRLanguage(const QString& language);

    bool removeOCRLineBreaks() const;
    void setRemoveOCRLineBreaks(bool enabled);

    std::optional<QString> translationTargetLanguage() const;
    // None removes the key.
    void setTranslationTargetLanguage(const std::optional<QString>& language);

    // Pixels, clamped to 1000…100000 when read and when written.
    int scrollingMaximumHeight() const;
    void setScrollingMaximumHeight(qint64 height);

    // All seven actions: the stored shortcuts that are valid, the defaults for the rest.
    Shortcuts shortcuts() const;
    void setShortcuts(const Shortcuts& shortcuts);
    // Removes the stored shortcuts, so that the seven defaults apply again.
    void resetShortcuts();

    bool agentAccessEnabled() const;
    void setAgentAccessEnabled(bool enabled);

    bool autoRedactEnabled() const;
    void setAutoRedactEnabled(bool enabled);

    bool detectsSecrets() const;
    void setDetectsSecrets(bool enabled);

    bool detectsFaces() const;
    void setDetectsFaces(bool enabled);

    RedactionStyle redactionStyle() const;
    void setRedactionStyle(RedactionStyle style);

    // The stored rules, valid or not; empty when the stored data does not decode as a whole.
    std::vector<PrivateHandoffRule> redactionRules() const;
    void setRedactionRules(const std::vector<PrivateHandoffRule>& rules);
    // A stored value that does not decode as rules (it reads as none). Before the list is
    // written again, keepUnreadableRedactionRulesAside copies it under the key with
    // ".unreadable" appended, so an edit never destroys it silently.
    bool hasUnreadableRedactionRules() const;
    void keepUnreadableRedactionRulesAside();

    // Assembled afresh from the settings: the valid rules only, in stored order.
    PrivateHandoffDetection privateHandoffDetection() const;

    // The installed recognition languages sorted by plain text comparison; "en-US" alone when
    // there are none.
    static QStringList supportedOCRLanguages();
    static QStringList supportedOCRLanguages(QStringList available);

private:
    bool boolValue(const QString& key, bool fallback) const;
    std::optional<QString> stringValue(const QString& key) const;

    std::shared_ptr<platform::UserDefaults> defaults_;
};

} // namespace zentrope
