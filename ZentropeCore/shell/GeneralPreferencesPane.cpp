// The General pane of the preferences window: what follows a capture, how captures are saved,
// launch at login and the two permissions.

#include "GeneralPreferenceInfo.h"
#include "PreferencesForm.h"
#include "PreferencesWindowController.h"
#include "SavedOutputPreferences.h"
#include "UserDefaults.h"
#include "ZentropeLocalisation.h"

#include "Dialogs.h"
#include "LoginItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace zentrope {

namespace {

// Gives a new check box without a parent on each call, since a widget can sit in only one place.
QCheckBox* makeSwitch() {
    return new QCheckBox;
}

// A format's position here is its index in the popup, both when the popup is filled and when a
// choice is read back. The settings hold raw values, so reordering the array does not alter the
// meaning of a stored choice.
constexpr std::array savedFormats{SavedImageFormat::png, SavedImageFormat::jpeg, SavedImageFormat::pdf};

const QColor systemOrange(255, 149, 0);
const QColor systemGreen(52, 199, 89);

// Prefers the login item given through the environment and falls back to the desktop's. The result
// is a reference, so the given object must outlive its use.
platform::LoginItem& loginItem(const std::shared_ptr<platform::LoginItem>& given) {
    return given ? *given : platform::LoginItem::current();
}

} // namespace

// Creates the controls with their stored values, then arranges them in three sections. The
// pointers stay in controls_, where the change handlers and status updates find them. The two
// permission labels are only created here; updatePermissionLines gives them their text.
QWidget* PreferencesWindowController::makeGeneralView() {
    Controls& c = controls_;
    c.surfacePopup = new QComboBox;
    for (PostCaptureSurface surface : allCases<PostCaptureSurface>()) c.surfacePopup->addItem(title(surface));
    c.surfacePopup->setAccessibleName(L(QStringLiteral("Open new captures in")));
    // The 1 must match the place of editor in allCases, because postCaptureSurfaceChanged turns
    // the index back into a value through that order.
    c.surfacePopup->setCurrentIndex(preferences_.postCaptureSurface() == PostCaptureSurface::editor ? 1 : 0);
    // Connected after the items and the index are set, so building the pane neither writes the
    // setting nor calls the listener.
    QObject::connect(c.surfacePopup, &QComboBox::currentIndexChanged, this, [this] { postCaptureSurfaceChanged(); });

    c.formatPopup = new QComboBox;
    for (SavedImageFormat format : savedFormats) c.formatPopup->addItem(rawValue(format).toUpper());
    c.formatPopup->setAccessibleName(L(QStringLiteral("Saved output format")));
    // The distance from the start of the array is the popup index, so jpeg gives 1 and pdf gives
    // 2.
    c.formatPopup->setCurrentIndex(static_cast<int>(
        std::find(savedFormats.begin(), savedFormats.end(), preferences_.savedImageFormat()) - savedFormats.begin()));
    QObject::connect(c.formatPopup, &QComboBox::currentIndexChanged, this, [this] { savedFormatChanged(); });

    c.oneXSwitch = PreferencesForm::switchControl(makeSwitch(), L(QStringLiteral("Save at 1× by default")),
                                                  [this](bool) { saveScaleChanged(); });
    c.oneXSwitch->setChecked(preferences_.saveAtOneX());

    auto* choose = new QPushButton(L(QStringLiteral("Choose…")));
    choose->setAccessibleName(L(QStringLiteral("Choose saved output folder")));
    QObject::connect(choose, &QPushButton::clicked, this, [this] { chooseSavedFolder(); });
    c.chooseFolderButton = choose;
    // The label has to exist before updateFolderLabel runs, which writes to it without a null
    // check.
    c.folderLabel = PreferencesForm::detailLabel();
    updateFolderLabel();

    c.launchAtLoginSwitch = PreferencesForm::switchControl(makeSwitch(), L(QStringLiteral("Launch Zentrope at login")),
                                                           [this](bool) { launchAtLoginChanged(); });
    updateLaunchAtLoginSwitch();
    c.launchStatusLabel = PreferencesForm::footnote(QString());
    PreferencesForm::setTextColour(c.launchStatusLabel, systemOrange);

    c.screenRecordingStatusLabel = PreferencesForm::detailLabel();
    c.accessibilityStatusLabel = PreferencesForm::detailLabel();

    QWidget* capture = PreferencesForm::section(
        L(QStringLiteral("Capture and saving")),
        {PreferencesForm::row(L(QStringLiteral("Open new captures in")), GeneralPreferenceInfo::postCaptureSurface(),
                              nullptr, c.surfacePopup),
         PreferencesForm::row(L(QStringLiteral("Saved output format")), GeneralPreferenceInfo::savedFormat(), nullptr,
                              c.formatPopup),
         PreferencesForm::row(L(QStringLiteral("Save at 1× by default")), GeneralPreferenceInfo::saveAtOneX(), nullptr,
                              c.oneXSwitch),
         PreferencesForm::row(L(QStringLiteral("Saved output folder")), GeneralPreferenceInfo::savedFolder(),
                              c.folderLabel, choose)});
    QWidget* launch = PreferencesForm::section(
        std::nullopt,
        {PreferencesForm::row(L(QStringLiteral("Launch Zentrope at login")), GeneralPreferenceInfo::launchAtLogin(),
                              nullptr, c.launchAtLoginSwitch)},
        c.launchStatusLabel);
    // The desktops have no page where these permissions are granted, so the rows have no button.
    QWidget* permissions = PreferencesForm::section(
        L(QStringLiteral("Permissions")),
        {PreferencesForm::row(title(ZentropePermission::screenRecording), GeneralPreferenceInfo::screenRecording(),
                              c.screenRecordingStatusLabel),
         PreferencesForm::row(title(ZentropePermission::accessibility), GeneralPreferenceInfo::accessibility(),
                              c.accessibilityStatusLabel)});
    QWidget* pane = PreferencesForm::pane({capture, launch, permissions});
    // Hidden while there is no error, so the empty line takes no room in the layout;
    // launchAtLoginChanged shows it when it has a text.
    c.launchStatusLabel->setVisible(false);
    return pane;
}

