#pragma once

// The translation directions ("modes") of the installed Apertium language pairs, named by the
// files of Apertium's modes folder ("spa-eng.mode", "es-pt_BR.mode"). A mode name is
// "<source>-<target>"; both sides are mapped to BCP-47 by a small table of the languages the
// interface speaks, and modes with any other side (dialects, variants such as "eco-fr-es") are
// ignored. Pure apart from read().

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zentrope::platform {

struct ApertiumMode {
    QString name;   // "spa-eng_US"
    QString source; // "es"
    QString target; // "en-US"
    friend bool operator==(const ApertiumMode&, const ApertiumMode&) = default;
};

namespace ApertiumModes {

// Debian's folder of installed modes.
inline const QString defaultFolder = QStringLiteral("/usr/share/apertium/modes");

// "eng" and "en" give "en"; a suffix "_US" or "_BR" becomes the region; none for anything else.
std::optional<QString> language(const QString& side);
// The mode a name stands for; none when either side is not in the table.
std::optional<ApertiumMode> mode(const QString& name);
// The usable modes of the file names ("spa-eng.mode"), sorted by name.
std::vector<ApertiumMode> modes(const QStringList& fileNames);
// The modes of the folder's "*.mode" files. Blocking: call it off the main thread.
std::vector<ApertiumMode> read(const QString& folder = defaultFolder);

// The target languages of the modes, in mode order, without repeats.
QStringList targets(const std::vector<ApertiumMode>& modes);

// The mode that translates from the source into the target: one whose sides are exactly the two
// identifiers, else one whose sides have their language codes; none when no pair is installed.
std::optional<ApertiumMode> choose(const std::vector<ApertiumMode>& modes, const QString& source, const QString& target);

// The source languages of the modes that translate into the target (as choose() finds them), in
// mode order, without repeats.
QStringList sources(const std::vector<ApertiumMode>& modes, const QString& target);

} // namespace ApertiumModes

} // namespace zentrope::platform
