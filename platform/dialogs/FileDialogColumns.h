#pragma once

class QFileDialog;

namespace zentrope::platform {

// Qt sizes the columns of a file dialog's list for English titles, and a longer translation
// ("Dernière modification") is cut: each column gets at least its title's width, and the
// dialog grows by what they took. Before the dialog is shown.
void fitColumnTitles(QFileDialog& dialog);

} // namespace zentrope::platform