// Stores the choice before it calls the listener, so a listener that reads the settings finds the
// new value.
void PreferencesWindowController::postCaptureSurfaceChanged() {
    const int index = controls_.surfacePopup->currentIndex();
    const auto surfaces = allCases<PostCaptureSurface>();
    // A combo box reports -1 when nothing is selected, which must not be used as an index.
    if (index < 0 || index >= static_cast<int>(surfaces.size())) return;
    preferences_.defaults()->setValue(postCaptureSurfaceUserDefaultsKey, rawValue(surfaces[index]));
    if (onPostCaptureSurfaceChanged) onPostCaptureSurfaceChanged();
}

void PreferencesWindowController::savedFormatChanged() {
    const int index = controls_.formatPopup->currentIndex();
    if (index < 0 || index >= static_cast<int>(savedFormats.size())) return;
    // The raw value is stored, not the upper-case text of the popup, so the item shown as JPEG is
    // saved as jpeg.
    preferences_.defaults()->setValue(ZentropePreferencesStore::outputFormatKey, rawValue(savedFormats[index]));
}

void PreferencesWindowController::saveScaleChanged() {
    preferences_.defaults()->setValue(ZentropePreferencesStore::outputOneXKey, controls_.oneXSwitch->isChecked());
}

// Leaves the stored folder as it is when there is no window, when the dialog is cancelled and when
// it returns an empty list.
void PreferencesWindowController::chooseSavedFolder() {
    if (!window_) return;
    platform::OpenPanel panel;
    panel.canChooseDirectories = true;
    panel.allowsMultipleSelection = false;
    // Opens the panel at the folder stored last; with none stored, the path is empty.
    panel.directory = SavedOutputPreferences::lastFolder(*preferences_.defaults()).value_or(QString());
    // Dialogs given through the environment come first, which lets a test answer the panel without
    // opening one.
    platform::Dialogs& dialogs = environment_.dialogs ? *environment_.dialogs : platform::Dialogs::current();
    const std::optional<QStringList> chosen = dialogs.runOpenPanel(panel);
    if (!chosen || chosen->isEmpty()) return;
    preferences_.setSavedOutputFolder(chosen->first());
    // The label is rebuilt from the settings and not from the chosen path, so it shows what was
    // stored.
    updateFolderLabel();
}

// Shortens the home folder in the visible text only; the tooltip and the accessible name keep the
// full path.
void PreferencesWindowController::updateFolderLabel() {
    const QString text = SavedOutputPreferences::lastFolder(*preferences_.defaults()).value_or(L(QStringLiteral("System default")));
    QString shown = text;
    const QString home = QDir::homePath();
    // The slash in the comparison keeps a neighbour such as /home/media from matching the home
    // /home/me. A folder /home/me/Shots is shown as ~/Shots, and the home itself as ~.
    if (shown == home || shown.startsWith(home + QLatin1Char('/'))) shown = QLatin1Char('~') + shown.mid(home.size());
    controls_.folderLabel->setText(shown);
    controls_.folderLabel->setToolTip(text);
    controls_.folderLabel->setAccessibleName(LF(QStringLiteral("Saved output folder: %1$@"), text));
}

void PreferencesWindowController::updateLaunchAtLoginSwitch() {
    // The switch exists only once makeGeneralView has run, so an earlier call has nothing to
    // update.
    if (!controls_.launchAtLoginSwitch) return;
    // What the desktop has: an autostart entry removed from outside (a desktop's own settings,
    // a file manager) turns the switch off, whatever was stored when it was last turned on.
    controls_.launchAtLoginSwitch->setChecked(loginItem(environment_.loginItem).isEnabled());
}

// Asks the system first and stores the setting only when that succeeds, so the settings do not
// record a change that was refused. A failure turns the switch back and puts the reason in the
// status line.
void PreferencesWindowController::launchAtLoginChanged() {
    const bool enabled = controls_.launchAtLoginSwitch->isChecked();
    const auto result = loginItem(environment_.loginItem).setEnabled(enabled);
    if (result) {
        preferences_.defaults()->setValue(ZentropePreferencesStore::launchAtLoginKey, enabled);
        controls_.launchStatusLabel->clear();
    } else {
        // The switch has already flipped when this runs, so the state to return to is the opposite
        // of the one read above.
        controls_.launchAtLoginSwitch->setChecked(!enabled);
        controls_.launchStatusLabel->setText(LF(QStringLiteral("Could not change Launch at Login: %1$@"), result.error()));
    }
    controls_.launchStatusLabel->setVisible(!controls_.launchStatusLabel->text().isEmpty());
    // Showing or hiding the status line changes the height the pane needs, so the fit comes after
    // the visibility is set.
    fitPane(PreferencesPane::general);
}

// Shows one permission as a dot and a word, green when granted and orange in any other state.
void PreferencesWindowController::updatePermissionStatus(QLabel* label, ZentropePermission permission) {
    const ZentropePermissionState current = state(permission);
    label->setText(QStringLiteral("● ") + title(current));
    // The visible text does not say which permission it belongs to, so the accessible name puts
    // the permission's title where the dot is.
    label->setAccessibleName(title(permission) + QStringLiteral(": ") + title(current));
    PreferencesForm::setTextColour(label, current == ZentropePermissionState::granted ? systemGreen : systemOrange);
}

// Writes to both labels without a null check, so makeGeneralView must have run before.
void PreferencesWindowController::updatePermissionLines() {
    updatePermissionStatus(controls_.screenRecordingStatusLabel, ZentropePermission::screenRecording);
    updatePermissionStatus(controls_.accessibilityStatusLabel, ZentropePermission::accessibility);
}

} // namespace zentrope
